// The root component's part of the saved playlists and the Favorites: which view the workspace
// shows, the cursor that plays a list across games, entering and leaving the playlist modes,
// favourite marks on clips of any game, row actions in a clip's own game, and the saved-playlist
// dialog with its ordered writes to the workspace settings.
import { useCallback, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { SavedPlaylistOperation } from "../data/savedPlaylists";
import type { GameDataStore } from "../data/gameDataStore";
import { errorMessageText } from "../primitives/errors";
import { samePath } from "../primitives/paths";
import type { NavigationMode } from "../records/gameData";
import { clipReferenceKey, favoritesPlaylistId, type ClipReference, type SavedPlaylist } from "../records/savedPlaylist";
import type { SnapshotReason } from "../records/snapshotReason";
import type { WorkspaceSettings, WorkspaceSettingsChange } from "../records/workspaceSettings";
import { resolveCrossGameClips, type CrossGameClip } from "../review/crossGameClips";
import type { OverlaySaveQueue } from "../review/overlaySaveQueue";
import type { ReviewController } from "../review/reviewController";
import type { ReviewPlayback } from "../review/reviewPlayback";
import type { ScrollMode } from "../review/scrollTarget";
import type { RowAction } from "../review/tableCells";
import type { ClipIndexSnapshot, CrossGameClipIndex } from "./crossGameClipIndex";
import { setCrossGameFavorite } from "./crossGameFavorites";
import type { GlobalPlaylistDialogRequest } from "./globalPlaylistDialogRequest";
import { goToPlaylistItem, type PlaylistPlayerControls } from "./goToPlaylistItem";
import type { GoToItem, PlayingList } from "./playlistCursor";
import type { PlaylistMode } from "./playlistMode";
import {
  createSavedPlaylistWriteChain,
  deleteSavedPlaylistQuestion,
  dialogChange,
  operationChange,
  operationDoneText,
  type SaveFromDialogRequest,
} from "./savedPlaylistWrites";
import { useGlobalPlaylistPlayback, type GlobalPlaylistPlayback } from "./useGlobalPlaylistPlayback";

export type WorkspaceView = "review" | "favorites" | "playlist";

export const favoritesListName = "Favorites / All";
export const savedPlaylistFailedText = "Could not save the playlist. Try again.";

/** A row action the review table performs once that row of that game is selected. */
export interface RequestedRowAction {
  gamePath: string;
  rowId: string;
  action: RowAction;
}

/** What entering the playlist modes and moving between their items ask of the loaded player. */
export interface PlaylistModePlayer extends PlaylistPlayerControls {
  cancelArrowKeyPresses(): void;
  /** Pauses the video: not playing, status "Paused". */
  pause(): void;
  setNavigationMode(mode: NavigationMode, fixed: boolean): void;
  /** The player's angle calls of the review's playback interface. */
  reviewPlayback: Pick<ReviewPlayback, "firstAngleOfRow" | "lastAngleOfRow" | "enabledAngles" | "setSelectedAngle">;
}

export interface SavedPlaylistsDependencies {
  /** The review and its write queue; null until the review's code has loaded (no game is open then). */
  review: ReviewController | null;
  queue: OverlaySaveQueue | null;
  index: CrossGameClipIndex;
  indexSnapshot: ClipIndexSnapshot;
  gameData: Pick<GameDataStore, "loadGameOverlay" | "saveGameOverlay">;
  workspaceSettings: WorkspaceSettings | null;
  setWorkspaceSettings(settings: WorkspaceSettings): void;
  updateWorkspaceSettings(change: WorkspaceSettingsChange): Promise<WorkspaceSettings>;
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<unknown>;
  confirm(question: string): boolean;
  rememberRecentGame(game: { path: string }): void;
  /** The playlist modes: the shown saved playlist and the playing cursor. */
  playlistMode: PlaylistMode;
  /** The player; null until its code has loaded (with the review's). */
  player: PlaylistModePlayer | null;
  /** Opens the Export Zizi dialog on a source (a saved playlist's id). */
  openExport(sourceId: string): void;
}

export interface SavedPlaylists {
  workspaceView: WorkspaceView;
  activeGlobalPlaylistId: string;
  /** The saved playlist being played, or null. */
  activeSavedPlaylist: SavedPlaylist | null;
  globalPlaylistMessage: string;
  crossGameScrollMode: ScrollMode;
  requestedRowAction: RequestedRowAction | null;
  clearRequestedRowAction(): void;
  playback: GlobalPlaylistPlayback;
  /** The shown saved playlist's items, unavailable ones as placeholders. */
  savedPlaylistItems: CrossGameClip[];
  /** The clip reference key of the cursor's item, or the empty text. */
  selectedKey: string;
  isLoading: boolean;
  dialog: GlobalPlaylistDialogRequest | null;
  openDialog(request: GlobalPlaylistDialogRequest): void;
  closeDialog(): void;
  saveFromDialog(request: SaveFromDialogRequest): Promise<void>;
  openFavorites(): void;
  openSavedPlaylist(playlistId: string): void;
  leavePlaylistModes(): void;
  isInPlaylistMode(): boolean;
  openSourceFilm(): void;
  sourceAction(item: ClipReference, action: RowAction): Promise<void>;
  selectItem(item: ClipReference): void;
  setFavorite(item: ClipReference, favorite: boolean): Promise<boolean>;
  removeFavorite(item: ClipReference): Promise<boolean>;
  changeSavedPlaylist(playlistId: string, operation: SavedPlaylistOperation): Promise<void>;
  deleteSavedPlaylist(playlist: SavedPlaylist): Promise<void>;
  exportSavedPlaylist(playlistId: string): void;
}

const noPlaylists: readonly SavedPlaylist[] = [];

function referenceOf(clip: Pick<CrossGameClip, "gamePath" | "clipId">): ClipReference {
  return { gamePath: clip.gamePath, clipId: clip.clipId };
}

/** A saved playlist as played: only its items that resolve in the index now. */
function savedPlayingList(playlist: SavedPlaylist, resolved: ClipIndexSnapshot["resolvedClips"]): PlayingList {
  return { id: playlist.id, name: playlist.name, items: playlist.items.filter((item) => resolved.has(clipReferenceKey(item))) };
}

function favoritesList(items: ClipIndexSnapshot["items"]): PlayingList {
  return { id: favoritesPlaylistId, name: favoritesListName, items: items.map(referenceOf) };
}

type LatestDependencies = { readonly current: SavedPlaylistsDependencies };

/** The ordered writes of the saved playlists, through the latest settings operations. */
function writeChainOf(latest: LatestDependencies) {
  return createSavedPlaylistWriteChain({
    takeAutomaticSnapshot: (reason) => latest.current.takeAutomaticSnapshot(reason),
    updateWorkspaceSettings: (change) => latest.current.updateWorkspaceSettings(change),
    onWritten: (settings) => latest.current.setWorkspaceSettings(settings),
  });
}

/** A favourite mark set or cleared on a clip of any game; false before the review has loaded. */
function setFavoriteOf(latest: LatestDependencies): (item: ClipReference, favorite: boolean) => Promise<boolean> {
  return async (item, favorite) => {
    const { review, queue, index, gameData } = latest.current;
    if (!review || !queue) return false;
    return setCrossGameFavorite({ index, review, queue, gameData, setErrorMessage: (text) => review.setErrorMessage(text) }, item, favorite);
  };
}

/** The move to an item through the latest review, queue, index and player; none before they have loaded. */
function goToItemOf(latest: LatestDependencies, setScrollMode: (mode: ScrollMode) => void): GoToItem {
  return async (item, options, isCurrent) => {
    const { review, queue, player, index } = latest.current;
    if (!review || !queue || !player) return false;
    return goToPlaylistItem({ review, queue, index, playback: player.reviewPlayback, player, setScrollMode }, item, options, isCurrent);
  };
}

export function useSavedPlaylists(dependencies: SavedPlaylistsDependencies): SavedPlaylists {
  const latest = useRef(dependencies);
  latest.current = dependencies;
  const { indexSnapshot, workspaceSettings } = dependencies;
  const playlists = workspaceSettings?.globalPlaylists ?? noPlaylists;

  // The shown playlist lives in the playlist modes' store, so the review and the player read it too.
  const { playlistMode } = dependencies;
  const activeGlobalPlaylistId = useSyncExternalStore(playlistMode.subscribe, playlistMode.activeGlobalPlaylistId);
  const setActiveGlobalPlaylistId = playlistMode.setActiveGlobalPlaylistId;
  const [globalPlaylistMessage, setGlobalPlaylistMessage] = useState("");
  const [crossGameScrollMode, setCrossGameScrollMode] = useState<ScrollMode>("reveal");
  const [dialog, setDialog] = useState<GlobalPlaylistDialogRequest | null>(null);

  const activeSavedPlaylist = playlists.find((playlist) => playlist.id === activeGlobalPlaylistId) ?? null;

  // Rebuilt only when what it is made of changes, not with every snapshot of the index.
  const { items: favoriteItems, resolvedClips } = indexSnapshot;
  const playingList = useMemo(
    () => (activeSavedPlaylist ? savedPlayingList(activeSavedPlaylist, resolvedClips) : favoritesList(favoriteItems)),
    [activeSavedPlaylist, resolvedClips, favoriteItems],
  );

  const goToItem = useMemo(() => goToItemOf(latest, setCrossGameScrollMode), []);
  const playback = useGlobalPlaylistPlayback(playlistMode, playingList, goToItem);
  const playbackRef = useRef(playback);
  playbackRef.current = playback;

  const writeSavedPlaylists = useMemo(() => writeChainOf(latest), []);

  const leavePlaylistModes = playlistMode.leavePlaylistModes;

  /** What entering either mode clears. */
  const enterMode = useCallback(() => {
    const { review, player } = latest.current;
    setGlobalPlaylistMessage("");
    player?.cancelArrowKeyPresses();
    player?.pause();
    review?.setActivePlaylistId("");
    review?.clearTableFilters();
    player?.setNavigationMode("clips", true);
  }, []);

  const rowActions = useRequestedRowAction(() => latest.current.review);

  const workspaceView: WorkspaceView = playback.isActive ? (activeSavedPlaylist ? "playlist" : "favorites") : "review";

  const openFavorites = useCallback(() => {
    if (playlistMode.isActive() && playlistMode.activeGlobalPlaylistId() === "") return;
    setActiveGlobalPlaylistId("");
    enterMode();
    const snapshot = latest.current.index.getSnapshot();
    const list = favoritesList(snapshot.items);
    const state = latest.current.review?.getSnapshot();
    const openFolder = state?.loadedGame.gameFolder ?? "";
    const ofOpenGame = openFolder ? list.items.filter((item) => samePath(item.gamePath, openFolder)) : [];
    const start = ofOpenGame.find((item) => item.clipId === state?.selectedRowId) ?? ofOpenGame[0] ?? list.items[0] ?? null;
    playbackRef.current.activate(start, list);
  }, [enterMode, setActiveGlobalPlaylistId]);

  const openPlaylist = useCallback(
    (playlist: SavedPlaylist) => {
      setActiveGlobalPlaylistId(playlist.id);
      enterMode();
      const list = savedPlayingList(playlist, latest.current.index.getSnapshot().resolvedClips);
      playbackRef.current.activate(list.items[0] ?? null, list);
    },
    [enterMode, setActiveGlobalPlaylistId],
  );

  const openSavedPlaylist = useCallback(
    (playlistId: string) => {
      const playlist = latest.current.workspaceSettings?.globalPlaylists.find((candidate) => candidate.id === playlistId);
      if (playlist) openPlaylist(playlist);
    },
    [openPlaylist],
  );

  const changeSavedPlaylist = useCallback(
    async (playlistId: string, operation: SavedPlaylistOperation) => {
      try {
        await writeSavedPlaylists(operationChange(playlistId, operation));
        setGlobalPlaylistMessage(operationDoneText(operation));
        if (operation.kind === "delete" && playlistMode.activeGlobalPlaylistId() === playlistId) leavePlaylistModes();
      } catch (error) {
        setGlobalPlaylistMessage(errorMessageText(error) || savedPlaylistFailedText);
      }
    },
    [writeSavedPlaylists, leavePlaylistModes],
  );

  const saveFromDialog = useCallback(
    async (request: SaveFromDialogRequest) => {
      const settings = await writeSavedPlaylists(dialogChange(request));
      // A playlist created empty opens at once; the message is set after, so opening does not clear it.
      const created = request.playlistId === null && !request.item ? settings.globalPlaylists.at(-1) : undefined;
      if (created) openPlaylist(created);
      setGlobalPlaylistMessage(request.item ? "Added to playlist." : "Playlist saved.");
    },
    [writeSavedPlaylists, openPlaylist],
  );

  const setFavorite = useMemo(() => setFavoriteOf(latest), []);

  const savedPlaylistItems = useMemo(
    () => (activeSavedPlaylist ? resolveCrossGameClips(activeSavedPlaylist.items, indexSnapshot.resolvedClips) : []),
    [activeSavedPlaylist, indexSnapshot.resolvedClips],
  );

  return {
    workspaceView,
    activeGlobalPlaylistId,
    activeSavedPlaylist,
    globalPlaylistMessage,
    crossGameScrollMode,
    ...rowActions,
    playback,
    savedPlaylistItems,
    selectedKey: playback.cursor ? clipReferenceKey(playback.cursor.item) : "",
    isLoading: indexSnapshot.isLoading || playback.isLoading,
    dialog,
    openDialog: useCallback((request: GlobalPlaylistDialogRequest) => setDialog(request), []),
    closeDialog: useCallback(() => setDialog(null), []),
    saveFromDialog,
    openFavorites,
    openSavedPlaylist,
    leavePlaylistModes,
    isInPlaylistMode: playlistMode.isActive,
    openSourceFilm: useCallback(() => {
      leavePlaylistModes();
      const { review } = latest.current;
      review?.setActivePlaylistId("");
      const folder = review?.getSnapshot().loadedGame.gameFolder;
      if (folder) latest.current.rememberRecentGame({ path: folder });
    }, [leavePlaylistModes]),
    selectItem: useCallback((item: ClipReference) => void playbackRef.current.select(item, { scrollMode: "reveal" }), []),
    setFavorite,
    removeFavorite: useCallback((item: ClipReference) => setFavorite(item, false), [setFavorite]),
    changeSavedPlaylist,
    deleteSavedPlaylist: useCallback(
      async (playlist: SavedPlaylist) => {
        if (!latest.current.confirm(deleteSavedPlaylistQuestion(playlist.name))) return;
        await changeSavedPlaylist(playlist.id, { kind: "delete" });
      },
      [changeSavedPlaylist],
    ),
    exportSavedPlaylist: useCallback((playlistId: string) => latest.current.openExport(playlistId), []),
  };
}

/** A row action asked for on a clip of the cross-game views: its game opens, then the table performs it there. */
function useRequestedRowAction(review: () => ReviewController | null): Pick<SavedPlaylists, "requestedRowAction" | "clearRequestedRowAction" | "sourceAction"> {
  const [requestedRowAction, setRequestedRowAction] = useState<RequestedRowAction | null>(null);
  const latestReview = useRef(review);
  latestReview.current = review;
  return {
    requestedRowAction,
    clearRequestedRowAction: useCallback(() => setRequestedRowAction(null), []),
    sourceAction: useCallback(async (item: ClipReference, action: RowAction) => {
      setRequestedRowAction(null);
      const controller = latestReview.current();
      if (!controller) return;
      const opened = await controller.openGame(item.gamePath, { preferredRowId: item.clipId, rememberRecentGame: true });
      if (opened && samePath(controller.getSnapshot().loadedGame.gameFolder, item.gamePath)) {
        setRequestedRowAction({ gamePath: item.gamePath, rowId: item.clipId, action });
      }
    }, []),
  };
}
