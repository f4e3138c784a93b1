// The open game of the review: its folder scan, the breakdown whose rows are loaded, and for a
// film package the rows stored in the package.
import type { BreakdownFile, ClipFile, SourceVideo } from "../records/clipFile";
import type { BreakdownImportRow, ReviewRow } from "../records/reviewRow";

export interface LoadedGame {
  /** The folder exactly as it was opened; empty when no game is open. */
  gameFolder: string;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  /** The rows stored in a film package; absent for an ordinary folder. */
  packageRows?: ReviewRow[];
  /** Breakdown files found in the folder; always empty for a film package. */
  breakdownFiles: BreakdownFile[];
  /** Path of the breakdown whose rows are loaded; empty when none is. */
  breakdownFile: string;
  rows: BreakdownImportRow[];
  /** The breakdown's column names in first-seen order (a package: every key of its rows' values). */
  columns: string[];
  playNumberColumn: string | null;
}

export const emptyLoadedGame: LoadedGame = {
  gameFolder: "",
  clips: [],
  sourceVideos: [],
  breakdownFiles: [],
  breakdownFile: "",
  rows: [],
  columns: [],
  playNumberColumn: null,
};
