// Row edits of the open game: favourite, note and field values, hiding and deleting rows,
// restoring hidden clips and the game's sport. Each shows at once, writes through the overlay
// save queue, and on a failed write returns to the last record the store confirmed, so after
// any run of failures the screen shows what is on disk.
import { deleteVirtualClip, gameSportProfileId, hidePhysicalClip, unhideAllClips, unhideClip, updateClipUserData, updateOverlaySettings } from "../data/clipUserData";
import { createEmptyQuickFilters } from "../breakdown/footballFilters";
import { errorMessageText } from "../primitives/errors";
import { samePath } from "../primitives/paths";
import { createGameOverlay, type ClipUserData, type GameOverlay } from "../records/gameData";
import { sameJson, withEntry, withoutEntry } from "../records/json";
import type { ReviewRow } from "../records/reviewRow";
import { isSportProfileId } from "../records/sportProfileId";
import type { OverlaySaveQueue } from "./overlaySaveQueue";
import { hiddenClipEntries } from "./hiddenClips";
import { selectionAfterRemoval } from "./rowRemoval";
import { clipSequenceByRowId, isPlayableRow } from "./playableRows";
import type { ReviewRowSets, ReviewState } from "./reviewState";
import type { ReviewPlayback } from "./reviewPlayback";

export const savingText = "Saving...";
export const savedText = "Saved";
export const saveFailedText = "Save failed";
export const clipDataSaveWarning = "Velic Zizi could not save clip data. Your latest edit may not persist after restart.";
export const deleteVirtualClipQuestion =
  "Delete this virtual clip? This removes only the saved clip marker. The source video will not be changed.";
export const hideClipQuestion = "Hide this clip from review? The video file will not be deleted.";
export const deleteVirtualClipWarning = "Velic Zizi could not delete the virtual clip. Your source video was not changed.";
export const hideClipWarning = "Velic Zizi could not hide this clip. Your video file was not changed.";
export const restoreWarning = "Velic Zizi could not restore hidden clips. Your video files were not changed.";
export const sportSaveWarning = "Velic Zizi could not save this game's sport profile preference.";

export interface RowEditsContext {
  getState(): ReviewState;
  /** Changes whenever a game opens or closes: an edit's result is shown only in its own game. */
  gameSession(): number;
  update(change: Partial<ReviewState>): void;
  selectRowById(id: string, change?: Partial<ReviewState>): void;
  rowSets(): ReviewRowSets;
  queue: OverlaySaveQueue;
  confirm(question: string): boolean;
  playback: ReviewPlayback;
}

export interface RowEdits {
  /** Answers true when written, false when nothing was written or the write failed. */
  updateRowUserData(row: ReviewRow, change: (entry: ClipUserData) => ClipUserData): Promise<boolean>;
  setRowFavorite(row: ReviewRow, favorite: boolean): Promise<boolean>;
  /** The note popover keeps its typed text as a draft when this answers false. */
  setRowNotes(row: ReviewRow, text: string): Promise<boolean>;
  setRowFieldValue(row: ReviewRow, column: string, value: string): Promise<boolean>;
  saveCellEdit(row: ReviewRow, column: string, value: string): Promise<boolean>;
  removeReviewRow(row: ReviewRow): Promise<void>;
  restoreHiddenClip(id: string): Promise<void>;
  restoreAllHiddenClips(): Promise<void>;
  changeGameSport(sportId: string): Promise<void>;
  selectRowById(id: string): void;
  /**
   * Writes a record of the open game that another part of the page changed (the player's
   * navigation mode, a virtual clip); the saved record becomes the confirmed one.
   */
  writeOverlay(overlay: GameOverlay): Promise<GameOverlay>;
  /** The record the store last confirmed for the open game (or the one it opened with). */
  confirmedOverlay(): GameOverlay | null;
  /** Sets the confirmed record when a game opens or closes. */
  resetConfirmedOverlay(overlay: GameOverlay | null): void;
}

