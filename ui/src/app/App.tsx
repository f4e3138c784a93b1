// The root component: owns the page's state, runs the start-up jobs and lays out the page.
import { lazy, Suspense, useState } from "react";
import { useAppearancePreference } from "../appearance/useAppearancePreference";
import { useVideoExportStatus } from "../ffmpeg-setup/useVideoExportStatus";
import { unavailableLibraryFoldersText } from "../library/libraryOperations";
import type { PlaylistSidebar } from "../playlists/PlaylistsRoot";
import { afterPageFirstPaint } from "../primitives/afterFirstPaint";
import type { StatusMessage } from "../records/statusMessage";
import { useAppReview } from "./appReview";
import { AppSidebar } from "./AppSidebar";
import { EmptyWorkspace } from "./EmptyWorkspace";
import { isBlockingDialogOpen, isUpdateNoticeHidden } from "./keyboard";
import { lazyExportZiziDialog } from "./lazyViews";
import { composeAppServices, defaultSportProfileId, sportProfileChoices, type AppServices } from "./services";
import { useAddGamesFlows } from "./useAddGamesFlows";
import { useSettingsDialogEffects, useSettingsFollowFfmpegPath, useStartupJobs, useWorkspaceReady } from "./useAppLifecycle";
import { usePlaybackArea } from "./usePlaybackArea";
import { useWorkspaceSettings } from "./useWorkspaceSettings";
import { WorkspaceMain } from "./WorkspaceMain";
import {
  blockingDialogsOf,
  useAppGuidedTour,
  useAppLibrary,
  useExportZiziSource,
  useGameActions,
  useLibrarySidebarActions,
  useLibraryTeamContexts,
} from "./workspaceHooks";

export type ViewMode = "review" | "playlist" | "favorites";

// The slots of the dialogs over the workspace load once the first frame is drawn: the first frame
// shows none of them, and each dialog's own code loads on its first opening anyway.
const AppDialogs = lazy(() =>
  afterPageFirstPaint()
    .then(() => import("./AppDialogs"))
    .then((module) => ({ default: module.AppDialogs })),
);

export interface AppProps {
  /** The application's stores; composed over the shell's ports when not given. */
  services?: AppServices;
}

