// The playlists' part of the root component, loaded after the first paint with the review's code:
// the cross-game clip index, the per-game playlists, the saved playlists and Favorites, the review
// view with the playlist bar, the cross-game views, the status line and the two playlist dialogs.
// What the library sidebar shows and calls is handed up through `onSidebarChange`.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import type { GameDataStore } from "../data/gameDataStore";
import type { ZiziScan } from "../library/scan";
import { samePath } from "../primitives/paths";
import type { SavedPlaylist } from "../records/savedPlaylist";
import type { SnapshotReason } from "../records/snapshotReason";
import type { WorkspaceSettings, WorkspaceSettingsChange } from "../records/workspaceSettings";
import type { PlayerController } from "../player/playerController";
import { PlayerPlaylistContext, type PlayerPlaylist } from "../player/playerPlaylistContext";
import type { PlaylistPanelView } from "../player/usePlayback";
import type { OverlaySaveQueue } from "../review/overlaySaveQueue";
import { isPlayableRow } from "../review/playableRows";
import type { ReviewController, ReviewState } from "../review/reviewController";
import { ReviewView, type ReviewViewProps } from "../review/ReviewView";
import { readBreakdownFile } from "../review/breakdownLoading";
import { shellFileRanges } from "../shell/shellPorts";
import { createCrossGameClipIndex, type LiveGame } from "./crossGameClipIndex";
import { CrossGameViews } from "./CrossGameViews";
import { GamePlaylistBar } from "./GamePlaylistBar";
import { GlobalPlaylistDialog } from "./GlobalPlaylistDialog";
import { NamePlaylistDialog } from "./NamePlaylistDialog";
import type { PlaylistMode } from "./playlistMode";
import { playlistsWithLiveGame, type GamePlaylistSummary } from "./playlistSources";
import { useCrossGameClipIndex } from "./useCrossGameClipIndex";
import { usePerGamePlaylists, type PerGamePlaylists } from "./usePerGamePlaylists";
import { useSavedPlaylists, type SavedPlaylists, type WorkspaceView } from "./useSavedPlaylists";

/** What the library sidebar shows of the playlists and the actions behind it. */
export interface PlaylistSidebar {
  workspaceView: WorkspaceView;
  favoriteCount: number;
  isFavoritesActive: boolean;
  /** The shown saved playlist, only while the view is "playlist". */
  activeGlobalPlaylistId: string;
  activePlaylistId: string;
  canSaveVisiblePlaylist: boolean;
  playlistsByGamePath: ReadonlyMap<string, GamePlaylistSummary[]>;
  isNamePlaylistOpen: boolean;
  isSavedPlaylistOpen: boolean;
  onOpenFavorites(): void;
  onOpenGlobalPlaylist(id: string): void;
  onCreateGlobalPlaylist(): void;
  onSelectLibraryGamePlaylist(game: { path: string; rootPath?: string }, playlistId: string): void;
  /** The open game picked in the sidebar: leaves the playlist modes and shows the whole game. */
  onShowFullGame(): void;
  onSaveVisiblePlaylist(): void;
  onDeleteActivePlaylist(): void;
}

