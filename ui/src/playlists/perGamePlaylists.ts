// The root component's operations on the open game's per-game playlists: saving the shown or
// ticked clips as a playlist, adding, removing and moving the selected clip, renaming, deleting,
// choosing a playlist in the sidebar and handing one to the Export Zizi dialog. Each edit shows
// at once and is then written through the review's save queue; a failed write stays on screen.
import {
  addClipToGamePlaylist,
  createGamePlaylist,
  deleteGamePlaylist,
  moveClipInGamePlaylist,
  removeClipFromGamePlaylist,
  renameGamePlaylist,
} from "../data/clipUserData";
import { errorMessageText } from "../primitives/errors";
import { samePath } from "../primitives/paths";
import { createGameOverlay, type GameOverlay, type GamePlaylist } from "../records/gameData";
import { infoMessage, warningMessage } from "../records/statusMessage";
import { isPlayableRow } from "../review/playableRows";
import type { OverlayEditChange, ReviewController } from "../review/reviewController";
import { defaultGamePlaylistName, nextSelectableId, playlistSavedWithText } from "./gamePlaylists";

export const playlistSaveFailedText = "Velic Zizi could not save the playlist. Try again.";
export const selectedPlaylistSaveFailedText = "Velic Zizi could not save the selected clips as a playlist. Try again.";
export const playlistDeleteFailedText = "Velic Zizi could not delete the playlist. Try again.";

/** The question asked before a per-game playlist is deleted. */
export function deleteGamePlaylistQuestion(name: string): string {
  return `Delete playlist "${name}"? This will not delete clips, notes, or game files.`;
}

export interface PerGamePlaylistDependencies {
  review: ReviewController;
  /** Asks for a name with a default; null when the user gives none. */
  askName(defaultName: string): Promise<string | null>;
  confirm(question: string): boolean;
  leavePlaylistModes(): void;
  /** Opens a game from the library, remembering it as a recent game; true when it opened. */
  openLibraryGame(game: { path: string; rootPath?: string }): Promise<boolean>;
  /** Opens the Export Zizi dialog on a source ("game:<id>" for a per-game playlist). */
  openExport(sourceId: string): void;
  openExportSettings(): void;
}

export interface PerGamePlaylistOperations {
  saveVisible(): Promise<void>;
  saveSelected(): Promise<void>;
  addSelected(targetPlaylistId: string): Promise<void>;
  createFromSelected(): Promise<void>;
  renameActive(): Promise<void>;
  removeSelected(): Promise<void>;
  moveSelected(direction: 1 | -1): Promise<void>;
  deleteActive(): Promise<void>;
  selectGamePlaylist(game: { path: string; rootPath?: string }, playlistId: string): Promise<void>;
  clearActivePlaylist(): void;
  exportActive(): void;
  setUpFfmpeg(): void;
}

interface NewPlaylistTexts {
  savingKey: string;
  savedKey: string;
  saved: (playlist: GamePlaylist) => string;
  failedKey: string;
  failed: string;
  log: string;
}

/** What every operation reads of the open game and the shared ways it shows and saves an edit. */
interface PlaylistContext {
  dependencies: PerGamePlaylistDependencies;
  review: ReviewController;
  state(): ReturnType<ReviewController["getSnapshot"]>;
  gameFolder(): string;
  workingOverlay(): GameOverlay;
  isStillOpen(folder: string): boolean;
  /** Shows the message while the game of `folder` is still open. */
  say(folder: string, message: Parameters<ReviewController["setPlaylistMessage"]>[0]): void;
  refuse(key: string, text: string): void;
  selectedClipId(): string;
  activePlaylist(): GamePlaylist | undefined;
  askName(defaultName: string, folder: string): Promise<string | null>;
  saveEdit(after: GameOverlay, message: string, change?: OverlayEditChange): Promise<void>;
  createPlaylistOf(clipIds: readonly string[], texts: NewPlaylistTexts, afterSave?: () => void): Promise<void>;
}

