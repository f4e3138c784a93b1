// The review's state as the root component and the row edits read it, and the row sets derived
// from it. The review controller owns and replaces it.
import type { ReviewSummary } from "../breakdown/breakdownImport";
import type { QuickFilterState } from "../breakdown/footballFilters";
import type { GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { StatusMessage } from "../records/statusMessage";
import type { ColumnVisibilityPrefs } from "./columnVisibility";
import type { LoadedGame } from "./loadedGame";

/** The review state of the root component, replaced (never changed) on every change. */
export interface ReviewState {
  loadedGame: LoadedGame;
  /** The open game's saved data as last shown. */
  gameOverlay: GameOverlay | null;
  errorMessage: string;
  overlayWarning: string;
  breakdownReadWarning: string;
  rowSaveStatus: string;
  selectedRowId: string;
  /** Ticked row ids, in ticking order. */
  manualSelectedClipIds: string[];
  dismissedNoticeKeys: string[];
  searchText: string;
  quickFilters: QuickFilterState;
  isEditDataModeEnabled: boolean;
  activePlaylistId: string;
  exportMessage: StatusMessage | null;
  playlistMessage: StatusMessage | null;
  navigationScrollTarget: string | null;
  /** Shown and hidden breakdown columns per sport; belongs to the computer and outlives the game. */
  columnVisibility: ColumnVisibilityPrefs;
}

/** The rows of the open game, as the table, the navigation and the row edits see them. */
export interface ReviewRowSets {
  /** resolveReviewRows of the loaded game, before the saved data are merged. */
  reviewRows: ReviewRow[];
  /** The counts of that match (hidden clips count). */
  summary: ReviewSummary;
  /** All merged rows of the game. */
  rows: ReviewRow[];
  playableRows: ReviewRow[];
  /** The rows of the active per-game playlist, or null when none is active. */
  playlistRows: ReviewRow[] | null;
  /** What the table shows after the search and the quick filters. */
  shownRows: ReviewRow[];
  isFilterActive: boolean;
  /** What next and previous follow, and what a removal chooses from. */
  navigationRows: ReviewRow[];
}