export interface PlaylistsRootProps {
  /** The playlist modes, which the review and the player read as well. */
  playlistMode: PlaylistMode;
  review: { loaded(): { controller: ReviewController; queue: OverlaySaveQueue } | null; load(): Promise<unknown> };
  /** The player once its code has loaded, else null. */
  loadedPlayer: () => PlayerController | null;
  reviewState: ReviewState | null;
  gameData: GameDataStore;
  scanZiziFolder(folder: string): Promise<ZiziScan>;
  updateWorkspaceSettings(change: WorkspaceSettingsChange): Promise<WorkspaceSettings>;
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<unknown>;
  workspaceSettings: WorkspaceSettings | null;
  setWorkspaceSettings(settings: WorkspaceSettings): void;
  /** The recent and library games. */
  gamePaths: readonly string[];
  /** The library's game list of the last scan (a new list reloads the index). */
  libraryGames: unknown;
  /** The per-game playlists of the recent and library games as last read. */
  playlistsByGamePath: ReadonlyMap<string, GamePlaylistSummary[]>;
  isVideoExportAvailable: boolean;
  /** Opens a library game remembering it; true when it opened. */
  openLibraryGame(game: { path: string; rootPath?: string }): Promise<boolean>;
  rememberRecentGame(game: { path: string }): void;
  openExportSettings(): void;
  onSidebarChange(sidebar: PlaylistSidebar): void;
  /** What the workspace shows with no game open. */
  emptyWorkspace: ReactNode;
  /** The player's view, above the review, the cross-game views and the empty workspace; it reads the playlist playback from the context given around it. */
  player?: ReactNode;
  onRowDoubleClick?: ReviewViewProps["onRowDoubleClick"];
  hasExportSource: boolean;
  onExportZizi(): void;
  onExportCsv(preset: CsvExportPreset): void;
  /** Opens the Export Zizi dialog on a source: "game:" + a per-game playlist's id, or a saved playlist's id. */
  openExport(sourceId: string): void;
}

const confirmStep = (question: string) => window.confirm(question);