/** What every edit shares: the open game, the record shown, and writes through the queue. */
interface OverlayEditBase {
  context: RowEditsContext;
  gameFolder(): string;
  overlayOrNew(): GameOverlay;
  isShown(overlay: GameOverlay): boolean;
  /** Answers whether the game open now is the one open when it was called. */
  whileSameGame(): () => boolean;
  /** Writes through the queue; a record the store answered for the open game becomes the confirmed one. */
  write(after: GameOverlay): Promise<GameOverlay>;
  /** Where a failed write returns to: the last confirmed record, never an unstored change. */
  rollbackTarget(before: GameOverlay): GameOverlay;
  confirmed(): GameOverlay | null;
  setConfirmed(overlay: GameOverlay | null): void;
}

function createOverlayEditBase(context: RowEditsContext): OverlayEditBase {
  const { queue } = context;
  let confirmed: GameOverlay | null = null;

  const gameFolder = () => context.getState().loadedGame.gameFolder;
  return {
    context,
    gameFolder,
    overlayOrNew: () => context.getState().gameOverlay ?? createGameOverlay(gameFolder()),
    isShown: (overlay) => context.getState().gameOverlay === overlay,
    whileSameGame: () => {
      const session = context.gameSession();
      return () => context.gameSession() === session;
    },
    async write(after) {
      const saved = await queue.enqueueOverlaySave(after);
      if (gameFolder() !== "" && samePath(gameFolder(), saved.gameFolderPath)) confirmed = saved;
      return saved;
    },
    rollbackTarget: (before) => confirmed ?? before,
    confirmed: () => confirmed,
    setConfirmed: (overlay) => {
      confirmed = overlay;
    },
  };
}

/**
 * What to show once the store answered a write of the record shown: the shown record itself
 * when the answer holds the same data (the store stamps its own save time), so that the answer
 * changes nothing on screen and every row keeps what it was drawn with; else the answer.
 */
function shownAfterSave(shown: GameOverlay, saved: GameOverlay): GameOverlay {
  return sameJson({ ...saved, updatedAt: shown.updatedAt }, shown) ? shown : saved;
}

export function createRowEdits(context: RowEditsContext): RowEdits {
  const base = createOverlayEditBase(context);
  const { gameFolder, overlayOrNew } = base;
  const updateUserData = (row: ReviewRow, change: (entry: ClipUserData) => ClipUserData) => updateRowUserData(base, row, change);

  function setRowFieldValue(row: ReviewRow, column: string, value: string): Promise<boolean> {
    const trimmed = value.trim();
    return updateUserData(row, (entry) => {
      const fields = entry.fields ?? {};
      return { ...entry, fields: trimmed === "" ? withoutEntry(fields, column) : withEntry(fields, column, trimmed) };
    });
  }

  async function restoreHiddenClip(id: string): Promise<void> {
    if (gameFolder() === "") return;
    const before = overlayOrNew();
    const after = unhideClip(before, id);
    if (after === before) return;
    const row = context.rowSets().reviewRows.find((candidate) => candidate.rowKind === "physical" && candidate.id === id) ?? null;
    await restore(base, before, after, "Clip restored.", row);
  }

  async function restoreAllHiddenClips(): Promise<void> {
    if (gameFolder() === "") return;
    const before = overlayOrNew();
    const after = unhideAllClips(before);
    if (after === before) return;
    const entry = hiddenClipEntries(before.settings.hiddenClipIds ?? [], context.rowSets().reviewRows).find((candidate) => candidate.row);
    await restore(base, before, after, "Hidden clips restored.", entry?.row ?? null);
  }

  return {
    updateRowUserData: updateUserData,
    setRowFavorite: (row, favorite) =>
      updateUserData(row, (entry) => {
        const next: ClipUserData = { ...entry };
        if (favorite) next.favorite = true;
        else delete next.favorite;
        return next;
      }),
    setRowNotes: (row, text) => updateUserData(row, (entry) => ({ ...entry, notes: text })),
    setRowFieldValue,
    saveCellEdit: async (row, column, value) => (isPlayableRow(row) ? setRowFieldValue(row, column, value) : false),
    removeReviewRow: (row) => removeReviewRow(base, row),
    restoreHiddenClip,
    restoreAllHiddenClips,
    changeGameSport: (sportId) => changeGameSport(base, sportId),
    selectRowById: (id) => context.selectRowById(id),
    writeOverlay: base.write,
    confirmedOverlay: base.confirmed,
    resetConfirmedOverlay: base.setConfirmed,
  };
}

