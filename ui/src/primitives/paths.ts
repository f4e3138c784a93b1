/** The comparison key of a path: trimmed, trailing separators dropped, "\" read as "/", lower case. */
export function normalizePath(path: string): string {
  return path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
}

/** True when both paths name the same folder or file by their comparison keys. */
export function samePath(a: string, b: string): boolean {
  return normalizePath(a) === normalizePath(b);
}
