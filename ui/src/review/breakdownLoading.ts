// Reading a breakdown for the open game and choosing the row to select once its rows are loaded,
// with the texts the review shows when a folder or a breakdown cannot be read.
import { breakdownImportFromSheet, matchBreakdownToClips, type BreakdownImport } from "../breakdown/breakdownImport";
import { breakdownLimits } from "../breakdown/breakdownLimits";
import { readSpreadsheetFile, type SpreadsheetFileSource } from "../breakdown/spreadsheetClient";
import { mergeOverlayIntoRows } from "../data/clipUserData";
import { pathBaseName } from "../primitives/paths";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { GameOverlay } from "../records/gameData";
import type { BreakdownImportRow } from "../records/reviewRow";
import { isPlayableRow } from "./playableRows";

export { folderOpenErrorText, noVideosFoundText } from "../library/libraryOperations";

/** Breakdowns larger than this are refused before they are read. */
export const maxBreakdownFileBytes = breakdownLimits.maxFileBytes;

export function breakdownReadErrorText(path: string): string {
  return `Velic Zizi could not read ${pathBaseName(path)}. Choose another breakdown file, or keep reviewing the video clips without one.`;
}

export type { SpreadsheetFileSource as BreakdownFileSource } from "../breakdown/spreadsheetClient";

/**
 * Reads a breakdown file a piece at a time in a worker of its own and builds its import. Fails
 * with the reader's or the parser's error, with the limit's reason for a file beyond the
 * breakdown limits (refused before its memory is spent), and with `SpreadsheetReadAborted` once
 * `signal` aborts, which also ends the worker.
 */
export async function readBreakdownFile(path: string, files: SpreadsheetFileSource, signal?: AbortSignal): Promise<BreakdownImport> {
  return breakdownImportFromSheet(await readSpreadsheetFile(path, files, signal));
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