function createPlaylistContext(dependencies: PerGamePlaylistDependencies): PlaylistContext {
  const { review } = dependencies;
  const state = () => review.getSnapshot();
  const gameFolder = () => state().loadedGame.gameFolder;
  const workingOverlay = (): GameOverlay => state().gameOverlay ?? createGameOverlay(gameFolder());
  const isStillOpen = (folder: string) => folder !== "" && samePath(gameFolder(), folder);
  const say: PlaylistContext["say"] = (folder, message) => {
    if (isStillOpen(folder)) review.setPlaylistMessage(message);
  };
  const refuse = (key: string, text: string) => review.setPlaylistMessage(warningMessage(key, text));

  /** The selected row's id when that row can be played, else the empty text. */
  function selectedClipId(): string {
    const id = state().selectedRowId;
    if (id === "") return "";
    const row = review.rowSets().rows.find((candidate) => candidate.id === id);
    return row && isPlayableRow(row) ? id : "";
  }

  function activePlaylist(): GamePlaylist | undefined {
    const { activePlaylistId, gameOverlay } = state();
    return activePlaylistId ? gameOverlay?.playlists.find((playlist) => playlist.id === activePlaylistId) : undefined;
  }

  /** A name from the prompt, trimmed; null when none was given or the game changed meanwhile. */
  async function askName(defaultName: string, folder: string): Promise<string | null> {
    const name = (await dependencies.askName(defaultName))?.trim() ?? "";
    return name !== "" && isStillOpen(folder) ? name : null;
  }

  /** The shared path of add, create, rename, remove and move. */
  async function saveEdit(after: GameOverlay, message: string, change: OverlayEditChange = {}): Promise<void> {
    const folder = gameFolder();
    review.showOverlayEdit(after, { ...change, playlistMessage: infoMessage("playlist-saving-edit", "Saving playlist...") });
    try {
      await review.saveOverlayEdit(after);
      say(folder, infoMessage("playlist-edit-saved", message));
    } catch (error) {
      say(folder, warningMessage("playlist-edit-save-failed", playlistSaveFailedText));
      console.error("Playlist edit save error", { gameFolder: folder, message: errorMessageText(error) });
    }
  }

  /** Save visible and save selected: a new playlist of the clips, active at once. */
  async function createPlaylistOf(clipIds: readonly string[], texts: NewPlaylistTexts, afterSave: () => void = () => undefined): Promise<void> {
    const folder = gameFolder();
    const name = await askName(defaultGamePlaylistName(state().gameOverlay), folder);
    if (name === null) return;
    const { playlist, overlay } = createGamePlaylist(workingOverlay(), name, clipIds);
    review.showOverlayEdit(overlay, { activePlaylistId: playlist.id, playlistMessage: infoMessage(texts.savingKey, "Saving playlist...") });
    try {
      await review.saveOverlayEdit(overlay);
      if (!isStillOpen(folder)) return;
      afterSave();
      review.setActivePlaylistId(playlist.id);
      review.setPlaylistMessage(infoMessage(texts.savedKey, texts.saved(playlist)));
    } catch (error) {
      say(folder, warningMessage(texts.failedKey, texts.failed));
      console.error(texts.log, { gameFolder: folder, message: errorMessageText(error) });
    }
  }

  return {
    dependencies,
    review,
    state,
    gameFolder,
    workingOverlay,
    isStillOpen,
    say,
    refuse,
    selectedClipId,
    activePlaylist,
    askName,
    saveEdit,
    createPlaylistOf,
  };
}

/** New playlists: of the shown clips, of the ticked clips, or of the selected clip. */
function newPlaylistOperations(context: PlaylistContext): Pick<PerGamePlaylistOperations, "saveVisible" | "saveSelected" | "createFromSelected"> {
  const { review, state, gameFolder, refuse } = context;
  return {
    async saveVisible() {
      if (gameFolder() === "") return;
      const ids = review.rowSets().shownRows.filter(isPlayableRow).map((row) => row.id);
      if (ids.length === 0) return refuse("playlist-no-visible-clips", "No clips are visible to save.");
      await context.createPlaylistOf(ids, {
        savingKey: "playlist-saving-visible",
        savedKey: "playlist-visible-saved",
        saved: () => "Playlist saved.",
        failedKey: "playlist-visible-save-failed",
        failed: playlistSaveFailedText,
        log: "Playlist save error",
      });
    },

    async saveSelected() {
      if (gameFolder() === "") return;
      const ticked = new Set(state().manualSelectedClipIds);
      const ids = review.rowSets().playableRows.filter((row) => ticked.has(row.id)).map((row) => row.id);
      if (ids.length === 0) return refuse("playlist-no-manual-selection", "Select clips first.");
      await context.createPlaylistOf(
        ids,
        {
          savingKey: "playlist-saving-selected",
          savedKey: "playlist-selected-saved",
          saved: (playlist) => playlistSavedWithText(playlist.clipIds.length),
          failedKey: "playlist-selected-save-failed",
          failed: selectedPlaylistSaveFailedText,
          log: "Selected playlist save error",
        },
        () => review.clearManualSelection(),
      );
    },

    async createFromSelected() {
      const folder = gameFolder();
      if (folder === "") return;
      const clipId = context.selectedClipId();
      if (clipId === "") return refuse("playlist-select-clip-first", "Select a clip first.");
      const name = await context.askName(defaultGamePlaylistName(state().gameOverlay), folder);
      if (name === null) return;
      const { playlist, overlay } = createGamePlaylist(context.workingOverlay(), name, [clipId]);
      await context.saveEdit(overlay, "Playlist created.", { activePlaylistId: playlist.id, selectedRowId: clipId });
    },
  };
}

