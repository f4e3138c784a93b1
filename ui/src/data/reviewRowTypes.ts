// The shapes of review rows that the data stores read and build. The breakdown code owns
// `ReviewRow` and its matching; these structural types describe exactly the members used here.
import type { ClipUserData } from "./gameData";

export type RowKindLike = "physical" | "sourceVideo" | "metadata" | "virtual";

export interface ClipFileLike {
  name: string;
  path: string;
  clipNumber: number;
  angle: string;
}

export interface SourceVideoLike {
  name: string;
  path: string;
}

export interface BreakdownImportRowLike {
  playNumber: number | null;
  values: Record<string, string>;
}

export interface ReviewRowLike {
  id: string;
  rowKind: RowKindLike;
  clipNumber: number | null;
  playNumber: number | null;
  clipName: string;
  clipPath: string;
  clips: ClipFileLike[];
  hasMetadata: boolean;
  metadataRowIndex: number | null;
  status: "matched" | "unmatched";
  values: Record<string, string>;
  sourceFilePath?: string;
  sourceFileName?: string;
  sourceStartSeconds?: number;
  sourceEndSeconds?: number;
  importedValues?: Record<string, string>;
  userData?: ClipUserData | null;
}

export interface ReviewSummaryLike {
  excelRows: number;
  unmatchedRows: number;
  extraClips: number;
  metadataAlignmentStrategy: "play-number" | "row-index-clip-number";
}

export interface ReviewMatchResultLike {
  reviewRows: ReviewRowLike[];
  summary: ReviewSummaryLike;
}

/** The breakdown matcher (breakdown rows, clip files, source videos) -> rows and summary. */
export type ReviewMatcher = (
  breakdownRows: readonly BreakdownImportRowLike[],
  clipFiles: readonly ClipFileLike[],
  sourceVideos?: readonly SourceVideoLike[],
) => ReviewMatchResultLike;
