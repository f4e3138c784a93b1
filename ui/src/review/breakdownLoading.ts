// Reading a breakdown for the open game and choosing the row to select once its rows are loaded,
// with the texts the review shows when a folder or a breakdown cannot be read.
import { matchBreakdownToClips, parseBreakdownWorkbook, type BreakdownImport } from "../breakdown/breakdownImport";
import { mergeOverlayIntoRows } from "../data/clipUserData";
import { pathBaseName } from "../primitives/paths";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { GameOverlay } from "../records/gameData";
import type { BreakdownImportRow } from "../records/reviewRow";
import { isPlayableRow } from "./playableRows";

export { folderOpenErrorText, noVideosFoundText } from "../library/libraryOperations";

/** Breakdowns larger than this are refused before they are read into the page. */
export const maxBreakdownFileBytes = 64 * 1024 * 1024;

export function breakdownReadErrorText(path: string): string {
  return `Velic Zizi could not read ${pathBaseName(path)}. Choose another breakdown file, or keep reviewing the video clips without one.`;
}

/** Reads a file's bytes, refusing a file larger than `maxBytes` (the shell's `readFile`). */
export type BreakdownBytesReader = (path: string, options: { maxBytes: number }) => Promise<Uint8Array>;

/**
 * Reads a breakdown file and parses it. Fails with the reader's or the parser's error, and with
 * `breakdownReadErrorText` when the file is over the size limit.
 */
export async function readBreakdownFile(
  path: string,
  readFile: BreakdownBytesReader,
  parse: (bytes: Uint8Array) => Promise<BreakdownImport> = parseBreakdownWorkbook,
): Promise<BreakdownImport> {
  const bytes = await readFile(path, { maxBytes: maxBreakdownFileBytes });
  // The shell refuses larger files; a reader without that check is held to the same limit here.
  if (bytes.byteLength > maxBreakdownFileBytes) throw new Error(breakdownReadErrorText(path));
  return parse(bytes);
}

/**
 * The id of the row to select after a breakdown loads: the preferred id when a playable merged
 * row has it, else the first playable row's id, else the empty text.
 */
export function preferredRowAfterLoad(
  rows: readonly BreakdownImportRow[],
  clips: readonly ClipFile[],
  sourceVideos: readonly SourceVideo[],
  overlay: GameOverlay | null | undefined,
  preferredRowId?: string,
): string {
  const playable = mergeOverlayIntoRows(matchBreakdownToClips(rows, clips, sourceVideos).reviewRows, overlay ?? null).filter(isPlayableRow);
  if (preferredRowId && playable.some((row) => row.id === preferredRowId)) return preferredRowId;
  return playable[0]?.id ?? "";
}
