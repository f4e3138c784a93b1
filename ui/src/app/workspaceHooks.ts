// The root component's state about the library, the open game, the guided tour and the sidebar,
// each part a hook the root component calls in turn.
import { useCallback, useMemo, useRef, useState } from "react";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import type { RecentGame } from "../library/libraryState";
import type { LibraryTeam } from "../library/treeDetection";
import type { LibraryGame } from "../library/scan";
import { recentAndLibraryGamePaths, togglePath } from "../library/sidebarModel";
import { useLibraryController } from "../library/useLibraryController";
import type { PlaylistSidebar } from "../playlists/PlaylistsRoot";
import { samePath } from "../primitives/paths";
import { useStableCallbacks } from "../primitives/useStableCallbacks";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { BlockingDialogs } from "./keyboard";
import { useExportReviewData, useOpenGameSidebarData } from "./appReview";
import type { ReviewController } from "./reviewServices";
import type { AppServices } from "./services";
import { useSidebarReview } from "./sidebarReview";
import { useGuidedTourState } from "./useGuidedTourState";
import { useSidebarSummaries } from "./useSidebarSummaries";
import type { useAddGamesFlows } from "./useAddGamesFlows";
import type { WorkspaceSettingsControls } from "./useWorkspaceSettings";

/** The library, the sidebar's expanded games and the summaries of the games the sidebar lists. */
export function useAppLibrary(services: AppServices, gameFolder: string) {
  const library = useLibraryController(services.library, gameFolder);
  const { libraryState } = library;
  const [expandedGamePaths, setExpandedGamePaths] = useState<string[]>([]);
  const sidebarGamePaths = useMemo(
    () => recentAndLibraryGamePaths(libraryState.recentGames, library.games),
    [libraryState.recentGames, library.games],
  );
  const summaries = useSidebarSummaries(sidebarGamePaths, services.gameData.loadGameOverlay, useOpenGameSidebarData(services.review));
  return { library, expandedGamePaths, setExpandedGamePaths, sidebarGamePaths, ...summaries };
}

/**
 * The Export Zizi dialog, open on a source: "current" (the open film), "game:" + a per-game
 * playlist's id, or a saved playlist's id; and the choices it offers.
 */
export function useExportZiziSource(
  review: AppServices["review"],
  reviewController: ReviewController | null,
  workspaceSettings: WorkspaceSettings | null,
) {
  const [exportZiziSourceId, setExportZiziSourceId] = useState<string | null>(null);
  const isOpen = exportZiziSourceId !== null;
  // Read only while the dialog is open: the choices follow the open game and its saved data.
  const { loadedGame, gameOverlay } = useExportReviewData(review, isOpen);
  const exportChoices = useMemo(
    () => (isOpen ? (reviewController?.exportChoices(workspaceSettings) ?? null) : null),
    [isOpen, reviewController, loadedGame, gameOverlay, workspaceSettings],
  );
  return { exportZiziSourceId, setExportZiziSourceId, exportChoices, exportSource: exportChoices?.source ?? null };
}

/** The guided tour's state, and whether it has opened by itself in this run. */
export function useAppGuidedTour(services: AppServices, closeWorkspaceSettings: () => void) {
  const tourState = useGuidedTourState({
    tour: services.guidedTour,
    stopHeldKeyPlayback: services.stopHeldKeyPlayback,
    closeWorkspaceSettings,
  });
  const tutorialAutoOpenAttempted = useRef(false);
  return { ...tourState, tutorialAutoOpenAttempted };
}

export interface OpenDialogs {
  isSettingsOpen: boolean;
  exportZiziSourceId: string | null;
  isAddGamesReviewOpen: boolean;
  isCreateGameFolderOpen: boolean;
  isEditingZiziDetails: boolean;
  playlistSidebar: PlaylistSidebar | null;
}

