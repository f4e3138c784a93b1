// The rows of a game's review: one breakdown row as imported, and the review row that joins a
// play or clip with its clip files, its breakdown values and the user's data.
import type { ClipFile } from "./clipFile";
import type { ClipUserData } from "./gameData";

export interface BreakdownImportRow {
  playNumber: number | null;
  /** Every column of the import to its cell text (the empty text for an empty cell). */
  values: Record<string, string>;
}

export type RowKind = "physical" | "sourceVideo" | "metadata" | "virtual";

export type ReviewRowStatus = "matched" | "unmatched";

/** One row of a game's review: a play or clip with its clip files and breakdown values. */
export interface ReviewRow {
  id: string;
  rowKind: RowKind;
  clipNumber: number | null;
  playNumber: number | null;
  clipName: string;
  clipPath: string;
  clips: ClipFile[];
  hasMetadata: boolean;
  /** 1-based position of the matched breakdown row among the import's rows. */
  metadataRowIndex: number | null;
  status: ReviewRowStatus;
  values: Record<string, string>;
  sourceFilePath?: string;
  sourceFileName?: string;
  sourceStartSeconds?: number;
  sourceEndSeconds?: number;
  /** Set by the merge of saved data: the values as imported. */
  importedValues?: Record<string, string>;
  /** Set by the merge of saved data. */
  userData?: ClipUserData | null;
}
