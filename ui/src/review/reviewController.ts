// The review of the open game as one framework-free store: opening and closing a game, choosing
// its breakdown, the table's search, filters, ticks and Edit Data mode, and the row edits that
// change the game's saved data. Components read it through `useReviewController`.
import type { BreakdownImport, ReviewSummary } from "../breakdown/breakdownImport";
import {
  createEmptyQuickFilters,
  quickFilterForColumn,
  toggleQuickFilter,
  type QuickFilterKey,
  type QuickFilterState,
} from "../breakdown/footballFilters";
import { breakdownExportColumns, type BreakdownCsvExport, type BreakdownCsvExportOutcome } from "../breakdown/csvExport";
import { gameSportProfileId, mergeOverlayIntoRows, overlayExtraColumns, resolveReviewRows, type MergedRowCache } from "../data/clipUserData";
import type { ZiziScan } from "../library/scan";
import type { DialogPort } from "../primitives/ports";
import { samePath } from "../primitives/paths";
import { createGameOverlay, normalizeGamePath, type GameOverlay } from "../records/gameData";
import type { OpenGameOptions } from "../records/openGame";
import type { ZiziExportSource } from "../records/exportSource";
import type { ReviewRow } from "../records/reviewRow";
import type { StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { ExportPlaylistOption } from "../video-export/types";
import { exportPlaylistOptions, ziziExportSourceOf } from "./exportDialogInputs";
import { breakdownReadErrorText, folderOpenErrorText, noVideosFoundText, preferredRowAfterLoad } from "./breakdownLoading";
import { emptyLoadedGame, type LoadedGame } from "./loadedGame";
import type { OverlaySaveQueue, SaveOverlay } from "./overlaySaveQueue";
import { isPlayableRow } from "./playableRows";
import { isTableFilterActive, navigationRows, selectionFollowingFilters, shownTableRows, tableBaseRows } from "./tableRows";
import type { ReviewPlayback } from "./reviewPlayback";
import { createRowEdits, type RowEdits } from "./rowEdits";
import type { ReviewRowSets, ReviewState } from "./reviewState";
import { createSubscribers } from "../primitives/subscribers";
import {
  loadColumnVisibility,
  resetColumnVisibility,
  saveColumnVisibility,
  setColumnVisible,
  type ColumnVisibilityPrefs,
} from "./columnVisibility";

export type { ReviewRowSets, ReviewState };

export const overlayLoadWarningText = "Velic Zizi could not load saved clip data for this game. Video review can continue.";
export const playlistClipUnavailableText =
  "This playlist clip is no longer available. Refresh libraries after reconnecting its source film.";
export const clipUnavailableInFilmText =
  "This clip is no longer available in this film. The film has been reopened with its available clips.";
export const packageBreakdownText = "This package uses its saved breakdown. Edit fields in the review table.";
export const selectBreakdownFileTitle = "Select Breakdown File";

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

/** Opens a game's saved data, writing a season fix (or a package's first record) through `save`. */
export type OpenGameOverlay = (path: string, packageFilm: ZiziScan["ziziPackage"] | null, save: SaveOverlay) => Promise<GameOverlay>;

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

export interface ExportChoices {
  source: ZiziExportSource | null;
  playlists: ExportPlaylistOption[];
  /** Whether the game's sport is football, which offers the Hudl-compatible CSV. */
  isFootball: boolean;
}

/** What a per-game playlist edit changes besides the record. */
export type OverlayEditChange = Partial<Pick<ReviewState, "activePlaylistId" | "selectedRowId" | "playlistMessage">>;

function packageRowsOf(scan: ZiziScan): ReviewRow[] | undefined {
  if (!scan.ziziPackage) return undefined;
  const rows = scan.ziziPackage.rows;
  return Array.isArray(rows) ? (rows as ReviewRow[]) : [];
}

/** Every key of the rows' values, in first-seen order. */
function packageColumns(rows: readonly ReviewRow[]): string[] {
  const columns = new Set<string>();
  for (const row of rows) for (const name of Object.keys(row.values)) columns.add(name);
  return [...columns];
}

function withoutId(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((entry) => entry !== id) : (ids as string[]);
}

export function createReviewController(dependencies: ReviewControllerDependencies): ReviewController {
  const { queue, playback } = dependencies;
  let state = initialReviewState();
  const subscribers = createSubscribers();
  let openRequestNumber = 0;
  /** Advances when an opening commits or the game closes: a breakdown read started before is dropped. */
  let gameGeneration = 0;
  let breakdownRequestNumber = 0;
  /** The breakdown read of the opening in flight, and of the breakdown chosen for the open game. */
  let openingRead: AbortController | null = null;
  let chosenRead: AbortController | null = null;

  /** Ends a breakdown read whose result can no longer be shown. */
  function abortRead(read: AbortController | null): null {
    read?.abort();
    return null;
  }

  // ---- State ----

  function publish(next: ReviewState): void {
    state = next;
    subscribers.notify();
  }

  /** Applies a change; a change of the selected row empties the row save status unless it sets one. */
  function update(change: Partial<ReviewState>): void {
    let next: ReviewState = { ...state, ...change };
    if (next.selectedRowId !== state.selectedRowId && change.rowSaveStatus === undefined) next = { ...next, rowSaveStatus: "" };
    if ((next.loadedGame !== state.loadedGame || next.gameOverlay !== state.gameOverlay) && next.manualSelectedClipIds.length > 0) {
      // Ticks follow the playable rows: an id that no longer names one leaves the selection.
      const playable = new Set(rowSetsOf(next).playableRows.map((row) => row.id));
      const kept = next.manualSelectedClipIds.filter((id) => playable.has(id));
      if (kept.length !== next.manualSelectedClipIds.length) next = { ...next, manualSelectedClipIds: kept };
    }
    publish(followFilters(next));
  }

  // ---- Rows ----

  interface MergedRows {
    game: LoadedGame;
    overlay: GameOverlay | null;
    reviewRows: ReviewRow[];
    summary: ReviewSummary;
    rows: ReviewRow[];
  }
  let rowCache: MergedRows | null = null;
  /** The merged rows of the loaded game: an edit of one clip merges that row again, not every row. */
  let mergedRowCache: MergedRowCache = new WeakMap();

  function mergedRows(game: LoadedGame, overlay: GameOverlay | null): MergedRows {
    if (rowCache && rowCache.game === game && rowCache.overlay === overlay) return rowCache;
    const sameGame = rowCache !== null && rowCache.game === game;
    if (!sameGame) mergedRowCache = new WeakMap();
    const { reviewRows, summary } =
      rowCache && sameGame ? rowCache : resolveReviewRows(game.rows, game.clips, game.sourceVideos, game.packageRows);
    rowCache = { game, overlay, reviewRows, summary, rows: mergeOverlayIntoRows(reviewRows, overlay, mergedRowCache) };
    return rowCache;
  }

  let setsCache: { key: readonly unknown[]; sets: ReviewRowSets } | null = null;

  /** The row sets of a state, computed again only when a state member they depend on changed. */
  function rowSetsOf(current: ReviewState): ReviewRowSets {
    const key = [current.loadedGame, current.gameOverlay, current.activePlaylistId, current.searchText, current.quickFilters] as const;
    if (setsCache && setsCache.key.every((part, index) => part === key[index])) return setsCache.sets;
    const sets = (setsCache && rowSetsAfterRowEdit(setsCache.key, setsCache.sets, current)) ?? computeRowSets(current);
    setsCache = { key, sets };
    return sets;
  }

  /**
   * The row sets after an edit of some rows' own data (a star, a note, a value): the earlier sets
   * with those rows replaced, when nothing else changed and each edited row is still shown, or
   * still not shown, as before; else nothing, and the sets are computed anew. An unchanged row
   * keeps its object, so the table draws only the edited rows again.
   */
  function rowSetsAfterRowEdit(earlierKey: readonly unknown[], earlier: ReviewRowSets, current: ReviewState): ReviewRowSets | null {
    const [game, overlay, playlistId, searchText, quickFilters] = earlierKey as [LoadedGame, GameOverlay | null, string, string, QuickFilterState];
    const next = current.gameOverlay;
    if (game !== current.loadedGame || playlistId !== current.activePlaylistId || searchText !== current.searchText) return null;
    if (quickFilters !== current.quickFilters || earlier.playlistRows !== null || !overlay || !next) return null;
    if (overlay.settings !== next.settings || overlay.virtualClips !== next.virtualClips || overlay.playlists !== next.playlists) return null;
    const { rows } = mergedRows(current.loadedGame, next);
    if (rows.length !== earlier.rows.length) return null;
    const replaced = new Map<ReviewRow, ReviewRow>();
    for (let index = 0; index < rows.length; index += 1) {
      const before = earlier.rows[index]!;
      const after = rows[index]!;
      if (before === after) continue;
      if (before.id !== after.id || isPlayableRow(before) !== isPlayableRow(after)) return null;
      const wasShown = shownTableRows([before], searchText, quickFilters).length > 0;
      if (wasShown !== shownTableRows([after], searchText, quickFilters).length > 0) return null;
      replaced.set(before, after);
    }
    const swap = (list: ReviewRow[]) => (list.some((row) => replaced.has(row)) ? list.map((row) => replaced.get(row) ?? row) : list);
    return {
      ...earlier,
      rows,
      playableRows: swap(earlier.playableRows),
      shownRows: swap(earlier.shownRows),
      navigationRows: swap(earlier.navigationRows),
    };
  }

  function computeRowSets(current: ReviewState): ReviewRowSets {
    const { reviewRows, summary, rows } = mergedRows(current.loadedGame, current.gameOverlay);
    const playableRows = rows.filter(isPlayableRow);
    const playlist = current.activePlaylistId
      ? current.gameOverlay?.playlists.find((candidate) => candidate.id === current.activePlaylistId)
      : undefined;
    const playlistRows = playlist ? playback.gamePlaylistRows(playlist, rows) : null;
    const isFilterActive = isTableFilterActive(current.searchText, current.quickFilters);
    const shownRows = shownTableRows(tableBaseRows(rows, playlistRows), current.searchText, current.quickFilters);
    const navigation = navigationRows({ shownRows, filterActive: isFilterActive, playlistRows, gameRows: rows });
    return { reviewRows, summary, rows, playableRows, playlistRows, shownRows, isFilterActive, navigationRows: navigation };
  }

  /**
   * The selection follows the filters: while a filter or a per-game playlist is active, a
   * selected row outside the navigation rows gives way to the first of them; with none left, a
   * playlist deselects and a filter keeps the selection. A playlist that no longer exists is dropped.
   */
  function followFilters(next: ReviewState): ReviewState {
    let current = next;
    if (current.activePlaylistId && !current.gameOverlay?.playlists.some((playlist) => playlist.id === current.activePlaylistId)) {
      current = { ...current, activePlaylistId: "" };
    }
    if (playback.isInPlaylistMode() || current.loadedGame.gameFolder === "") return current;
    const sets = rowSetsOf(current);
    const change = selectionFollowingFilters({
      filterActive: sets.isFilterActive,
      playlistActive: sets.playlistRows !== null,
      navigationRowIds: sets.navigationRows.map((row) => row.id),
      selectedRowId: current.selectedRowId,
    });
    switch (change.kind) {
      case "keep":
        return current;
      case "clear":
        playback.setSelectedAngle("");
        return { ...current, selectedRowId: "", rowSaveStatus: "" };
      case "select": {
        const row = sets.navigationRows.find((candidate) => candidate.id === change.rowId);
        playback.setSelectedAngle(row ? playback.firstAngleOfRow(row, playback.enabledAngles()) : "");
        return { ...current, selectedRowId: change.rowId, rowSaveStatus: "" };
      }
      default: {
        const unknownChange: never = change;
        return unknownChange;
      }
    }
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
    openingRead = abortRead(openingRead);
  }

  async function openGame(path: string, options: OpenGameOptions = {}): Promise<boolean> {
    const { sourcePlayback } = options;
    if (!sourcePlayback) {
      playback.leavePlaylistModes();
      supersedeOpen();
    }
    supersedeOpen();
    const requestNumber = openRequestNumber;
    const isCurrent = () => openRequestNumber === requestNumber && (!sourcePlayback || sourcePlayback.isCurrent());
    try {
      await queue.whenIdle();
      if (!isCurrent()) return false;
      let writeMark = queue.mark();
      const scan = await dependencies.scanZiziFolder(path);
      if (!isCurrent()) return false;
      if (scan.clips.length === 0 && scan.sourceVideos.length === 0) throw new Error(noVideosFoundText);
      const packageRows = packageRowsOf(scan);

      // The opening's own writes (a season fix) go through the queue like any other.
      let ownWrites = 0;
      const save: SaveOverlay = (overlay) => {
        ownWrites += 1;
        return queue.enqueueOverlaySave(overlay);
      };
      const readOverlay = async (): Promise<{ overlay: GameOverlay; warning: string }> => {
        try {
          return { overlay: await dependencies.openGameOverlay(path, scan.ziziPackage ?? null, save), warning: "" };
        } catch (error) {
          if (sourcePlayback || scan.ziziPackage) throw error;
          console.error("Game data overlay load error", { gameFolder: path, message: String(error instanceof Error ? error.message : error) });
          return { overlay: createGameOverlay(path), warning: overlayLoadWarningText };
        }
      };
      let opened = await readOverlay();
      if (!isCurrent()) return false;

      const preferredRowStands = (overlay: GameOverlay): boolean => {
        const id = options.preferredRowId;
        if (!id) return false;
        const candidates = mergeOverlayIntoRows(resolveReviewRows([], scan.clips, scan.sourceVideos, packageRows).reviewRows, overlay);
        const scanned = new Set([...scan.clips, ...scan.sourceVideos].map((file) => normalizeGamePath(file.path)));
        const row = candidates.find((candidate) => candidate.id === id);
        return Boolean(row && row.clips.some((clip) => scanned.has(normalizeGamePath(clip.path))));
      };
      if (options.preferredRowId && !preferredRowStands(opened.overlay) && sourcePlayback) {
        playback.removeCrossGameItem({ gamePath: path, clipId: options.preferredRowId });
        update({ errorMessage: playlistClipUnavailableText });
        return false;
      }

      // The breakdown: the preferred file among those found, else the only one.
      const chosen = options.preferredBreakdownFile
        ? scan.breakdownFiles.find((file) => samePath(file.path, options.preferredBreakdownFile as string))
        : scan.breakdownFiles.length === 1
          ? scan.breakdownFiles[0]
          : undefined;
      let breakdown: BreakdownImport | null = null;
      let breakdownWarning = "";
      if (chosen) {
        const read = new AbortController();
        openingRead = read;
        try {
          breakdown = await dependencies.readBreakdownFile(chosen.path, read.signal);
        } catch (error) {
          if (!isCurrent()) return false;
          console.error("Breakdown read error", { path: chosen.path, message: String(error instanceof Error ? error.message : error) });
          breakdownWarning = breakdownReadErrorText(chosen.path);
        }
        if (!isCurrent()) return false;
      }

      // Edits of this game taken by the queue meanwhile (a reopen of the open game) are read back.
      while (queue.writesTakenSince(writeMark, path) > ownWrites) {
        writeMark = queue.mark();
        ownWrites = 0;
        await queue.whenIdle();
        if (!isCurrent()) return false;
        opened = await readOverlay();
        if (!isCurrent()) return false;
      }
      const { overlay } = opened;

      let errorMessage = "";
      let preferredRowId = options.preferredRowId ?? "";
      if (preferredRowId && !preferredRowStands(overlay)) {
        if (sourcePlayback) {
          playback.removeCrossGameItem({ gamePath: path, clipId: preferredRowId });
          update({ errorMessage: playlistClipUnavailableText });
          return false;
        }
        preferredRowId = "";
        errorMessage = clipUnavailableInFilmText;
      }

      const loadedGame: LoadedGame = {
        gameFolder: path,
        clips: scan.clips,
        sourceVideos: scan.sourceVideos,
        ...(packageRows ? { packageRows } : {}),
        breakdownFiles: scan.breakdownFiles,
        breakdownFile: breakdown && chosen ? chosen.path : "",
        rows: breakdown?.rows ?? [],
        columns: packageRows ? packageColumns(packageRows) : (breakdown?.columns ?? []),
        playNumberColumn: packageRows ? null : (breakdown?.playNumberColumn ?? null),
      };
      const rows = mergeOverlayIntoRows(
        resolveReviewRows(loadedGame.rows, scan.clips, scan.sourceVideos, packageRows).reviewRows,
        overlay,
      );
      const selectedRow = preferredRowId
        ? rows.find((row) => row.id === preferredRowId)
        : rows.find(isPlayableRow);
      const enabledAngles = playback.enabledAnglesForGame(path, scan.clips);
      const selectedAngle = selectedRow
        ? sourcePlayback?.options.allAnglesStart === "last"
          ? playback.lastAngleOfRow(selectedRow, enabledAngles)
          : playback.firstAngleOfRow(selectedRow, enabledAngles)
        : "";
      const timeSeek = sourcePlayback?.options.timeSeek;

      // Everything of the opening in one step.
      gameGeneration += 1;
      chosenRead = abortRead(chosenRead);
      rowEdits.resetConfirmedOverlay(overlay);
      playback.commitOpen({
        gameFolder: path,
        clips: scan.clips,
        sourceVideos: scan.sourceVideos,
        overlay,
        enabledAngles,
        selectedAngle,
        pendingTimeSeek: timeSeek ? { rowId: selectedRow?.id ?? "", ...timeSeek } : null,
        resolveNavigationMode: !sourcePlayback,
      });
      publish(
        followFilters({
          ...initialReviewState(state.columnVisibility),
          loadedGame,
          gameOverlay: overlay,
          errorMessage,
          overlayWarning: opened.warning,
          breakdownReadWarning: breakdownWarning,
          selectedRowId: selectedRow?.id ?? "",
          navigationScrollTarget: selectedRow && selectedRow.id === preferredRowId ? selectedRow.id : null,
        }),
      );
      if (options.rememberRecentGame) dependencies.rememberRecentGame({ path, rootPath: options.rootPath });
      return true;
    } catch (error) {
      if (!isCurrent()) return false;
      if (sourcePlayback) playback.markGameUnavailable(path);
      if (!options.suppressError) update({ errorMessage: folderOpenErrorText(error, "game") });
      return false;
    }
  }

  function closeGame(): void {
    playback.leavePlaylistModes();
    supersedeOpen();
    playback.unloadVideo();
    gameGeneration += 1;
    chosenRead = abortRead(chosenRead);
    // Nothing of the closed game's rows stays in the caches.
    rowCache = null;
    setsCache = null;
    exportCache = null;
    mergedRowCache = new WeakMap();
    rowEdits.resetConfirmedOverlay(null);
    publish(initialReviewState(state.columnVisibility));
    playback.resetOnClose();
    dependencies.clearLastOpenedGame();
  }

  // ---- Breakdown of the open game ----

  function isPackage(): boolean {
    return state.loadedGame.packageRows !== undefined;
  }

  async function loadBreakdownFile(path: string): Promise<void> {
    if (state.loadedGame.gameFolder === "") return;
    breakdownRequestNumber += 1;
    const request = breakdownRequestNumber;
    const generation = gameGeneration;
    const isCurrent = () => request === breakdownRequestNumber && generation === gameGeneration;
    chosenRead = abortRead(chosenRead);
    const read = new AbortController();
    chosenRead = read;
    let breakdown: BreakdownImport | null;
    try {
      breakdown = await dependencies.readBreakdownFile(path, read.signal);
    } catch (error) {
      if (!isCurrent()) return;
      console.error("Breakdown read error", { path, message: String(error instanceof Error ? error.message : error) });
      breakdown = null;
    }
    if (!isCurrent()) return;
    const game = state.loadedGame;
    if (breakdown) {
      update({
        errorMessage: "",
        breakdownReadWarning: "",
        selectedRowId: preferredRowAfterLoad(breakdown.rows, game.clips, game.sourceVideos, state.gameOverlay),
        loadedGame: { ...game, breakdownFile: path, rows: breakdown.rows, columns: breakdown.columns, playNumberColumn: breakdown.playNumberColumn },
      });
    } else {
      update({
        selectedRowId: preferredRowAfterLoad([], game.clips, game.sourceVideos, state.gameOverlay),
        loadedGame: { ...game, breakdownFile: "", rows: [], columns: [], playNumberColumn: null },
        breakdownReadWarning: breakdownReadErrorText(path),
      });
    }
  }

  async function chooseDetectedBreakdown(path: string): Promise<void> {
    if (state.loadedGame.gameFolder === "" || isPackage()) return;
    breakdownRequestNumber += 1;
    chosenRead = abortRead(chosenRead);
    update({ errorMessage: "", breakdownReadWarning: "", selectedRowId: "", dismissedNoticeKeys: [] });
    if (path === "") {
      update({ loadedGame: { ...state.loadedGame, breakdownFile: "", rows: [], columns: [], playNumberColumn: null } });
      return;
    }
    await loadBreakdownFile(path);
  }

  async function selectBreakdownFile(): Promise<void> {
    if (state.loadedGame.gameFolder === "") return;
    if (isPackage()) {
      update({ errorMessage: packageBreakdownText });
      return;
    }
    update({ errorMessage: "", breakdownReadWarning: "", dismissedNoticeKeys: [] });
    const generation = gameGeneration;
    let chosen: string | string[] | null;
    try {
      chosen = await dependencies.dialogs.open({ title: selectBreakdownFileTitle, multiple: false, directory: false });
    } catch (error) {
      console.error("Breakdown file dialog error", { message: String(error instanceof Error ? error.message : error) });
      return;
    }
    // A file chosen for a game that has been closed or replaced meanwhile is not loaded into another.
    if (typeof chosen !== "string" || chosen === "" || generation !== gameGeneration) return;
    await loadBreakdownFile(chosen);
  }

  // ---- Export ----

  let exportCache: { game: LoadedGame; overlay: GameOverlay | null; settings: WorkspaceSettings | null; choices: ExportChoices } | null = null;

  function exportChoices(settings: WorkspaceSettings | null): ExportChoices {
    const { loadedGame: game, gameOverlay: overlay } = state;
    if (exportCache && exportCache.game === game && exportCache.overlay === overlay && exportCache.settings === settings) return exportCache.choices;
    const choices: ExportChoices = {
      source: ziziExportSourceOf(game, overlay, mergedRows(game, overlay).reviewRows, settings),
      playlists: exportPlaylistOptions(settings?.globalPlaylists ?? [], overlay),
      isFootball: gameSportProfileId(overlay?.settings) === "football",
    };
    exportCache = { game, overlay, settings, choices };
    return choices;
  }

  // ---- Table state ----

  const rowEdits = createRowEdits({
    getState: () => state,
    gameSession: () => gameGeneration,
    update,
    selectRowById,
    rowSets: () => rowSetsOf(state),
    queue,
    confirm: dependencies.confirm,
    playback,
  });

  return {
    ...rowEdits,
    getSnapshot: () => state,
    subscribe: subscribers.subscribe,
    rowSets: () => rowSetsOf(state),
    openGame,
    closeGame,
    supersedeOpen,
    gameSession: () => gameGeneration,
    chooseDetectedBreakdown,
    selectBreakdownFile,
    loadBreakdownFile,
    setSearchText: (text) => update({ searchText: text }),
    toggleQuickFilterValue: (key, value) => update({ quickFilters: toggleQuickFilter(state.quickFilters, key, value) }),
    clearTableFilters: () => update({ searchText: "", quickFilters: createEmptyQuickFilters() }),
    clearManualSelection: () => update({ manualSelectedClipIds: [] }),
    toggleEditDataMode: () => update({ isEditDataModeEnabled: !state.isEditDataModeEnabled }),
    selectRow(row) {
      selectRowById(row.id, { navigationScrollTarget: null });
    },
    toggleManualSelection(row, ticked) {
      if (!isPlayableRow(row)) return;
      const ids = state.manualSelectedClipIds;
      if (ticked && !ids.includes(row.id)) update({ manualSelectedClipIds: [...ids, row.id] });
      else if (!ticked && ids.includes(row.id)) update({ manualSelectedClipIds: withoutId(ids, row.id) });
    },
    toggleVisibleManualSelection(ids, ticked) {
      if (ids.length === 0) return;
      const current = state.manualSelectedClipIds;
      if (ticked) update({ manualSelectedClipIds: [...current, ...ids.filter((id, index) => !current.includes(id) && ids.indexOf(id) === index)] });
      else update({ manualSelectedClipIds: current.filter((id) => !ids.includes(id)) });
    },
    dismissImportNotice(key) {
      if (!state.dismissedNoticeKeys.includes(key)) update({ dismissedNoticeKeys: [...state.dismissedNoticeKeys, key] });
    },
    setActivePlaylistId: (id) => update({ activePlaylistId: id }),
    setExportMessage: (message) => update({ exportMessage: message }),
    setPlaylistMessage: (message) => update({ playlistMessage: message }),
    setErrorMessage: (text) => update({ errorMessage: text }),
    clearNavigationScrollTarget: () => {
      if (state.navigationScrollTarget !== null) update({ navigationScrollTarget: null });
    },
    toggleColumnVisibility(column, visible) {
      const sport = gameSportProfileId(state.gameOverlay?.settings);
      const columnVisibility = setColumnVisible(state.columnVisibility, column, visible, sport);
      saveColumnVisibility(columnVisibility);
      const filter = visible ? null : quickFilterForColumn(column, sport);
      update(filter && state.quickFilters[filter].length > 0 ? { columnVisibility, quickFilters: { ...state.quickFilters, [filter]: [] } } : { columnVisibility });
    },
    resetColumns: () => update({ columnVisibility: resetColumnVisibility() }),
    exportChoices,
    async exportCsv(requested) {
      const { loadedGame: game, gameOverlay: overlay } = state;
      if (game.gameFolder === "") return "nothing-to-export";
      const generation = gameGeneration;
      return dependencies.csvExport.runBreakdownCsvExport(
        {
          gameFolderPath: game.gameFolder,
          sportProfileId: gameSportProfileId(overlay?.settings),
          rows: rowSetsOf(state).rows,
          columns: breakdownExportColumns(game.columns, game.playNumberColumn, game.sourceVideos.length > 0, overlayExtraColumns(overlay)),
          requested,
        },
        // The messages belong to the game they were written for.
        (message) => {
          if (generation === gameGeneration) update({ exportMessage: message });
        },
      );
    },
    selectRowForPlayback: (id, scroll) => update({ selectedRowId: id, navigationScrollTarget: scroll ? id : null }),
    showPlayerChange: (change) => update(change),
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
