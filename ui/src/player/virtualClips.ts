// Marking a virtual clip: the range two marks make, whether it may be saved, its default name
// and the source file it is cut from.
import type { ClipFile } from "../records/clipFile";
import type { ReviewRow } from "../records/reviewRow";
import { minVirtualClipSeconds } from "./constants";
import { formatClock } from "./playerTime";

export interface MarkedRange {
  start: number;
  end: number;
  duration: number;
}

/** The range between two marks set in either order, never before 0. */
export function markedRange(a: number, b: number): MarkedRange {
  const start = Math.max(0, Math.min(a, b));
  const end = Math.max(start, Math.max(a, b));
  return { start, end, duration: end - start };
}

export function canSaveMarkedRange(markIn: number | null, markOut: number | null): boolean {
  if (markIn === null || markOut === null) return false;
  return markedRange(markIn, markOut).duration >= minVirtualClipSeconds;
}

/** "Virtual 1:05-2:10". */
export function virtualClipDefaultName(start: number, end: number): string {
  return `Virtual ${formatClock(start)}-${formatClock(end)}`;
}

/**
 * The part of a path under a root folder ("\" read as "/", compared without case), or "" when
 * the path does not lie under it.
 */
export function relativePathUnder(path: string, root: string): string {
  const slashed = path.replace(/\\/g, "/");
  const prefix = `${root.replace(/\\/g, "/").replace(/\/+$/, "")}/`;
  return slashed.toLowerCase().startsWith(prefix.toLowerCase()) ? slashed.slice(prefix.length) : "";
}

export interface VirtualClipSourceFile {
  path: string;
  name: string;
  /** "" when the file does not lie under the game folder. */
  relativePath: string;
}

/** The file a virtual clip is cut from: the row's source video, else the playing clip. */
export function virtualClipSource(
  row: Pick<ReviewRow, "sourceFilePath" | "sourceFileName">,
  clip: Pick<ClipFile, "path" | "name">,
  gameFolder: string,
): VirtualClipSourceFile {
  const path = row.sourceFilePath || clip.path;
  const name = row.sourceFileName || clip.name;
  return { path, name, relativePath: relativePathUnder(path, gameFolder) };
}
