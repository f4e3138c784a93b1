// The root component: owns the page's state, runs the start-up jobs and lays out the page.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useAppearancePreference } from "../appearance/useAppearancePreference";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import { useVideoExportStatus } from "../ffmpeg-setup/useVideoExportStatus";
import type { ExportZiziDialogProps } from "../video-export/ExportZiziDialog";
import type { WorkspaceSettingsDialogProps } from "../settings/WorkspaceSettingsDialog";
import type { GuidedTourProps } from "../tour/GuidedTour";
import { ZiziLibrarySidebar } from "../library/LibrarySidebar";
import type { RecentGame } from "../library/libraryState";
import type { LibraryGame } from "../library/scan";
import { unavailableLibraryFoldersText } from "../library/libraryOperations";
import type { LibraryTeam } from "../library/libraryTree";
import { pathBaseName, samePath } from "../primitives/paths";
import { recentAndLibraryGamePaths, togglePath } from "../library/sidebarModel";
import { useLibraryController } from "../library/useLibraryController";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { errorMessageText } from "../primitives/errors";
import { useStableCallbacks } from "../primitives/useStableCallbacks";
import { DataFolderWarning } from "./DataFolderWarning";
import { EmptyWorkspace } from "./EmptyWorkspace";
import { isBlockingDialogOpen, isKeyKeptFromPlayer, isUpdateNoticeHidden, type BlockingDialogs } from "./keyboard";
import { useReviewPaneSize } from "../player/useReviewPaneSize";
import type { SavedPlaylist } from "../records/savedPlaylist";
import type { StatusMessage } from "../records/statusMessage";
import { chooseSettingsDirectory } from "./chooseSettingsDirectory";
import { composeAppServices, defaultSportProfileId, sportProfiles, videoExportStatusLabel, type AppServices } from "./services";
import { useGuidedTourState } from "./useGuidedTourState";
import { useSidebarSummaries } from "./useSidebarSummaries";
import { useSidebarReview } from "./sidebarReview";
import { useWorkspaceSettings } from "./useWorkspaceSettings";
import { useAddGamesFlows } from "./useAddGamesFlows";
import { WorkspaceHeader } from "./WorkspaceHeader";
import { WorkspaceErrorBoundary } from "./WorkspaceErrorBoundary";
import { afterFirstPaint } from "./afterFirstPaint";
import { addGamesReviewStepIndex } from "../tour/tourSteps";
import type { PlaylistSidebar } from "../playlists/PlaylistsRoot";

// Dialogs load on first opening, so the first paint carries only what it shows.
const loadCreateGameFolderDialog = () => import("../library/CreateGameFolderDialog");
const CreateGameFolderDialog = lazy(() =>
  loadCreateGameFolderDialog().then((module) => ({ default: module.CreateGameFolderDialog })),
);
const EditZiziDetailsDialog = lazy(() => import("./FilmDialogs").then((module) => ({ default: module.EditZiziDetails })));
const AddGamesReviewDialog = lazy(() => import("./FilmDialogs").then((module) => ({ default: module.AddGamesReview })));
/** The Export Zizi dialog with the export services the application composed, both loaded on first opening. */
function lazyExportZiziDialog(services: AppServices) {
  return lazy(async () => {
    const [module, exportServices] = await Promise.all([import("../video-export/ExportZiziDialog"), services.loadExportServices()]);
    const Dialog = (props: Omit<ExportZiziDialogProps, "services">) => <module.ExportZiziDialog services={exportServices} {...props} />;
    return { default: Dialog };
  });
}
// The player's view comes with the player's code, which loads with the review's.
const PlaybackArea = lazy(() => import("../player/PlaybackArea").then((module) => ({ default: module.PlaybackArea })));
// Workspace Settings comes with its Help and About contents and its updates section.
const loadWorkspaceSettingsDialog = () =>
  Promise.all([
    import("../settings/WorkspaceSettingsDialog"),
    import("../updates/UpdatesSection"),
    import("../help/HelpContent"),
    import("../help/AboutSection"),
  ]);