async function updateRowUserData(base: OverlayEditBase, row: ReviewRow, change: (entry: ClipUserData) => ClipUserData): Promise<boolean> {
  const { context, gameFolder, overlayOrNew, isShown, whileSameGame, write, rollbackTarget } = base;
  const folder = gameFolder();
  if (folder === "") return false;
  const before = overlayOrNew();
  const clipNumber = row.clipNumber ?? clipSequenceByRowId(context.rowSets().rows).get(row.id) ?? 1;
  const after = updateClipUserData(before, row.id, clipNumber, change);
  const isSameGame = whileSameGame();
  context.update({ gameOverlay: after, rowSaveStatus: savingText, overlayWarning: "" });
  try {
    const saved = await write(after);
    if (isShown(after)) context.update({ gameOverlay: shownAfterSave(after, saved), rowSaveStatus: savedText });
    else if (isSameGame()) context.update({ rowSaveStatus: savedText });
    return true;
  } catch (error) {
    const change: Partial<ReviewState> = { rowSaveStatus: saveFailedText, overlayWarning: clipDataSaveWarning };
    if (isShown(after)) change.gameOverlay = rollbackTarget(before);
    if (isSameGame()) context.update(change);
    console.error("Game data overlay save error", { gameFolder: folder, rowId: row.id, message: errorMessageText(error) });
    return false;
  }
}

async function removeReviewRow(base: OverlayEditBase, row: ReviewRow): Promise<void> {
  const { context, isShown, whileSameGame, write, rollbackTarget } = base;
  const { playback } = context;
  const current = context.getState();
  const folder = current.loadedGame.gameFolder;
  if (folder === "" || !isPlayableRow(row) || (row.rowKind !== "physical" && row.rowKind !== "virtual")) return;
  const isVirtual = row.rowKind === "virtual";
  if (!context.confirm(isVirtual ? deleteVirtualClipQuestion : hideClipQuestion)) return;
  const state = context.getState();
  const before = state.gameOverlay ?? createGameOverlay(folder);
  const after = isVirtual ? deleteVirtualClip(before, row.id) : hidePhysicalClip(before, row.id);
  if (after === before) return;

  const sets = context.rowSets();
  const playlistActive = sets.playlistRows !== null;
  const remainingPlaylist = playlistActive ? after.playlists.find((playlist) => playlist.id === state.activePlaylistId) : undefined;
  const playlistEmptied = remainingPlaylist !== undefined && remainingPlaylist.clipIds.length === 0;
  const wasSelected = state.selectedRowId === row.id;
  const next = wasSelected
    ? selectionAfterRemoval({
        rowId: row.id,
        navigationRows: sets.navigationRows,
        gamePlayableRows: sets.playableRows,
        filterActive: sets.isFilterActive,
        playlistActive,
        playlistEmptied,
      })
    : "";
  const kept = {
    selectedRowId: state.selectedRowId,
    selectedAngle: playback.selectedAngle(),
    activePlaylistId: state.activePlaylistId,
    manualSelectedClipIds: state.manualSelectedClipIds,
  };
  const change: Partial<ReviewState> = {
    gameOverlay: after,
    manualSelectedClipIds: state.manualSelectedClipIds.filter((id) => id !== row.id),
    playlistMessage: null,
    overlayWarning: "",
    rowSaveStatus: isVirtual ? "Deleting virtual clip..." : "Hiding clip...",
    ...(playlistEmptied ? { activePlaylistId: "" } : {}),
  };
  const isSameGame = whileSameGame();
  if (wasSelected) {
    context.selectRowById(next, change);
    if (next === "") {
      playback.unloadVideo();
      playback.stopPlayback();
    }
    playback.clearVirtualClipMarks();
  } else {
    context.update(change);
  }

  try {
    const saved = await write(after);
    if (isShown(after)) context.update({ gameOverlay: shownAfterSave(after, saved), rowSaveStatus: isVirtual ? "Virtual clip deleted." : "Clip hidden." });
  } catch (error) {
    const rollback: Partial<ReviewState> = { rowSaveStatus: saveFailedText, overlayWarning: isVirtual ? deleteVirtualClipWarning : hideClipWarning };
    if (isShown(after)) {
      Object.assign(rollback, {
        gameOverlay: rollbackTarget(before),
        activePlaylistId: kept.activePlaylistId,
        manualSelectedClipIds: kept.manualSelectedClipIds,
      });
      if (wasSelected) {
        rollback.selectedRowId = kept.selectedRowId;
        playback.setSelectedAngle(kept.selectedAngle);
      }
    }
    if (isSameGame()) context.update(rollback);
    console.error("Review row remove error", { gameFolder: folder, rowId: row.id, rowKind: row.rowKind, message: errorMessageText(error) });
  }
}