/** The selected clip into, out of, or along a playlist. */
function clipOperations(context: PlaylistContext): Pick<PerGamePlaylistOperations, "addSelected" | "removeSelected" | "moveSelected"> {
  const { review, gameFolder, refuse, selectedClipId, activePlaylist, workingOverlay, saveEdit } = context;
  return {
    async addSelected(targetPlaylistId) {
      if (gameFolder() === "") return;
      const clipId = selectedClipId();
      if (clipId === "") return refuse("playlist-select-clip-first", "Select a clip first.");
      const result = addClipToGamePlaylist(workingOverlay(), targetPlaylistId, clipId);
      if (!result.playlist) return refuse("playlist-choose-first", "Choose a playlist first.");
      if (!result.changed) return review.setPlaylistMessage(infoMessage("playlist-already-included", "Already in playlist."));
      await saveEdit(result.overlay, "Added to playlist.");
    },

    async removeSelected() {
      const playlist = activePlaylist();
      if (gameFolder() === "" || !playlist) return;
      const clipId = selectedClipId();
      if (clipId === "") return refuse("playlist-select-clip-first", "Select a clip first.");
      const result = removeClipFromGamePlaylist(workingOverlay(), playlist.id, clipId);
      if (!result.changed || !result.playlist) return refuse("playlist-select-playlist-clip-first", "Select a playlist clip first.");
      if (result.playlist.clipIds.length === 0) {
        await saveEdit(result.overlay, "Removed from playlist.", { activePlaylistId: "", selectedRowId: clipId });
        return;
      }
      const next = nextSelectableId(result.playlist.clipIds, review.rowSets().playableRows, result.clipIndex);
      await saveEdit(result.overlay, "Removed from playlist.", { selectedRowId: next });
    },

    async moveSelected(direction) {
      const playlist = activePlaylist();
      if (gameFolder() === "" || !playlist) return;
      const clipId = selectedClipId();
      if (clipId === "") return refuse("playlist-select-clip-first", "Select a clip first.");
      const result = moveClipInGamePlaylist(workingOverlay(), playlist.id, clipId, direction);
      if (!result.changed) return refuse("playlist-move-unavailable", "Move unavailable.");
      await saveEdit(result.overlay, "Playlist order updated.");
    },
  };
}

type WholePlaylistOperationName = "renameActive" | "deleteActive" | "selectGamePlaylist" | "clearActivePlaylist" | "exportActive" | "setUpFfmpeg";

/** The active playlist as a whole: rename, delete, choose, clear and export. */
function wholePlaylistOperations(context: PlaylistContext): Pick<PerGamePlaylistOperations, WholePlaylistOperationName> {
  const { dependencies, review, state, gameFolder, activePlaylist, say } = context;
  return {
    async renameActive() {
      const folder = gameFolder();
      const playlist = activePlaylist();
      if (folder === "" || !playlist) return;
      const name = await context.askName(playlist.name, folder);
      if (name === null) return;
      const result = renameGamePlaylist(context.workingOverlay(), playlist.id, name);
      if (!result.changed) return;
      await context.saveEdit(result.overlay, "Playlist renamed.");
    },

    async deleteActive() {
      const folder = gameFolder();
      const playlist = activePlaylist();
      const overlay = state().gameOverlay;
      if (folder === "" || !playlist || !overlay) return;
      if (!dependencies.confirm(deleteGamePlaylistQuestion(playlist.name))) return;
      const after = deleteGamePlaylist(state().gameOverlay ?? overlay, playlist.id);
      review.showOverlayEdit(after, { activePlaylistId: "", playlistMessage: infoMessage("playlist-deleting", "Deleting playlist...") });
      try {
        await review.saveOverlayEdit(after);
        say(folder, infoMessage("playlist-deleted", "Playlist deleted."));
      } catch (error) {
        say(folder, warningMessage("playlist-delete-failed", playlistDeleteFailedText));
        console.error("Playlist delete error", { gameFolder: folder, playlistId: playlist.id, message: errorMessageText(error) });
      }
    },

    async selectGamePlaylist(game, playlistId) {
      dependencies.leavePlaylistModes();
      if (!samePath(game.path, gameFolder()) && !(await dependencies.openLibraryGame(game))) return;
      review.setActivePlaylistId(playlistId);
      review.setPlaylistMessage(null);
    },

    clearActivePlaylist() {
      review.setActivePlaylistId("");
      review.setPlaylistMessage(null);
    },

    exportActive() {
      const playlist = activePlaylist();
      if (playlist) dependencies.openExport(`game:${playlist.id}`);
    },

    setUpFfmpeg: () => dependencies.openExportSettings(),
  };
}

export function createPerGamePlaylistOperations(dependencies: PerGamePlaylistDependencies): PerGamePlaylistOperations {
  const context = createPlaylistContext(dependencies);
  return {
    ...newPlaylistOperations(context),
    ...clipOperations(context),
    ...wholePlaylistOperations(context),
  };
}