type SettingsDialogProps = Omit<WorkspaceSettingsDialogProps, "renderUpdatesSection" | "helpContent" | "aboutSection">;
const WorkspaceSettingsDialog = lazy(async () => {
  const [dialog, updates, help, about] = await loadWorkspaceSettingsDialog();
  const renderUpdatesSection = (installBlocked: boolean) => <updates.UpdatesSection installBlocked={installBlocked} />;
  const Dialog = (props: SettingsDialogProps) => (
    <dialog.WorkspaceSettingsDialog
      {...props}
      renderUpdatesSection={renderUpdatesSection}
      helpContent={<help.HelpContent />}
      aboutSection={<about.AboutSection />}
    />
  );
  return { default: Dialog };
});
// The review view comes with the playlists (clip index, per-game and saved playlists, Favorites),
// whose code loads after the first paint.
const loadPlaylistsRoot = () => import("../playlists/PlaylistsRoot");
const PlaylistsRoot = lazy(loadPlaylistsRoot);
// The update notice and the automatic checks load once the workspace is first ready.
const AppUpdates = lazy(() => import("./AppUpdates").then((module) => ({ default: module.AppUpdates })));
// The guided tour and its Add Game(s) preview load together when the tour opens.
const GuidedTour = lazy(async () => {
  const [tour, preview] = await Promise.all([import("../tour/GuidedTour"), import("../tour/AddGamesReviewPreview")]);
  const Tour = ({ showAddGamesPreview, ...props }: GuidedTourProps & { showAddGamesPreview: boolean }) => (
    <>
      {showAddGamesPreview ? <preview.AddGamesReviewPreview /> : null}
      <tour.GuidedTour {...props} />
    </>
  );
  return { default: Tour };
});

export type ViewMode = "review" | "playlist" | "favorites";

/** The sidebar's saved playlists before the settings are loaded: the same empty list every time. */
const noGlobalPlaylists: SavedPlaylist[] = [];

export interface AppProps {
  /** The application's stores; composed over the shell's ports when not given. */
  services?: AppServices;
}

