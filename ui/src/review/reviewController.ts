// The review of the open game as one framework-free store: opening and closing a game, choosing
// its breakdown, the table's search, filters, ticks and Edit Data mode, and the row edits that
// change the game's saved data. Components read it through `useReviewController`.
import type { BreakdownImport } from "../breakdown/breakdownImport";
import { createEmptyQuickFilters, type QuickFilterKey } from "../breakdown/footballFilters";
import type { BreakdownCsvExport, BreakdownCsvExportOutcome } from "../breakdown/csvExport";
import type { ZiziScan } from "../library/scan";
import type { DialogPort } from "../primitives/ports";
import type { GameOverlay } from "../records/gameData";
import type { OpenGameOptions } from "../records/openGame";
import type { ReviewRow } from "../records/reviewRow";
import type { StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { createBreakdownChoice } from "./breakdownChoice";
import { folderOpenErrorText } from "./breakdownLoading";
import { prepareGameOpening, type OpenGameOverlay, type PreparedOpening } from "./gameOpening";
import { emptyLoadedGame } from "./loadedGame";
import type { OverlaySaveQueue } from "./overlaySaveQueue";
import type { ReviewPlayback } from "./reviewPlayback";
import { createReviewExport, type ExportChoices } from "./reviewExport";
import { createReviewRowSets, followFilters, ticksFollowingRows } from "./reviewRowSets";
import { createReviewTableActions } from "./reviewTableActions";
import { createRowEdits, type RowEdits } from "./rowEdits";
import type { ReviewRowSets, ReviewState } from "./reviewState";
import { createSubscribers } from "../primitives/subscribers";
import { loadColumnVisibility, type ColumnVisibilityPrefs } from "./columnVisibility";
import { markOpeningStep } from "./openingMarks";

export type { ReviewRowSets, ReviewState };
export type { ExportChoices, OpenGameOverlay };
export { clipUnavailableInFilmText, overlayLoadWarningText } from "./gameOpening";
export { packageBreakdownText, selectBreakdownFileTitle } from "./breakdownChoice";

export const playlistClipUnavailableText =
  "This playlist clip is no longer available. Refresh libraries after reconnecting its source film.";

/** The review with no game open; `columnVisibility` is carried over from the state before. */
export function initialReviewState(columnVisibility: ColumnVisibilityPrefs = loadColumnVisibility()): ReviewState {
  return {
    loadedGame: emptyLoadedGame,
    gameOverlay: null,
    errorMessage: "",
    overlayWarning: "",
    breakdownReadWarning: "",
    rowSaveStatus: "",
    selectedRowId: "",
    manualSelectedClipIds: [],
    dismissedNoticeKeys: [],
    searchText: "",
    quickFilters: createEmptyQuickFilters(),
    isEditDataModeEnabled: false,
    activePlaylistId: "",
    exportMessage: null,
    playlistMessage: null,
    navigationScrollTarget: null,
    columnVisibility,
  };
}

export interface ReviewControllerDependencies {
  dialogs: Pick<DialogPort, "open">;
  scanZiziFolder: (folder: string) => Promise<ZiziScan>;
  openGameOverlay: OpenGameOverlay;
  /** Reads a breakdown; once `signal` aborts, the read stops and gives back what it holds. */
  readBreakdownFile: (path: string, signal?: AbortSignal) => Promise<BreakdownImport>;
  /** Records the game as the most recent one of the library. */
  rememberRecentGame: (game: { path: string; rootPath?: string }) => void;
  /** Forgets the last opened game, so it is not reopened at the next start. */
  clearLastOpenedGame: () => void;
  /** The window's confirmation dialog. */
  confirm: (question: string) => boolean;
  queue: OverlaySaveQueue;
  /** Writes the open game's rows as a CSV file the user chooses. */
  csvExport: BreakdownCsvExport;
  /** The player and the playlists as the review reaches them. */
  playback: ReviewPlayback;
}

export interface ReviewController extends RowEdits {
  getSnapshot(): ReviewState;
  subscribe(callback: () => void): () => void;
  /** The row sets of the current snapshot (computed once per game and saved data). */
  rowSets(): ReviewRowSets;
  openGame(path: string, options?: OpenGameOptions): Promise<boolean>;
  closeGame(): void;
  /** Supersedes an opening in flight (leaving the playlist modes counts as a newer request). */
  supersedeOpen(): void;
  /**
   * A number that changes whenever a game opens or closes. Work that awaits (a save, a snapshot,
   * a read) takes it first and applies its result only while it still holds, so a result never
   * lands in a game opened meanwhile, nor in the same game opened again.
   */
  gameSession(): number;
  chooseDetectedBreakdown(path: string): Promise<void>;
  selectBreakdownFile(): Promise<void>;
  loadBreakdownFile(path: string): Promise<void>;
  setSearchText(text: string): void;
  toggleQuickFilterValue(key: QuickFilterKey, value: string): void;
  clearTableFilters(): void;
  clearManualSelection(): void;
  toggleEditDataMode(): void;
  selectRow(row: ReviewRow): void;
  toggleManualSelection(row: ReviewRow, ticked: boolean): void;
  toggleVisibleManualSelection(ids: readonly string[], ticked: boolean): void;
  dismissImportNotice(key: string): void;
  setActivePlaylistId(id: string): void;
  setExportMessage(message: StatusMessage | null): void;
  setPlaylistMessage(message: StatusMessage | null): void;
  setErrorMessage(text: string): void;
  clearNavigationScrollTarget(): void;
  /** Shows or hides a column for the game's sport and stores the choice; a hidden column's quick filter is emptied. */
  toggleColumnVisibility(column: string, visible: boolean): void;
  /** Forgets the column choices of every sport. */
  resetColumns(): void;
  /**
   * Writes the open game's rows as a CSV file of the flavour asked for ("hudl-football" only for a
   * football game) to a file the coach chooses; the outcome shows as `exportMessage`.
   */
  exportCsv(requested: string): Promise<BreakdownCsvExportOutcome>;
  /**
   * Selects a row for playback, keeping the angle the player chose; `scroll` makes the table
   * scroll it into view as a move between clips does.
   */
  selectRowForPlayback(id: string, scroll: boolean): void;
  /** Shows the open game's record, the warning or the per-game playlist as the player changed them. */
  showPlayerChange(change: Partial<Pick<ReviewState, "gameOverlay" | "overlayWarning" | "activePlaylistId">>): void;
  /**
   * Shows a changed record of the open game at once, with the playlist and selection it names
   * (a per-game playlist edit); `saveOverlayEdit` then writes it.
   */
  showOverlayEdit(overlay: GameOverlay, change?: OverlayEditChange): void;
  /** Writes the record through the queue; the written record replaces it on screen while it is still shown. */
  saveOverlayEdit(overlay: GameOverlay): Promise<GameOverlay>;
  /**
   * What the Export Zizi dialog offers for the open game: the film (null while no game is open or
   * its saved data are not loaded) and the playlists. The same record while nothing changed.
   */
  exportChoices(settings: WorkspaceSettings | null): ExportChoices;
}

/** What a per-game playlist edit changes besides the record. */
export type OverlayEditChange = Partial<Pick<ReviewState, "activePlaylistId" | "selectedRowId" | "playlistMessage">>;

/** The review of a game just opened. */
function openedReviewState(columnVisibility: ColumnVisibilityPrefs, opening: PreparedOpening): ReviewState {
  const { selectedRow } = opening;
  return {
    ...initialReviewState(columnVisibility),
    loadedGame: opening.loadedGame,
    gameOverlay: opening.overlay,
    errorMessage: opening.errorMessage,
    overlayWarning: opening.overlayWarning,
    breakdownReadWarning: opening.breakdownWarning,
    selectedRowId: selectedRow?.id ?? "",
    navigationScrollTarget: selectedRow && selectedRow.id === opening.preferredRowId ? selectedRow.id : null,
  };
}

export function createReviewController(dependencies: ReviewControllerDependencies): ReviewController {
  const { queue, playback } = dependencies;
  let state = initialReviewState();
  const subscribers = createSubscribers();
  let openRequestNumber = 0;
  /** Advances when an opening commits or the game closes: a breakdown read started before is dropped. */
  let gameGeneration = 0;
  /** The breakdown read of the opening in flight. */
  let openingRead: AbortController | null = null;
  const rowSets = createReviewRowSets(playback);
  const rowSetsOf = rowSets.rowSetsOf;
  const getState = () => state;
  const gameSession = () => gameGeneration;

  // ---- State ----

  function publish(next: ReviewState): void {
    state = next;
    subscribers.notify();
  }

  /** Applies a change; a change of the selected row empties the row save status unless it sets one. */
  function update(change: Partial<ReviewState>): void {
    let next: ReviewState = { ...state, ...change };
    if (next.selectedRowId !== state.selectedRowId && change.rowSaveStatus === undefined) next = { ...next, rowSaveStatus: "" };
    if (next.loadedGame !== state.loadedGame || next.gameOverlay !== state.gameOverlay) next = ticksFollowingRows(next, rowSetsOf);
    publish(followFilters(next, rowSetsOf, playback));
  }

  /** Sets the selected row and, with a row of the game, its first enabled angle. */
  function selectRowById(id: string, change: Partial<ReviewState> = {}): void {
    const row = id ? rowSetsOf({ ...state, ...change }).rows.find((candidate) => candidate.id === id) : undefined;
    if (!id) playback.setSelectedAngle("");
    else if (row) playback.setSelectedAngle(playback.firstAngleOfRow(row, playback.enabledAngles()));
    update({ ...change, selectedRowId: id });
  }

  // ---- Opening and closing ----

  function supersedeOpen(): void {
    openRequestNumber += 1;
    openingRead?.abort();
    openingRead = null;
  }

  async function openGame(path: string, options: OpenGameOptions = {}): Promise<boolean> {
    const { sourcePlayback } = options;
    if (!sourcePlayback) {
      playback.leavePlaylistModes();
      supersedeOpen();
    }
    supersedeOpen();
    markOpeningStep("start");
    const requestNumber = openRequestNumber;
    const isCurrent = () => openRequestNumber === requestNumber && (!sourcePlayback || sourcePlayback.isCurrent());
    try {
      const holdRead = (read: AbortController) => {
        openingRead = read;
      };
      const outcome = await prepareGameOpening({ ...dependencies, isCurrent, holdRead }, path, options);
      switch (outcome.kind) {
        case "superseded":
          return false;
        case "clip-unavailable":
          playback.removeCrossGameItem({ gamePath: path, clipId: outcome.clipId });
          update({ errorMessage: playlistClipUnavailableText });
          return false;
        case "ready":
          commitOpening(path, options, outcome.opening);
          return true;
        default: {
          const unknownOutcome: never = outcome;
          return unknownOutcome;
        }
      }
    } catch (error) {
      if (!isCurrent()) return false;
      if (sourcePlayback) playback.markGameUnavailable(path);
      if (!options.suppressError) update({ errorMessage: folderOpenErrorText(error, "game") });
      return false;
    }
  }

  /** Everything of the opening in one step. */
  function commitOpening(path: string, options: OpenGameOptions, opening: PreparedOpening): void {
    const { loadedGame, overlay, selectedRow } = opening;
    const timeSeek = options.sourcePlayback?.options.timeSeek;
    gameGeneration += 1;
    breakdownChoice.abortRead();
    rowEdits.resetConfirmedOverlay(overlay);
    playback.commitOpen({
      gameFolder: path,
      clips: loadedGame.clips,
      sourceVideos: loadedGame.sourceVideos,
      overlay,
      enabledAngles: opening.enabledAngles,
      selectedAngle: opening.selectedAngle,
      pendingTimeSeek: timeSeek ? { rowId: selectedRow?.id ?? "", ...timeSeek } : null,
      resolveNavigationMode: !options.sourcePlayback,
    });
    publish(followFilters(openedReviewState(state.columnVisibility, opening), rowSetsOf, playback));
    markOpeningStep("committed");
    if (options.rememberRecentGame) dependencies.rememberRecentGame({ path, rootPath: options.rootPath });
  }

  function closeGame(): void {
    playback.leavePlaylistModes();
    supersedeOpen();
    playback.unloadVideo();
    gameGeneration += 1;
    breakdownChoice.abortRead();
    // Nothing of the closed game's rows stays in the caches.
    rowSets.reset();
    reviewExport.reset();
    rowEdits.resetConfirmedOverlay(null);
    publish(initialReviewState(state.columnVisibility));
    playback.resetOnClose();
    dependencies.clearLastOpenedGame();
  }

  const breakdownChoice = createBreakdownChoice({ getState, update, gameSession, dialogs: dependencies.dialogs, readBreakdownFile: dependencies.readBreakdownFile });
  const reviewExport = createReviewExport({ getState, update, gameSession, rowSets, csvExport: dependencies.csvExport });
  const rowEdits = createRowEdits({ getState, gameSession, update, selectRowById, rowSets: () => rowSetsOf(state), queue, confirm: dependencies.confirm, playback });

  return {
    ...rowEdits,
    ...createReviewTableActions({ getState, update, selectRowById }),
    getSnapshot: getState,
    subscribe: subscribers.subscribe,
    rowSets: () => rowSetsOf(state),
    openGame,
    closeGame,
    supersedeOpen,
    gameSession,
    chooseDetectedBreakdown: breakdownChoice.chooseDetectedBreakdown,
    selectBreakdownFile: breakdownChoice.selectBreakdownFile,
    loadBreakdownFile: breakdownChoice.loadBreakdownFile,
    exportChoices: reviewExport.exportChoices,
    exportCsv: reviewExport.exportCsv,
    showOverlayEdit(overlay, change = {}) {
      if (state.loadedGame.gameFolder === "") return;
      const { selectedRowId, ...rest } = change;
      if (selectedRowId !== undefined) selectRowById(selectedRowId, { ...rest, gameOverlay: overlay });
      else update({ ...rest, gameOverlay: overlay });
    },
    async saveOverlayEdit(overlay) {
      const saved = await rowEdits.writeOverlay(overlay);
      if (state.gameOverlay === overlay) update({ gameOverlay: saved });
      return saved;
    },
  };
}
