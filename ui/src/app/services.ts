// What the root component uses of the page's other subsystems, gathered in one place, and the
// composition of the stores that need the shell: `composeAppServices` gives each store the
// shell's ports when the application starts. The data stores (game data, the settings file and
// its one write chain, season reconciliation, backups, the automatic snapshot) are made once
// there; every part of the page reaches them through `AppServices`.
//
// The sport profiles come from their own module.

import { createAppVideoExportStatusStore } from "../ffmpeg-setup/appVideoExportStatusStore";
import type { VideoExportStatusStore } from "../ffmpeg-setup/videoExportStatusStore";
import { createLibraryScan, type LibraryScan } from "../library/scan";
import { createLibraryStore, type LibraryStore } from "../library/libraryStore";
import { afterPageFirstPaint } from "../primitives/afterFirstPaint";
import type { WorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { createGameDataStore, type GameDataStore } from "../data/gameDataStore";
import type { SeasonReconciliation } from "../data/seasonReconciliation";
import { createWorkspaceSettingsStore, type WorkspaceSettingsStore } from "./workspaceSettingsStore";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { SnapshotReason } from "../records/snapshotReason";
import { sportProfileIds, sportProfileLabels, type SportProfileId } from "../records/sportProfileId";
import type { Backups } from "../data/backups";
import { shellDialogs, shellFileRanges, shellFileSystem, shellKnownFolders } from "../shell/shellPorts";
import { createAutomaticSnapshotTaker } from "./automaticSnapshot";
import type { DataStores } from "./dataStores";
import { deferredStore } from "./deferredStore";
import type { BreakdownCsvExport } from "../breakdown/csvExport";
import type { ExportServices } from "../video-export/exportServices";
import type { ReviewPlayback } from "../review/reviewPlayback";
import { createPlaylistMode, type PlaylistMode } from "../playlists/playlistMode";
import { createReviewServices, type ReviewServices } from "./reviewServices";
import { createPlayerServices, type PlayerServices } from "../player/playerServices";
import { clearLastOpenedGame } from "../library/libraryState";
import { onCloseRequest } from "../shell/closeGuard";
import { hasHandledTutorial, markTutorialHandled, shouldAutoOpenTutorial } from "../tour/tutorialStorage";


// ---- Game and workspace data stores ---------------------------------------

export { type Organization, type Season, type Team } from "../records/teamRecords";
export { type WorkspaceSettings } from "../records/workspaceSettings";
export type { MetadataSnapshotResult } from "../data/backups";
export type { ClipReference, SavedPlaylist } from "../records/savedPlaylist";

// ---- Breakdown data -----------------------------------------------------------

export { defaultSportProfileId } from "../records/sportProfileId";
export type { SportProfile } from "../breakdown/sportProfiles";

/** The choices of the Sport selector, in table order (the profiles themselves load with the review). */
export const sportProfileChoices: readonly { id: SportProfileId; label: string }[] = sportProfileIds.map((id) => ({
  id,
  label: sportProfileLabels[id],
}));

// ---- Video export status ------------------------------------------------------

export { videoExportStatusLabel, type VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";

// ---- Game review (the open game) ----------------------------------------------------

export type { LoadedGame } from "../review/loadedGame";
export type { ReviewServices } from "./reviewServices";


// ---- Guided tour and playback keys ---------------------------------------------------

export interface GuidedTourServices {
  hasHandledTutorial(): boolean;
  markTutorialHandled(): boolean;
  shouldAutoOpenTutorial(state: {
    isAppShellReady: boolean;
    hasAttemptedAutoOpen: boolean;
    hasHandledFirstRunTutorial: boolean;
    isTutorialOpen: boolean;
    hasBlockingDialogOpen: boolean;
  }): boolean;
  /** The number of steps of the tour. */
  stepCount: number;
}


/**
 * The number of the guided tour's steps (`tourSteps`; a test holds the two equal). The steps
 * themselves, texts and all, load with the tour, not with the first paint.
 */
export const guidedTourStepCount = 15;

// ---- Composition ------------------------------------------------------------------------

/** The stores the root component works with, each made with the ports it needs. */
export interface AppServices {
  /** The game data files (`loadGameOverlay`, `saveGameOverlay`, `hasGameOverlay`, `listGameOverlays`). */
  gameData: GameDataStore;
  /** The workspace settings file and its one write chain (`loadWorkspaceSettings`, `updateWorkspaceSettings`, ...). */
  settingsFile: WorkspaceSettingsFileStore;
  /** Seasons reconciled with the workspace (`reconcileAllGameSeasons`, `reconcileZiziSeason`, `openGameOverlay`). */
  seasons: SeasonReconciliation;
  /** Data backups and recovery snapshots. */
  backups: Backups;
  /** The run's automatic recovery snapshot before risky changes; the start-up one is taken once. */
  takeAutomaticSnapshot: (reason: SnapshotReason) => Promise<boolean>;
  /** The review's CSV export over the save dialog and the file system. */
  csvExport: BreakdownCsvExport;
  /** The Export Zizi dialog's services, loaded with the export code on first use (the same ones every time). */
  loadExportServices(): Promise<ExportServices>;
  libraryScan: LibraryScan;
  /** The library: its state, scans, tree and recent games. */
  library: LibraryStore;
  /** The workspace settings and the Workspace Settings dialog's state. */
  workspaceSettings: WorkspaceSettingsStore;
  videoExportStatusStore: VideoExportStatusStore;
  /** Tells when a chosen FFmpeg was saved in the settings; returns the unsubscribe function. */
  subscribeFfmpegPathSaved(listener: (saved: WorkspaceSettings) => void): () => void;
  /**
   * The game review: opening and closing games, the review state and controller, and the one
   * write queue of game data files (`enqueueOverlaySave`).
   */
  review: ReviewServices;
  /** The guided tour. */
  guidedTour: GuidedTourServices;
  /** The video player, loaded with the review's code. */
  player: PlayerServices;
  /** The playlist modes (the shown saved playlist, the cursor of Favorites or saved-playlist playback): the playlists' side of the review. */
  playlistMode: PlaylistMode;
  /** Ends any held arrow-key playback. */
  stopHeldKeyPlayback: () => void;
}

/** The application's stores over the shell's ports. */
export function composeAppServices(): AppServices {
  const gameData = createGameDataStore(shellFileSystem, { shareReads: true });
  // The settings file and season reconciliation (the workspace's records, their normalising and the
  // team inference) load with their first use, after the first paint.
  let dataStores: Promise<DataStores> | undefined;
  const loadDataStores = () => (dataStores ??= import("./dataStores").then(({ createDataStores }) => createDataStores(gameData)));
  const settingsFile = deferredStore<WorkspaceSettingsFileStore>(async () => (await loadDataStores()).settingsFile, {
    readWorkspaceSettingsFile: true,
    loadWorkspaceSettings: true,
    writeWorkspaceSettings: true,
    updateWorkspaceSettings: true,
    whenWritesSettled: true,
    saveEditedWorkspaceSettings: true,
  });
  // Closing the window, and installing an update, wait for the settings writes still queued.
  onCloseRequest(() => settingsFile.whenWritesSettled());
  const seasons = deferredStore<SeasonReconciliation>(async () => (await loadDataStores()).seasons, {
    reconcileZiziSeason: true,
    reconcileAllGameSeasons: true,
    openGameOverlay: true,
  });
  // The backup code loads with the first snapshot or backup, after the first paint.
  let backupsModule: Promise<typeof import("../data/backups")> | undefined;
  const loadBackups = () => (backupsModule ??= import("../data/backups"));
  let madeBackups: Promise<Backups> | undefined;
  const backupsMade = () =>
    (madeBackups ??= loadBackups().then(({ createBackups }) =>
      createBackups({ fs: shellFileSystem, dialogs: shellDialogs, knownFolders: shellKnownFolders, gameData, settingsFile }),
    ));
  const backups: Backups = {
    exportDataBackup: async (setMessage) => (await backupsMade()).exportDataBackup(setMessage),
    createMetadataSnapshot: async (reason, time) => (await backupsMade()).createMetadataSnapshot(reason, time),
    defaultBackupSavePath: async () => (await backupsMade()).defaultBackupSavePath(),
  };
  const takeAutomaticSnapshot = createAutomaticSnapshotTaker({
    createMetadataSnapshot: (reason) => backups.createMetadataSnapshot(reason),
    isSnapshotDue: async (time) => (await loadBackups()).isSnapshotDue(time),
  });
  const ffmpegPathSaved = new Set<(saved: WorkspaceSettings) => void>();
  const videoExportStatusStore = createAppVideoExportStatusStore(async (path) => {
    const saved = await settingsFile.updateWorkspaceSettings({ export: { customFfmpegPath: path } });
    for (const listener of ffmpegPathSaved) listener(saved);
    return saved;
  });
  // The package reader loads when the scan first meets a package.
  const libraryScan = createLibraryScan({
    fs: shellFileSystem,
    readPackage: async (folder) => (await import("../packages/packageCalls")).readZiziPackage(folder),
  });
  let exportServices: Promise<ExportServices> | undefined;
  const loadExportServices = () =>
    (exportServices ??= Promise.all([import("../video-export/exportServices"), import("../video-export/highlightJobs")]).then(
      ([{ createExportServices }, { createSavedPlaylistSources }]) =>
        createExportServices({
          dialogs: shellDialogs,
          savedPlaylistSources: createSavedPlaylistSources({ files: shellFileRanges, gameData, settingsFile, libraryScan }),
        }),
    ));
  // The review and the library know each other: the library reopens games through the review,
  // and the review records its openings in the library's recent games.
  // The CSV export's code comes with the review's.
  const csvExport: BreakdownCsvExport = {
    runBreakdownCsvExport: async (request, setExportMessage) =>
      (await import("../breakdown/csvExport"))
        .createBreakdownCsvExport({ fs: shellFileSystem, dialogs: shellDialogs })
        .runBreakdownCsvExport(request, setExportMessage),
  };
  // The player loads with the review's code; the review is composed once the player is there,
  // with the loaded player's side and the playlist modes' side of its playback interface.
  const playlistMode = createPlaylistMode({
    review: () => review.loaded()?.controller ?? null,
    setNavigationMode: (mode, fixed) => player.loaded()?.setNavigationMode(mode, fixed),
  });
  const player = createPlayerServices({
    reviewController: () => review.loaded()?.controller ?? null,
    subscribeToReview: (callback) => review.subscribe(callback),
    playlist: playlistMode,
    takeAutomaticSnapshot,
  });
  const review = createReviewServices(
    {
      gameData,
      seasons,
      csvExport,
      scanZiziFolder: (folder) => libraryScan.scanZiziFolder(folder),
      rememberRecentGame: (game) => library.rememberOpenedGame(game.path, game.rootPath),
      clearLastOpenedGame: () => library.commitLibraryState(clearLastOpenedGame(library.getSnapshot().libraryState)),
    },
    async () => {
      const [composition, loadedPlayer, { gamePlaylistRows }] = await Promise.all([
        import("./reviewComposition"),
        player.load(),
        import("../playlists/gamePlaylists"),
      ]);
      const playback: ReviewPlayback = { ...loadedPlayer.reviewPlayback, ...playlistMode.reviewPlayback, gamePlaylistRows };
      return { composeReview: (dependencies) => composition.composeReview(dependencies, playback) };
    },
  );
  const library = createLibraryStore({
    scan: libraryScan,
    rereadGameData: gameData.rereadGameData,
    openGame: (gameFolder, openOptions) => review.openGame(gameFolder, openOptions),
    confirm: shellDialogs.confirm,
    takeAutomaticSnapshot,
    loadWorkspaceSettings: settingsFile.loadWorkspaceSettings,
    afterPageFirstPaint,
  });
  const workspaceSettings = createWorkspaceSettingsStore({
    takeAutomaticSnapshot,
    reconcileAllGameSeasons: seasons.reconcileAllGameSeasons,
    saveEditedWorkspaceSettings: settingsFile.saveEditedWorkspaceSettings,
  });
  return {
    gameData,
    settingsFile,
    seasons,
    backups,
    takeAutomaticSnapshot,
    csvExport,
    loadExportServices,
    libraryScan,
    library,
    workspaceSettings,
    videoExportStatusStore,
    review,
    player,
    playlistMode,
    stopHeldKeyPlayback: player.stopHeldKeyPlayback,
    guidedTour: {
      hasHandledTutorial: () => hasHandledTutorial(),
      markTutorialHandled: () => markTutorialHandled(),
      shouldAutoOpenTutorial,
      stepCount: guidedTourStepCount,
    },
    subscribeFfmpegPathSaved(listener) {
      ffmpegPathSaved.add(listener);
      return () => ffmpegPathSaved.delete(listener);
    },
  };
}
