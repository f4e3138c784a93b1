// Local storage as the page uses it: every access tolerates storage that is missing,
// disabled or full. Reads then give nothing, writes report false.

/** The page's local storage, or null when the web view refuses access to it. */
export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text of a key; null when it is missing or storage cannot be read. */
export function readStorageText(key: string, storage: Storage | null = pageStorage()): string | null {
  if (!storage) return null;
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** Stores a text under a key; false when storage is unavailable or refuses the write. */
export function writeStorageText(key: string, value: string, storage: Storage | null = pageStorage()): boolean {
  if (!storage) return false;
  try {
    storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** Removes a key; false when storage is unavailable or refuses. */
export function removeStorageItem(key: string, storage: Storage | null = pageStorage()): boolean {
  if (!storage) return false;
  try {
    storage.removeItem(key);
    return true;
  } catch {
    return false;
  }
}
