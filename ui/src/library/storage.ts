// Local storage that tolerates being unavailable or full: reads fall back, writes are dropped.

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readStoredText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStoredText(key: string, value: string): boolean {
  try {
    const target = storage();
    if (!target) return false;
    target.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeStoredText(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing to remove without storage.
  }
}
