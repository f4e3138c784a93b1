// Path texts as the shell gives them: the comparison key, containment, the last segment and joining.
/** The comparison key of a path: trimmed, trailing separators dropped, "\" read as "/", lower case. */
export function normalizePath(path: string): string {
  return path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
}

/** True when both paths name the same folder or file by their comparison keys. */
export function samePath(a: string, b: string): boolean {
  return normalizePath(a) === normalizePath(b);
}

/** A text that looks like a local path: a file URL, a drive path, a UNC path or an absolute path. */
export function isPathLike(text: string): boolean {
  return (
    /file:\/\//i.test(text) ||
    /(^|[^A-Za-z])[A-Za-z]:[/\\]/.test(text) ||
    /\\\\/.test(text) ||
    /(^|[\s"'=(])\/[^\s/]/.test(text)
  );
}

/** True when the path is the folder itself or lies under it, by their comparison keys. */
export function pathContains(folder: string, path: string): boolean {
  const folderKey = normalizePath(folder);
  const pathKey = normalizePath(path);
  if (!folderKey || !pathKey) return false;
  return pathKey === folderKey || pathKey.startsWith(`${folderKey}/`);
}

/** The last segment after trailing separators are dropped; empty when there is none. */
export function lastPathSegment(path: string): string {
  const segments = path.replace(/[\\/]+$/, "").split(/[\\/]/);
  return segments[segments.length - 1] ?? "";
}

/** The last segment after trailing separators are dropped, or the whole text when that is empty. */
export function pathBaseName(path: string): string {
  return lastPathSegment(path) || path;
}

/** Joins a child name to a folder with the folder's own separator. */
export function joinFolderPath(folder: string, name: string): string {
  return folderPathJoiner(folder)(name);
}

/** Joins child names to one folder as `joinFolderPath` does, the folder's part worked out once. */
export function folderPathJoiner(folder: string): (name: string) => string {
  const base = folder.replace(/[\\/]+$/, "");
  const separator = folder.includes("\\") ? "\\" : "/";
  return (name) => `${base}${separator}${name}`;
}