export default function PlaylistsRoot(props: PlaylistsRootProps) {
  const { reviewState, workspaceSettings } = props;
  const composed = props.review.loaded();
  const controller = composed?.controller ?? null;
  const gameFolder = reviewState?.loadedGame.gameFolder ?? "";

  // The playlists act through the review: its code loads with them.
  useEffect(() => {
    void props.review.load();
  }, [props.review]);

  const [index] = useState(() =>
    createCrossGameClipIndex({
      loadGameOverlay: (path) => props.gameData.loadGameOverlay(path),
      scanZiziFolder: (path) => props.scanZiziFolder(path),
      readBreakdown: (path) => readBreakdownFile(path, shellFileRanges),
    }),
  );
  const favoriteGamePaths = useMemo(
    () => (gameFolder && !props.gamePaths.some((path) => samePath(path, gameFolder)) ? [...props.gamePaths, gameFolder] : props.gamePaths),
    [props.gamePaths, gameFolder],
  );
  const rowSets = controller && reviewState ? controller.rowSets() : null;
  const live = useMemo<LiveGame | null>(() => {
    if (!reviewState || !rowSets || gameFolder === "" || !reviewState.gameOverlay) return null;
    const { loadedGame } = reviewState;
    return {
      gamePath: gameFolder,
      overlay: reviewState.gameOverlay,
      rows: rowSets.rows,
      videoPaths: [...loadedGame.clips, ...loadedGame.sourceVideos].map((file) => file.path),
    };
  }, [reviewState?.gameOverlay, reviewState?.loadedGame, rowSets?.rows, gameFolder]);
  const indexSnapshot = useCrossGameClipIndex(
    index,
    { favoriteGamePaths, playlists: workspaceSettings?.globalPlaylists ?? noSaved, libraryGames: props.libraryGames, openGamePath: gameFolder },
    live,
  );

  const perGame = usePerGamePlaylists({
    review: controller,
    confirm: confirmStep,
    leavePlaylistModes: () => saved.leavePlaylistModes(),
    openLibraryGame: props.openLibraryGame,
    openExport: props.openExport,
    openExportSettings: props.openExportSettings,
  });
  const saved = useSavedPlaylists({
    review: controller,
    queue: composed?.queue ?? null,
    index,
    indexSnapshot,
    gameData: props.gameData,
    workspaceSettings,
    setWorkspaceSettings: props.setWorkspaceSettings,
    updateWorkspaceSettings: props.updateWorkspaceSettings,
    takeAutomaticSnapshot: props.takeAutomaticSnapshot,
    confirm: confirmStep,
    rememberRecentGame: props.rememberRecentGame,
    playlistMode: props.playlistMode,
    player: props.loadedPlayer(),
    openExport: props.openExport,
  });

  // The review's changes of the cross-game clip index reach it through the playlist modes.
  const { playlistMode } = props;
  useEffect(() => {
    playlistMode.setIndex(index);
    return () => playlistMode.setIndex(null);
  }, [playlistMode, index]);

  const activePlaylistId = reviewState?.activePlaylistId ?? "";
  const canSaveVisiblePlaylist = rowSets ? rowSets.shownRows.some(isPlayableRow) : false;
  const playlistsByGamePath = useMemo(
    () => playlistsWithLiveGame(props.playlistsByGamePath, gameFolder, reviewState?.gameOverlay ?? null),
    [props.playlistsByGamePath, gameFolder, reviewState?.gameOverlay],
  );
  const playlistView = usePlaylistPanelView(saved, indexSnapshot.items.length);
  // The player's counter below follows the cursor from here.
  const playerPlaylistValue = useMemo<PlayerPlaylist>(() => ({ playlistView }), [playlistView]);
  usePlaylistSidebar({ perGame, saved, favoriteCount: indexSnapshot.items.length, activePlaylistId, canSaveVisiblePlaylist, playlistsByGamePath }, props.onSidebarChange);

  const isGameOpen = gameFolder !== "";
  const dialogs = (
    <>
      {perGame.namePrompt ? (
        <NamePlaylistDialog
          value={perGame.namePrompt.value}
          onChange={perGame.changeName}
          onCancel={() => perGame.completeName(null)}
          onSave={(value) => perGame.completeName(value)}
        />
      ) : null}
      {saved.dialog ? (
        <GlobalPlaylistDialog
          request={saved.dialog}
          playlists={workspaceSettings?.globalPlaylists ?? noSaved}
          onCancel={saved.closeDialog}
          onSave={async (request) => {
            await saved.saveFromDialog(request);
            saved.closeDialog();
          }}
        />
      ) : null}
    </>
  );

  return (
    <PlayerPlaylistContext.Provider value={playerPlaylistValue}>
      {saved.globalPlaylistMessage ? (
        <p className="global-playlist-status" role="status">
          {saved.globalPlaylistMessage}
        </p>
      ) : null}
      {/* The player stays in one place above whatever the workspace shows, so that opening the
          first game, or going between the review and the cross-game views, keeps its element
          rather than making the whole player anew. */}
      {props.player}
      {saved.workspaceView !== "review" ? (
        <CrossGameViews saved={saved} favorites={indexSnapshot.items} isPlayerActive={isGameOpen} onRefresh={index.refresh} />
      ) : isGameOpen && controller ? (
        <ReviewView
          controller={controller}
          {...(props.onRowDoubleClick ? { onRowDoubleClick: props.onRowDoubleClick } : {})}
          playlistBar={
            (reviewState?.gameOverlay?.playlists.length ?? 0) > 0 || activePlaylistId ? (
              <GamePlaylistBar state={reviewState} rowSets={rowSets} operations={perGame} isVideoExportAvailable={props.isVideoExportAvailable} />
            ) : null
          }
          hasExportSource={props.hasExportSource}
          onExportZizi={props.onExportZizi}
          onExportCsv={props.onExportCsv}
          onSaveSelected={() => void perGame.saveSelected()}
          onSaveVisible={() => void perGame.saveVisible()}
          tableProps={{
            playlistActions: (row) => [
              { label: "Add to Playlist", run: () => saved.openDialog({ kind: "add", item: { gamePath: gameFolder, clipId: row.id } }) },
            ],
            requestedRowAction:
              saved.requestedRowAction && samePath(saved.requestedRowAction.gamePath, gameFolder) && saved.requestedRowAction.rowId === reviewState?.selectedRowId
                ? { rowId: saved.requestedRowAction.rowId, action: saved.requestedRowAction.action, onHandled: saved.clearRequestedRowAction }
                : null,
          }}
        />
      ) : (
        props.emptyWorkspace
      )}
      {dialogs}
    </PlayerPlaylistContext.Provider>
  );
}

