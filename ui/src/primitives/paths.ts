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