export function App({ services: givenServices }: AppProps = {}) {
  const [services] = useState(() => givenServices ?? composeAppServices());
  const [ExportZiziDialog] = useState(() => lazyExportZiziDialog(services));
  const { videoExportStatusStore, review, guidedTour, stopHeldKeyPlayback } = services;
  const { appearancePreference, saveAppearance } = useAppearancePreference();
  const videoExportStatus = useVideoExportStatus(videoExportStatusStore);

  const settings = useWorkspaceSettings(services.workspaceSettings, {
    appearancePreference,
    saveAppearance,
    isVideoExportChecking: videoExportStatus.status === "checking",
  });
  const {
    workspaceSettings,
    setWorkspaceSettings,
    isSettingsOpen,
    isSettingsSaving,
    settingsCategory,
    settingsMessage,
    openWorkspaceSettings,
    closeWorkspaceSettings,
    saveWorkspaceSettings,
    acceptStartupSettings,
  } = settings;
  // The outcome of the last data backup, shown in Workspace Settings' Export category.
  const [backupMessage, setBackupMessage] = useState<StatusMessage | null>(null);

  // ---- Open game and review -------------------------------------------------
  // Null until the review's code has loaded; no game is open before.
  const reviewState = useSyncExternalStore(review.subscribe, review.getState);
  const reviewController = review.loaded()?.controller ?? null;
  const loadedGame = reviewState?.loadedGame;
  const gameFolder = loadedGame?.gameFolder ?? "";

  // ---- Library --------------------------------------------------------------
  const library = useLibraryController(services.library, gameFolder);
  const { libraryState, isScanning } = library;
  const [expandedGamePaths, setExpandedGamePaths] = useState<string[]>([]);
  const sidebarGamePaths = useMemo(
    () => recentAndLibraryGamePaths(libraryState.recentGames, library.games),
    [libraryState.recentGames, library.games],
  );
  const { playlistsByGamePath, gameMetadataByPath, replaceSummary } = useSidebarSummaries(
    sidebarGamePaths,
    services.gameData.loadGameOverlay,
    { folder: gameFolder, overlay: reviewState?.gameOverlay ?? null },
  );

  // ---- Adding games and film details -----------------------------------------------
  const films = useAddGamesFlows(services, {
    onSettingsChanged: (saved) => setWorkspaceSettings((current) => (current ? saved : current)),
    onGameSaved: replaceSummary,
  });
  const { addGamesReview, ziziDetailsState } = films;

  const workspaceError = reviewState?.errorMessage ?? "";
  // What the sidebar shows of the playlists, handed up once their code has loaded.
  const [playlistSidebar, setPlaylistSidebar] = useState<PlaylistSidebar | null>(null);
  const viewMode: ViewMode = playlistSidebar?.workspaceView ?? "review";
  const isGameOpen = gameFolder !== "";
  // The Export Zizi dialog, open on a source: "current" (the open film), "game:" + a per-game
  // playlist's id, or a saved playlist's id.
  const [exportZiziSourceId, setExportZiziSourceId] = useState<string | null>(null);
  const exportChoices = useMemo(
    () => reviewController?.exportChoices(workspaceSettings) ?? null,
    // The choices follow the open game and its saved data.
    [reviewController, reviewState?.loadedGame, reviewState?.gameOverlay, workspaceSettings],
  );
  const exportSource = exportChoices?.source ?? null;

  // ---- Guided tour ------------------------------------------------------------
  const {
    isTutorialOpen,
    tutorialStep,
    openTutorial,
    closeTutorial,
    showPreviousTutorialStep,
    showNextTutorialStep,
  } = useGuidedTourState({
    tour: guidedTour,
    stopHeldKeyPlayback,
    closeWorkspaceSettings,
  });
  const tutorialAutoOpenAttempted = useRef(false);

  const blockingDialogs: BlockingDialogs = {
    workspaceSettings: isSettingsOpen,
    exportZizi: exportZiziSourceId !== null,
    addGamesReview: addGamesReview.isOpen,
    createGameFolder: library.createDialog.isOpen,
    editZiziDetails: ziziDetailsState.film !== null,
    namePlaylist: playlistSidebar?.isNamePlaylistOpen ?? false,
    savedPlaylist: playlistSidebar?.isSavedPlaylistOpen ?? false,
  };
  const hasBlockingDialogOpen = isBlockingDialogOpen(blockingDialogs);

  // ---- Player -------------------------------------------------------------------
  // Null until the player's code has loaded (with the review's); the player's own changes (a
  // time update) render its view, not this component.
  const player = useSyncExternalStore(services.player.subscribe, services.player.loaded);
  const playerFrameRef = useRef<HTMLDivElement | null>(null);
  const pane = useReviewPaneSize(playerFrameRef);
  const isPlaybackKeyBlocked = useCallback(
    (event: KeyboardEvent) => isKeyKeptFromPlayer(event, { isTutorialOpen, isBlockingDialogOpen: hasBlockingDialogOpen }),
    [isTutorialOpen, hasBlockingDialogOpen],
  );
  const playbackArea = player ? (
    <Suspense fallback={null}>
      <PlaybackArea
        player={player}
        reviewState={reviewState}
        playerFrameRef={playerFrameRef}
        isKeyBlocked={isPlaybackKeyBlocked}
        {...(isGameOpen ? { pane } : {})}
      />
    </Suspense>
  ) : null;

  // ---- Handlers -----------------------------------------------------------------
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

  // A chosen FFmpeg is saved through the settings write chain; the loaded settings follow it.
  useEffect(
    () => services.subscribeFfmpegPathSaved((saved) => setWorkspaceSettings((current) => (current ? saved : current))),
    [services, setWorkspaceSettings],
  );

  // ---- Start-up: once, after the first render ------------------------------------
  const startupState = useRef({ startLibrary: library.startLibrary, acceptStartupSettings, services });
  useEffect(() => {
    const { startLibrary, acceptStartupSettings: accept, services: startup } = startupState.current;
    const { takeAutomaticSnapshot, videoExportStatusStore: exportStatus, settingsFile, seasons } = startup;
    let mounted = true;
    // The jobs start once the first frame is on screen, in this order.
    const cancel = afterFirstPaint(() => {
      void takeAutomaticSnapshot("startup");
      void exportStatus.check();
      void startLibrary();
      settingsFile
        .loadWorkspaceSettings()
        .then((loaded) => {
          if (!mounted) return;
          accept(loaded);
          return seasons.reconcileAllGameSeasons();
        })
        .catch((error: unknown) => {
          console.warn("Historical season reconciliation deferred", errorMessageText(error));
        });
      // Fetched ahead so that the dialogs open at once when asked for.
      void loadCreateGameFolderDialog();
      void loadWorkspaceSettingsDialog();
      void loadPlaylistsRoot();
      // The first game open must not wait for the review's code or the media stack.
      void import("./reviewComposition");
      void import("../player/PlaybackArea");
      void import("./mediaWarmUp").then(({ warmUpMediaPipeline }) => warmUpMediaPipeline());
    });
    return () => {
      mounted = false;
      cancel();
    };
  }, []);

  // Each opening of Workspace Settings checks FFmpeg again.
  useEffect(() => {
    if (isSettingsOpen) void videoExportStatusStore.check();
  }, [isSettingsOpen, videoExportStatusStore]);

  // Escape closes Workspace Settings, except while a save runs.
  useEffect(() => {
    if (!isSettingsOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !isSettingsSaving) closeWorkspaceSettings();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [isSettingsOpen, isSettingsSaving, closeWorkspaceSettings]);

  // The guided tour opens by itself at most once per run, once the workspace is ready.
  const isAppShellReady = workspaceSettings !== null && !isScanning;
  // Automatic update checks run while the settings are loaded and no scan runs; the due time carries over pauses.
  const [updatesShown, setUpdatesShown] = useState(false);
  if (isAppShellReady && !updatesShown) setUpdatesShown(true);
  useEffect(() => {
    const hasHandledFirstRunTutorial = guidedTour.hasHandledTutorial();
    if (hasHandledFirstRunTutorial && isAppShellReady) tutorialAutoOpenAttempted.current = true;
    const shouldOpen = guidedTour.shouldAutoOpenTutorial({
      isAppShellReady,
      hasAttemptedAutoOpen: tutorialAutoOpenAttempted.current,
      hasHandledFirstRunTutorial,
      isTutorialOpen,
      hasBlockingDialogOpen,
    });
    if (shouldOpen) {
      tutorialAutoOpenAttempted.current = true;
      openTutorial();
    }
  }, [guidedTour, isAppShellReady, isTutorialOpen, hasBlockingDialogOpen, openTutorial]);

  // ---- Derived values ------------------------------------------------------------
  const libraryRoots = libraryState.libraryRoots;
  const unavailableCount = library.unavailableRoots.length;
  const unavailableLibraryText =
    unavailableCount > 0 ? unavailableLibraryFoldersText(unavailableCount, libraryRoots.length) : undefined;
  const libraryTeamContexts = useMemo<LibraryTeam[]>(() => {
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
  const isWorkspaceIdle = !isGameOpen && viewMode === "review" && !isTutorialOpen;
  const gameBaseName = isGameOpen ? pathBaseName(gameFolder) : "";
  const headerTitle = isGameOpen ? gameBaseName : "Zizi Review";

  // ---- Library sidebar -------------------------------------------------------------
  // The sidebar gets only the slice of the review it shows and the same callbacks on every
  // render, so a review change it does not show leaves it alone.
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
    onOpenWorkspaceSettings: () => void openWorkspaceSettings("general"),
  });

  const emptyWorkspace = (
    <EmptyWorkspace
      sportProfiles={sportProfiles}
      sportProfileId={defaultSportProfileId}
      hasLibraryRoots={libraryRoots.length > 0}
      onAddGames={() => void films.addGames.startAddGames()}
      unavailableLibraryText={unavailableLibraryText}
      columnVisibility={reviewState?.columnVisibility}
      quickFilters={reviewState?.quickFilters}
      player={playbackArea}
      onOpenHelp={() => void openWorkspaceSettings("help")}
    />
  );

  return (
    <div className={libraryState.sidebarCollapsed ? "app-shell sidebar-collapsed" : "app-shell"}>
      <ZiziLibrarySidebar
        library={services.library}
        currentGamePath={viewMode === "review" ? sidebarReview.gameFolder : ""}
        loadedGamePath={sidebarReview.gameFolder}
        favoriteCount={playlistSidebar?.favoriteCount ?? 0}
        isFavoritesActive={playlistSidebar?.isFavoritesActive ?? false}
        globalPlaylists={workspaceSettings?.globalPlaylists ?? noGlobalPlaylists}
        activeGlobalPlaylistId={playlistSidebar?.activeGlobalPlaylistId ?? ""}
        playlistsByGamePath={playlistSidebar?.playlistsByGamePath ?? playlistsByGamePath}
        gameMetadataByPath={gameMetadataByPath}
        activeTeamId={workspaceSettings?.activeTeamId}
        libraryTeamContexts={libraryTeamContexts}
        activePlaylistId={playlistSidebar?.activePlaylistId ?? ""}
        expandedGamePaths={expandedGamePaths}
        canSaveVisiblePlaylist={playlistSidebar?.canSaveVisiblePlaylist ?? false}
        breakdownFiles={sidebarReview.breakdownFiles}
        selectedBreakdownFile={sidebarReview.selectedBreakdownFile}
        breakdownReadWarning={sidebarReview.breakdownReadWarning}
        isZiziPackage={sidebarReview.isZiziPackage}
        {...sidebarActions}
        onOpenFavorites={playlistSidebar?.onOpenFavorites}
        onOpenGlobalPlaylist={playlistSidebar?.onOpenGlobalPlaylist}
        onCreateGlobalPlaylist={workspaceSettings ? playlistSidebar?.onCreateGlobalPlaylist : undefined}
        onSaveVisiblePlaylist={playlistSidebar?.onSaveVisiblePlaylist}
        onDeleteActivePlaylist={playlistSidebar?.onDeleteActivePlaylist}
      />
      <main className={isWorkspaceIdle ? "workspace-main workspace-idle" : "workspace-main"} style={pane.workspaceStyle}>
        {updatesShown ? (
          <Suspense fallback={null}>
            <AppUpdates
              checksEnabled={isAppShellReady}
              hidden={isUpdateNoticeHidden(blockingDialogs, isTutorialOpen)}
              onUpdateNow={() => void settings.openWorkspaceSettings("help")}
            />
          </Suspense>
        ) : null}
        <DataFolderWarning />
        <WorkspaceHeader
          title={headerTitle}
          titleTooltip={isGameOpen ? gameBaseName : undefined}
          seasonLabel={reviewState?.gameOverlay?.gameMetadata?.seasonLabel}
          onCloseGame={isGameOpen ? closeGameAndForget : undefined}
        />
        {workspaceError ? (
          <FeedbackNotice className="error" tone="error" role="alert">
            {workspaceError}
          </FeedbackNotice>
        ) : null}
        <WorkspaceErrorBoundary resetKey={gameFolder}>
        <Suspense fallback={isGameOpen ? null : emptyWorkspace}>
          <PlaylistsRoot
            playlistMode={services.playlistMode}
            review={review}
            loadedPlayer={services.player.loaded}
            reviewState={reviewState}
            gameData={services.gameData}
            scanZiziFolder={(folder) => services.libraryScan.scanZiziFolder(folder)}
            updateWorkspaceSettings={services.settingsFile.updateWorkspaceSettings}
            takeAutomaticSnapshot={services.takeAutomaticSnapshot}
            workspaceSettings={workspaceSettings}
            setWorkspaceSettings={setWorkspaceSettings}
            gamePaths={sidebarGamePaths}
            libraryGames={library.games}
            playlistsByGamePath={playlistsByGamePath}
            isVideoExportAvailable={videoExportStatus.status === "available"}
            openLibraryGame={(game) => review.openGame(game.path, { rememberRecentGame: true, rootPath: game.rootPath })}
            rememberRecentGame={(game) => library.rememberOpenedGame(game.path)}
            openExportSettings={() => void settings.openWorkspaceSettings("export")}
            onSidebarChange={setPlaylistSidebar}
            emptyWorkspace={emptyWorkspace}
            player={playbackArea}
            {...(player ? { onRowDoubleClick: player.playRowOnDoubleClick } : {})}
            hasExportSource={exportSource !== null}
            onExportZizi={() => setExportZiziSourceId("current")}
            onExportCsv={exportCsv}
            openExport={setExportZiziSourceId}
          />
        </Suspense>
        </WorkspaceErrorBoundary>
      </main>
      {/* The saved-playlist and Name playlist dialogs come with the playlists, inside the workspace. */}
      {library.createDialog.isOpen ? (
        <Suspense fallback={null}>
          <CreateGameFolderDialog
            isOpen
            libraryRoots={library.sortedRoots}
            form={library.createDialog}
            seasonSuggestions={library.seasonSuggestions}
            notice={library.createDialog.notice}
            isCreating={library.createDialog.isCreating}
            onChange={library.updateCreateGameFolderForm}
            onCancel={library.closeCreateGameFolder}
            onSubmit={(event) => void library.submitCreateGameFolder(event)}
          />
        </Suspense>
      ) : null}
      {ziziDetailsState.film ? (
        <Suspense fallback={null}>
          <EditZiziDetailsDialog
            game={ziziDetailsState.film}
            gameMetadataByPath={gameMetadataByPath}
            organizationContext={{
              defaultOurTeam: workspaceSettings?.defaults.teamName,
              defaultOrganizationName: workspaceSettings?.workspace.organizationName,
            }}
            isSaving={ziziDetailsState.isSaving}
            message={ziziDetailsState.message}
            onCancel={films.ziziDetails.closeZiziDetails}
            onSave={(form) => void films.ziziDetails.saveZiziDetails(form)}
          />
        </Suspense>
      ) : null}
      {exportZiziSourceId !== null ? (
        <Suspense fallback={null}>
          <ExportZiziDialog
            source={exportSource}
            playlists={exportChoices?.playlists ?? []}
            initialSourceId={exportZiziSourceId}
            initialFormat={exportZiziSourceId === "current" ? "clips" : "video"}
            ffmpegReady={videoExportStatus.status === "available"}
            canExportHudlCsv={exportChoices?.isFootball ?? false}
            onClose={() => setExportZiziSourceId(null)}
            onSettings={() => {
              setExportZiziSourceId(null);
              void openWorkspaceSettings("export");
            }}
            onCsv={(preset) => {
              setExportZiziSourceId(null);
              exportCsv(preset);
            }}
            onExport={async (job, folderName, onProgress, destination) =>
              (await import("../packages/packageCalls")).exportPortableZizi(job, destination, folderName, onProgress)
            }
          />
        </Suspense>
      ) : null}
      {isSettingsOpen ? (
        <Suspense fallback={null}>
          <WorkspaceSettingsDialog
            initialCategory={settingsCategory}
            settings={workspaceSettings}
            appearancePreference={appearancePreference}
            message={settingsMessage}
            isSaving={isSettingsSaving}
            libraryRoots={libraryRoots}
            videoExportStatusLabel={videoExportStatusLabel(videoExportStatus)}
            videoExportStatusDetail={videoExportStatus.message}
            videoExportFfmpegPath={videoExportStatus.status === "available" ? (videoExportStatus.ffmpegPath ?? "") : ""}
            isVideoExportAvailable={videoExportStatus.status === "available"}
            isCheckingVideoExport={videoExportStatus.status === "checking"}
            backupExportMessage={backupMessage}
            onCancel={closeWorkspaceSettings}
            onSave={(edited, appearance) => void saveWorkspaceSettings(edited, appearance)}
            onChooseDirectory={chooseSettingsDirectory}
            onChooseFfmpeg={() => void videoExportStatusStore.choose()}
            onRefreshVideoExportAvailability={() => void videoExportStatusStore.check()}
            onRefreshLibraries={() => void library.scanLibraries(libraryState)}
            onResetLibraries={() => void library.resetLibraries()}
            onExportDataBackup={() => void services.backups.exportDataBackup(setBackupMessage)}
            onOpenTutorial={openTutorial}
          />
        </Suspense>
      ) : null}
      {addGamesReview.isOpen ? (
        <Suspense fallback={null}>
          <AddGamesReviewDialog
            isOpen
            candidates={addGamesReview.cards}
            recentGames={libraryState.recentGames}
            gameMetadataByPath={gameMetadataByPath}
            existingLibraryRoots={library.sortedRoots}
            actionMessage={addGamesReview.notice}
            footerNote="Review detected film folders before adding. Source files stay where they are."
            isAdding={addGamesReview.isAdding}
            onClose={films.addGames.closeAddGamesReview}
            onAddReadyGames={(ready, all) => void films.addGames.addReadyGames(ready, all)}
          />
        </Suspense>
      ) : null}
      {/* Then the tour's Add Game(s) preview and the guided tour. */}
      {isTutorialOpen ? (
        <Suspense fallback={null}>
          <GuidedTour
            showAddGamesPreview={tutorialStep === addGamesReviewStepIndex && !blockingDialogs.addGamesReview}
            isOpen
            stepIndex={tutorialStep}
            onClose={closeTutorial}
            onPrevious={showPreviousTutorialStep}
            onNext={showNextTutorialStep}
            onFinish={closeTutorial}
          />
        </Suspense>
      ) : null}
    </div>
  );
}
