// Path texts as the shell gives them, compared by one key: trimmed, trailing separators
// dropped, "\" read as "/", lower case (so two folders differing only in case are one).

export function normalizePath(path: string): string {
  return path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
}

export function samePath(a: string | null | undefined, b: string | null | undefined): boolean {
  return normalizePath(a ?? "") === normalizePath(b ?? "");
}

/** True when the path is the folder itself or lies under it. */
export function pathContains(folder: string, path: string): boolean {
  const folderKey = normalizePath(folder);
  const pathKey = normalizePath(path);
  if (!folderKey || !pathKey) return false;
  return pathKey === folderKey || pathKey.startsWith(`${folderKey}/`);
}

/** The last segment after trailing separators are dropped, or the whole text when that is empty. */
export function pathBaseName(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, "");
  const segments = trimmed.split(/[\\/]/);
  const last = segments[segments.length - 1] ?? "";
  return last || path;
}

/** Joins a child name to a folder with the folder's own separator. */
export function joinFolderPath(folder: string, name: string): string {
  const base = folder.replace(/[\\/]+$/, "");
  return `${base}${folder.includes("\\") ? "\\" : "/"}${name}`;
}

/** The text of any caught value. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return "";
}