export function App({ services: givenServices }: AppProps = {}) {
  const [services] = useState(() => givenServices ?? composeAppServices());
  const [ExportZiziDialog] = useState(() => lazyExportZiziDialog(services));
  const { videoExportStatusStore, review, guidedTour } = services;
  const { appearancePreference, saveAppearance } = useAppearancePreference();
  const videoExportStatus = useVideoExportStatus(videoExportStatusStore);

  const settings = useWorkspaceSettings(services.workspaceSettings, {
    appearancePreference,
    saveAppearance,
    isVideoExportChecking: videoExportStatus.status === "checking",
  });
  const { workspaceSettings, setWorkspaceSettings, openWorkspaceSettings } = settings;
  // The outcome of the last data backup, shown in Workspace Settings' Export category.
  const [backupMessage, setBackupMessage] = useState<StatusMessage | null>(null);

  // The open game as the root reads it (not loaded until the review's code has; no game is open
  // before). The review's views subscribe to the rest themselves, so an edit does not render the root.
  const appReview = useAppReview(review);
  const reviewController = appReview.isLoaded ? (review.loaded()?.controller ?? null) : null;
  const { gameFolder } = appReview;

  const appLibrary = useAppLibrary(services, gameFolder);
  const { library, playlistsByGamePath, gameMetadataByPath } = appLibrary;
  const { libraryState, isScanning } = library;

  const films = useAddGamesFlows(services, {
    onSettingsChanged: (saved) => setWorkspaceSettings((current) => (current ? saved : current)),
    onGameSaved: appLibrary.replaceSummary,
  });

  // What the sidebar shows of the playlists, handed up once their code has loaded.
  const [playlistSidebar, setPlaylistSidebar] = useState<PlaylistSidebar | null>(null);
  const viewMode: ViewMode = playlistSidebar?.workspaceView ?? "review";
  const isGameOpen = gameFolder !== "";
  const exportZizi = useExportZiziSource(review, reviewController, workspaceSettings);

  const tour = useAppGuidedTour(services, settings.closeWorkspaceSettings);
  const { isTutorialOpen } = tour;
  const blockingDialogs = blockingDialogsOf({
    isSettingsOpen: settings.isSettingsOpen,
    exportZiziSourceId: exportZizi.exportZiziSourceId,
    isAddGamesReviewOpen: films.addGamesReview.isOpen,
    isCreateGameFolderOpen: library.createDialog.isOpen,
    isEditingZiziDetails: films.ziziDetailsState.film !== null,
    playlistSidebar,
  });
  const hasBlockingDialogOpen = isBlockingDialogOpen(blockingDialogs);

  const playback = usePlaybackArea(services.player, { review, isGameOpen, isTutorialOpen, hasBlockingDialogOpen });
  const { selectLibraryGame, closeGameAndForget, exportCsv } = useGameActions(review, reviewController, gameFolder, playlistSidebar);

  useSettingsFollowFfmpegPath(services, setWorkspaceSettings);
  useStartupJobs({ startLibrary: library.startLibrary, acceptStartupSettings: settings.acceptStartupSettings, services });
  useSettingsDialogEffects(settings, videoExportStatusStore);

  const isAppShellReady = workspaceSettings !== null && !isScanning;
  const updatesShown = useWorkspaceReady({
    guidedTour,
    isAppShellReady,
    isTutorialOpen,
    hasBlockingDialogOpen,
    openTutorial: tour.openTutorial,
    tutorialAutoOpenAttempted: tour.tutorialAutoOpenAttempted,
  });

  const libraryRoots = libraryState.libraryRoots;
  const unavailableCount = library.unavailableRoots.length;
  const unavailableLibraryText =
    unavailableCount > 0 ? unavailableLibraryFoldersText(unavailableCount, libraryRoots.length) : undefined;
  const libraryTeamContexts = useLibraryTeamContexts(workspaceSettings);
  const isWorkspaceIdle = !isGameOpen && viewMode === "review" && !isTutorialOpen;

  const sidebar = useLibrarySidebarActions({
    review,
    reviewController,
    playlistSidebar,
    selectLibraryGame,
    setExpandedGamePaths: appLibrary.setExpandedGamePaths,
    films,
    openWorkspaceSettings,
  });

  const emptyWorkspace = (
    <EmptyWorkspace
      sportProfiles={sportProfileChoices}
      sportProfileId={defaultSportProfileId}
      hasLibraryRoots={libraryRoots.length > 0}
      onAddGames={() => void films.addGames.startAddGames()}
      unavailableLibraryText={unavailableLibraryText}
      columnVisibility={appReview.columnVisibility}
      quickFilters={appReview.quickFilters}
      onOpenHelp={() => void openWorkspaceSettings("help")}
    />
  );

  return (
    <div className={libraryState.sidebarCollapsed ? "app-shell sidebar-collapsed" : "app-shell"}>
      <AppSidebar
        library={services.library}
        isReviewView={viewMode === "review"}
        playlistSidebar={playlistSidebar}
        workspaceSettings={workspaceSettings}
        playlistsByGamePath={playlistsByGamePath}
        gameMetadataByPath={gameMetadataByPath}
        libraryTeamContexts={libraryTeamContexts}
        expandedGamePaths={appLibrary.expandedGamePaths}
        sidebar={sidebar}
      />
      <WorkspaceMain
        services={services}
        gameFolder={gameFolder}
        workspaceError={appReview.errorMessage}
        seasonLabel={appReview.seasonLabel}
        className={isWorkspaceIdle ? "workspace-main workspace-idle" : "workspace-main"}
        style={playback.pane.workspaceStyle}
        updatesShown={updatesShown}
        isAppShellReady={isAppShellReady}
        isUpdateNoticeHidden={isUpdateNoticeHidden(blockingDialogs, isTutorialOpen)}
        settings={settings}
        workspaceSettings={workspaceSettings}
        library={library}
        appLibrary={appLibrary}
        isVideoExportAvailable={videoExportStatus.status === "available"}
        playback={playback}
        emptyWorkspace={emptyWorkspace}
        closeGameAndForget={closeGameAndForget}
        setPlaylistSidebar={setPlaylistSidebar}
        hasExportSource={reviewController !== null && isGameOpen && appReview.hasOverlay}
        exportCsv={exportCsv}
        openExport={exportZizi.setExportZiziSourceId}
      />
      <Suspense fallback={null}>
        <AppDialogs
          library={library}
          films={films}
          gameMetadataByPath={gameMetadataByPath}
          workspaceSettings={workspaceSettings}
          ExportZiziDialog={ExportZiziDialog}
          exportZizi={exportZizi}
          videoExportStatus={videoExportStatus}
          exportCsv={exportCsv}
          services={services}
          settings={settings}
          appearancePreference={appearancePreference}
          backupMessage={backupMessage}
          setBackupMessage={setBackupMessage}
          tour={tour}
          blockingDialogs={blockingDialogs}
        />
      </Suspense>
    </div>
  );
}