/** Which of the dialogs that block the workspace are open. */
export function blockingDialogsOf(open: OpenDialogs): BlockingDialogs {
  return {
    workspaceSettings: open.isSettingsOpen,
    exportZizi: open.exportZiziSourceId !== null,
    addGamesReview: open.isAddGamesReviewOpen,
    createGameFolder: open.isCreateGameFolderOpen,
    editZiziDetails: open.isEditingZiziDetails,
    namePlaylist: open.playlistSidebar?.isNamePlaylistOpen ?? false,
    savedPlaylist: open.playlistSidebar?.isSavedPlaylistOpen ?? false,
  };
}

/** Opening a library game, closing the open one and its CSV export. */
export function useGameActions(
  review: AppServices["review"],
  reviewController: ReviewController | null,
  gameFolder: string,
  playlistSidebar: PlaylistSidebar | null,
) {
  /** Leaves the playlist views and opens a library or recent game, remembering it; the open game returns to its full game. */
  const selectLibraryGame = useCallback(
    async (game: { path: string; rootPath?: string }) => {
      if (samePath(game.path, gameFolder)) return playlistSidebar?.onShowFullGame();
      await review.openGame(game.path, { rememberRecentGame: true, rootPath: game.rootPath });
    },
    [review, gameFolder, playlistSidebar],
  );

  /** Closes the game and forgets it as the last opened one. */
  const closeGameAndForget = useCallback(() => review.closeGame(), [review]);

  /** The CSV export of the open game in the flavour asked for. */
  const exportCsv = useCallback((preset: CsvExportPreset) => void reviewController?.exportCsv(preset), [reviewController]);

  return { selectLibraryGame, closeGameAndForget, exportCsv };
}

/** The teams of the workspace as the library sidebar groups games by them. */
export function useLibraryTeamContexts(workspaceSettings: WorkspaceSettings | null) {
  return useMemo<LibraryTeam[]>(() => {
    if (!workspaceSettings) return [];
    return workspaceSettings.teams.map((team) => {
      const organization = workspaceSettings.organizations.find(
        (entry) => entry.localOrganizationId === team.localOrganizationId,
      );
      return {
        localTeamId: team.localTeamId,
        displayName: team.displayName,
        organizationName: organization?.displayName,
        aliases: team.aliases,
        archived: team.archived,
        currentSeasonLabel: team.currentSeasonLabel,
        workspaceTeam: team,
        workspaceOrganization: organization,
      };
    });
  }, [workspaceSettings]);
}

export interface SidebarActionsContext {
  review: AppServices["review"];
  reviewController: ReviewController | null;
  playlistSidebar: PlaylistSidebar | null;
  selectLibraryGame: (game: { path: string; rootPath?: string }) => Promise<void>;
  setExpandedGamePaths: (update: (paths: string[]) => string[]) => void;
  films: ReturnType<typeof useAddGamesFlows>;
  openWorkspaceSettings: WorkspaceSettingsControls["openWorkspaceSettings"];
}

/**
 * The slice of the review the library sidebar shows, and its callbacks, the same on every render,
 * so a review change it does not show leaves it alone.
 */
export function useLibrarySidebarActions(context: SidebarActionsContext) {
  const { review, reviewController, playlistSidebar, selectLibraryGame, setExpandedGamePaths, films } = context;
  const sidebarReview = useSidebarReview(review);
  const sidebarActions = useStableCallbacks({
    onSelectLibraryGame: (game: LibraryGame) => void selectLibraryGame(game),
    onSelectRecentGame: (game: RecentGame) => void selectLibraryGame(game),
    onSelectLibraryGamePlaylist: (game: LibraryGame, playlistId: string) =>
      playlistSidebar ? playlistSidebar.onSelectLibraryGamePlaylist(game, playlistId) : void selectLibraryGame(game),
    onSelectBreakdownFile: () => void reviewController?.selectBreakdownFile(),
    onSelectDetectedBreakdown: (path: string) => void reviewController?.chooseDetectedBreakdown(path),
    onToggleGame: (path: string) => setExpandedGamePaths((paths) => togglePath(paths, path)),
    onAddGameOrLibrary: () => void films.addGames.startAddGames(),
    onEditLibraryGameDetails: (game: LibraryGame) => films.ziziDetails.openZiziDetails(game),
    onOpenWorkspaceSettings: () => void context.openWorkspaceSettings("general"),
  });
  return { sidebarReview, sidebarActions };
}
