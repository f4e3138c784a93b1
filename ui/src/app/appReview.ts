// What the root component reads of the review: the open game and the few things it shows or hands
// on itself. It subscribes to these slices only, so a review change they do not hold (a star, a
// cell edit, a search, a selection, the save status) leaves the root and its siblings alone; the
// review's own views subscribe to the review where they draw it.
import type { ColumnVisibilityPrefs } from "../review/columnVisibility";
import type { QuickFilterState } from "../breakdown/footballFilters";
import type { GameOverlay } from "../records/gameData";
import { equalBesides, shallowEqual, useStoreSlice } from "../primitives/useStoreSlice";
import type { ReviewServices, ReviewState } from "./reviewServices";
import type { OpenGameData } from "./useSidebarSummaries";

type ReviewStore = Pick<ReviewServices, "subscribe" | "getState">;

export interface AppReview {
  /** Whether the review's code has loaded (its controller is there). */
  isLoaded: boolean;
  /** The open game's folder, "" when none. */
  gameFolder: string;
  /** Whether the open game has saved data, which the Export Zizi source needs. */
  hasOverlay: boolean;
  errorMessage: string;
  seasonLabel: string | undefined;
  /** The column choices the empty workspace shows; only while no game is open. */
  columnVisibility: ColumnVisibilityPrefs | undefined;
  quickFilters: QuickFilterState | undefined;
}

export function appReviewOf(state: ReviewState | null): AppReview {
  const gameFolder = state?.loadedGame.gameFolder ?? "";
  const isGameOpen = gameFolder !== "";
  return {
    isLoaded: state !== null,
    gameFolder,
    hasOverlay: Boolean(state?.gameOverlay),
    errorMessage: state?.errorMessage ?? "",
    seasonLabel: state?.gameOverlay?.gameMetadata?.seasonLabel,
    columnVisibility: isGameOpen ? undefined : state?.columnVisibility,
    quickFilters: isGameOpen ? undefined : state?.quickFilters,
  };
}

export function useAppReview(review: ReviewStore): AppReview {
  return useStoreSlice(review.subscribe, review.getState, appReviewOf, shallowEqual);
}

/** The same record as the sidebar reads it: its details, sport, navigation mode and playlists. */
function sameSidebarData(a: GameOverlay | null, b: GameOverlay | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  return (
    a.gameFolderPath === b.gameFolderPath &&
    a.gameMetadata === b.gameMetadata &&
    a.playlists === b.playlists &&
    a.settings.sportProfileId === b.settings.sportProfileId &&
    a.settings.playbackNavigationMode === b.settings.playbackNavigationMode
  );
}

function openGameDataOf(state: ReviewState | null): OpenGameData {
  return { folder: state?.loadedGame.gameFolder ?? "", overlay: state?.gameOverlay ?? null };
}

/**
 * The open game's saved data as the library sidebar summarises it: a new record only when what
 * the sidebar shows of it changed, not for a star, a note or a value of a clip.
 */
export function useOpenGameSidebarData(review: ReviewStore): OpenGameData {
  return useStoreSlice(review.subscribe, review.getState, openGameDataOf, (a, b) => a.folder === b.folder && sameSidebarData(a.overlay, b.overlay));
}

const noReviewState = { loadedGame: undefined, gameOverlay: undefined };

/**
 * The open game and its saved data while the Export Zizi dialog is open (its choices follow
 * them); nothing while it is closed, so that edits do not render the root for a closed dialog.
 */
export function useExportReviewData(review: ReviewStore, isExportOpen: boolean): Pick<ReviewState, "loadedGame" | "gameOverlay"> | typeof noReviewState {
  return useStoreSlice(
    review.subscribe,
    review.getState,
    (state) => (isExportOpen && state ? { loadedGame: state.loadedGame, gameOverlay: state.gameOverlay } : noReviewState),
    shallowEqual,
  );
}

const wholeState = (state: ReviewState | null) => state;
const sameButSaveStatus = equalBesides<ReviewState>("rowSaveStatus");

/**
 * The review state for a part of the page that does not show the save status ("Saving...",
 * "Saved"): a change of that status alone answers the state it had, so the part does not render.
 */
export function useReviewStateBesideSaveStatus(review: ReviewStore): ReviewState | null {
  return useStoreSlice(review.subscribe, review.getState, wholeState, sameButSaveStatus);
}