async function restore(base: OverlayEditBase, before: GameOverlay, after: GameOverlay, doneText: string, row: ReviewRow | null): Promise<void> {
  const { context, gameFolder, isShown, whileSameGame, write, rollbackTarget } = base;
  const { playback } = context;
  const folder = gameFolder();
  const state = context.getState();
  const kept = { activePlaylistId: state.activePlaylistId, selectedRowId: state.selectedRowId, selectedAngle: playback.selectedAngle() };
  const change: Partial<ReviewState> = {
    gameOverlay: after,
    activePlaylistId: "",
    playlistMessage: null,
    overlayWarning: "",
    rowSaveStatus: "Restoring clip...",
  };
  const isSameGame = whileSameGame();
  if (row) context.selectRowById(row.id, change);
  else context.update(change);
  try {
    const saved = await write(after);
    if (isShown(after)) context.update({ gameOverlay: shownAfterSave(after, saved), rowSaveStatus: doneText });
  } catch (error) {
    const rollback: Partial<ReviewState> = { rowSaveStatus: saveFailedText, overlayWarning: restoreWarning };
    if (isShown(after)) {
      Object.assign(rollback, { gameOverlay: rollbackTarget(before), activePlaylistId: kept.activePlaylistId, selectedRowId: kept.selectedRowId });
      playback.setSelectedAngle(kept.selectedAngle);
    }
    if (isSameGame()) context.update(rollback);
    console.error("Hidden clip restore error", { gameFolder: folder, message: errorMessageText(error) });
  }
}

async function changeGameSport(base: OverlayEditBase, sportId: string): Promise<void> {
  const { context, gameFolder, overlayOrNew, isShown, whileSameGame, write } = base;
  const folder = gameFolder();
  if (folder === "" || !isSportProfileId(sportId)) return;
  const before = overlayOrNew();
  if (gameSportProfileId(before.settings) === sportId) return;
  const after = updateOverlaySettings(before, (settings) => ({ ...settings, sportProfileId: sportId }));
  const isSameGame = whileSameGame();
  context.update({ gameOverlay: after, quickFilters: createEmptyQuickFilters(), overlayWarning: "" });
  try {
    const saved = await write(after);
    const shown = shownAfterSave(after, saved);
    if (isShown(after) && shown !== after) context.update({ gameOverlay: shown });
  } catch (error) {
    if (isSameGame()) context.update({ overlayWarning: sportSaveWarning });
    console.error("Sport profile save error", { gameFolder: folder, sportProfileId: sportId, message: errorMessageText(error) });
  }
}