const noSaved: readonly SavedPlaylist[] = [];

/** The player's counter while a list plays: the cursor's position among the list's available items; null otherwise. */
function usePlaylistPanelView(saved: SavedPlaylists, favoriteCount: number): PlaylistPanelView | null {
  const { playback } = saved;
  const playlistPosition = playback.index >= 0 ? playback.index + 1 : null;
  const playlistItemCount = playback.isActive ? (saved.workspaceView === "playlist" ? saved.savedPlaylistItems.filter((item) => !item.unavailable).length : favoriteCount) : 0;
  const hasCurrentItem = playback.cursor !== null;
  return useMemo<PlaylistPanelView | null>(
    () => (playback.isActive ? { position: playlistPosition, itemCount: playlistItemCount, hasCurrentItem } : null),
    [playback.isActive, playlistPosition, playlistItemCount, hasCurrentItem],
  );
}

interface SidebarSources {
  perGame: PerGamePlaylists;
  saved: SavedPlaylists;
  favoriteCount: number;
  activePlaylistId: string;
  canSaveVisiblePlaylist: boolean;
  playlistsByGamePath: ReadonlyMap<string, GamePlaylistSummary[]>;
}

/** Hands the library sidebar what it shows of the playlists, only when that changes; its actions call the latest operations. */
function usePlaylistSidebar(sources: SidebarSources, onSidebarChange: (sidebar: PlaylistSidebar) => void): void {
  const { perGame, saved, favoriteCount, activePlaylistId, canSaveVisiblePlaylist, playlistsByGamePath } = sources;
  const latest = useRef({ perGame, saved });
  latest.current = { perGame, saved };
  const actions = useMemo(
    () => ({
      onOpenFavorites: () => latest.current.saved.openFavorites(),
      onOpenGlobalPlaylist: (id: string) => latest.current.saved.openSavedPlaylist(id),
      onCreateGlobalPlaylist: () => latest.current.saved.openDialog({ kind: "create" }),
      onSelectLibraryGamePlaylist: (game: { path: string; rootPath?: string }, playlistId: string) =>
        void latest.current.perGame.selectGamePlaylist(game, playlistId),
      onShowFullGame: () => {
        latest.current.saved.leavePlaylistModes();
        latest.current.perGame.clearActivePlaylist();
      },
      onSaveVisiblePlaylist: () => void latest.current.perGame.saveVisible(),
      onDeleteActivePlaylist: () => void latest.current.perGame.deleteActive(),
    }),
    [],
  );
  const workspaceView = saved.workspaceView;
  const shownGlobalPlaylistId = workspaceView === "playlist" ? saved.activeGlobalPlaylistId : "";
  const isNamePlaylistOpen = perGame.namePrompt !== null;
  const isSavedPlaylistOpen = saved.dialog !== null;
  const sidebar = useMemo<PlaylistSidebar>(
    () => ({
      workspaceView,
      favoriteCount,
      isFavoritesActive: workspaceView === "favorites",
      activeGlobalPlaylistId: shownGlobalPlaylistId,
      activePlaylistId,
      canSaveVisiblePlaylist,
      playlistsByGamePath,
      isNamePlaylistOpen,
      isSavedPlaylistOpen,
      ...actions,
    }),
    [workspaceView, favoriteCount, shownGlobalPlaylistId, activePlaylistId, canSaveVisiblePlaylist, playlistsByGamePath, isNamePlaylistOpen, isSavedPlaylistOpen, actions],
  );
  // Before the frame is drawn: a star shows in the table and in the sidebar's count in one frame.
  useLayoutEffect(() => onSidebarChange(sidebar), [onSidebarChange, sidebar]);
}
