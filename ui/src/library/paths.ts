// Path texts as the shell gives them. Paths are compared by the shared comparison key
// (`normalizePath` of the primitives).
import { normalizePath } from "../primitives/paths";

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
