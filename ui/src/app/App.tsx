// The root component: owns the page's state, runs the start-up jobs and lays out the page.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useAppearancePreference } from "../appearance/useAppearancePreference";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { errorMessageText } from "../primitives/errors";
import { takeAutomaticSnapshot } from "./automaticSnapshot";
import { emptyLoadedGame } from "./constants";
import { EmptyWorkspace } from "./EmptyWorkspace";
import { isBlockingDialogOpen, type BlockingDialogs } from "./keyboard";
import {
  defaultSportProfileId,
  guidedTour,
  library,
  loadWorkspaceSettings,
  reconcileAllGameSeasons,
  review,
  saveEditedWorkspaceSettings,
  sportProfiles,
  stopHeldKeyPlayback,
  videoExportStatusStore,
  type LibraryGame,
  type LibraryState,
  type LoadedGame,
  type UnavailableRoot,
  type VideoExportStatus,
  type VideoExportStatusStore,
} from "./services";
import { useGuidedTourState } from "./useGuidedTourState";
import { useWorkspaceSettings } from "./useWorkspaceSettings";
import { WorkspaceHeader } from "./WorkspaceHeader";

export type ViewMode = "review" | "playlist" | "favorites";

/** What the last library scan found, with the library's status and error lines. */
interface LibraryView {
  games: LibraryGame[];
  unavailableRoots: UnavailableRoot[];
  status: string;
  error: string;
}

const emptyLibraryView: LibraryView = { games: [], unavailableRoots: [], status: "", error: "" };

const noSubscription = () => () => {};
const noSnapshot = () => null;

/** The current snapshot of the video export status store, or null while no store is part of this build. */
function useVideoExportStatus(store: VideoExportStatusStore | null): VideoExportStatus | null {
  return useSyncExternalStore<VideoExportStatus | null>(
    store ? store.subscribe : noSubscription,
    store ? store.getSnapshot : noSnapshot,
  );
}

export function App() {
  const { appearancePreference, saveAppearance } = useAppearancePreference();
  const videoExportStatus = useVideoExportStatus(videoExportStatusStore);

  const settings = useWorkspaceSettings({
    appearancePreference,
    saveAppearance,
    isVideoExportChecking: videoExportStatus?.status === "checking",
    takeAutomaticSnapshot,
    reconcileAllGameSeasons,
    saveEditedWorkspaceSettings,
  });
  const {
    workspaceSettings,
    isSettingsOpen,
    isSettingsSaving,
    closeWorkspaceSettings,
    acceptStartupSettings,
  } = settings;

  // ---- Library --------------------------------------------------------------
  const [libraryState, setLibraryState] = useState<LibraryState | null>(() => library?.loadLibraryState() ?? null);
  const [libraryView, setLibraryView] = useState<LibraryView>(emptyLibraryView);
  const [scanCount, setScanCount] = useState(0);
  const isScanning = scanCount > 0;

  const commitLibraryState = useCallback((state: LibraryState) => {
    setLibraryState(state);
    library?.saveLibraryState(state);
  }, []);

  // ---- Open game and review -------------------------------------------------
  const [loadedGame, setLoadedGame] = useState<LoadedGame>(emptyLoadedGame);
  const [workspaceError, setWorkspaceError] = useState("");
  const [savedPlaylistStatus] = useState("");
  const viewMode: ViewMode = "review";
  const isGameOpen = loadedGame.gameFolder !== "";

  // ---- Guided tour ------------------------------------------------------------
  const { isTutorialOpen, openTutorial } = useGuidedTourState({
    tour: guidedTour,
    stopHeldKeyPlayback,
    closeWorkspaceSettings,
  });
  const tutorialAutoOpenAttempted = useRef(false);

  // Dialogs of subsystems that are not part of this build yet are never open.
  const blockingDialogs: BlockingDialogs = {
    workspaceSettings: isSettingsOpen,
    exportZizi: false,
    addGamesReview: false,
    createGameFolder: false,
    editZiziDetails: false,
    namePlaylist: false,
    savedPlaylist: false,
  };
  const hasBlockingDialogOpen = isBlockingDialogOpen(blockingDialogs);

  // ---- Handlers -----------------------------------------------------------------
  const reopenLastGame = useCallback(
    async (state: LibraryState) => {
      if (!review || !library || state.lastOpenedGamePath === "") return;
      const opened = await review.openGame(state.lastOpenedGamePath, { suppressError: true });
      if (!opened) commitLibraryState(library.clearLastOpenedGame(state));
    },
    [commitLibraryState],
  );

  const scanLibraries = useCallback(
    async (state: LibraryState, reopen = false) => {
      if (!library) return;
      const roots = state.libraryRoots;
      if (roots.length === 0) {
        setLibraryView((view) => ({ ...view, games: [], unavailableRoots: [], status: "" }));
        return;
      }
      setLibraryView((view) => ({ ...view, error: "", status: "Scanning film folders..." }));
      setScanCount((count) => count + 1);
      try {
        const { games, unavailableRoots } = await library.scanLibraryRoots(roots);
        const status = library.libraryScanStatusText(games, roots.length, unavailableRoots.length);
        setLibraryView((view) => ({ ...view, games, unavailableRoots, status }));
        if (reopen && state.lastOpenedGamePath !== "") await reopenLastGame(state);
      } catch (error) {
        const services = library;
        setLibraryView({
          games: [],
          unavailableRoots: roots.map((root) => ({
            path: root,
            name: services.pathBaseName(root),
            message: "This library folder is unavailable.",
            detail: errorMessageText(error),
          })),
          status: "",
          error: services.folderOpenErrorText(error, "library"),
        });
      } finally {
        setScanCount((count) => count - 1);
      }
    },
    [reopenLastGame],
  );

  const closeGameAndForget = useCallback(() => {
    setLoadedGame(emptyLoadedGame);
    setWorkspaceError("");
    if (library && libraryState) commitLibraryState(library.clearLastOpenedGame(libraryState));
  }, [commitLibraryState, libraryState]);

  // ---- Start-up: once, after the first render ------------------------------------
  const startupState = useRef({ libraryState, scanLibraries, reopenLastGame, acceptStartupSettings });
  useEffect(() => {
    const { libraryState: state, scanLibraries: scan, reopenLastGame: reopen, acceptStartupSettings: accept } =
      startupState.current;
    let mounted = true;
    void takeAutomaticSnapshot("startup");
    void videoExportStatusStore?.check();
    if (state && state.libraryRoots.length > 0) void scan(state, true);
    else if (state && state.lastOpenedGamePath !== "") void reopen(state);
    loadWorkspaceSettings()
      .then((loaded) => {
        if (!mounted) return;
        accept(loaded);
        return reconcileAllGameSeasons();
      })
      .catch((error: unknown) => {
        console.warn("Historical season reconciliation deferred", errorMessageText(error));
      });
    return () => {
      mounted = false;
    };
  }, []);

  // Each opening of Workspace Settings checks FFmpeg again.
  useEffect(() => {
    if (isSettingsOpen) void videoExportStatusStore?.check();
  }, [isSettingsOpen]);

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
  useEffect(() => {
    if (!guidedTour) return;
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
  }, [isAppShellReady, isTutorialOpen, hasBlockingDialogOpen, openTutorial]);

  // ---- Derived values ------------------------------------------------------------
  const libraryRoots = useMemo(() => libraryState?.libraryRoots ?? [], [libraryState]);
  const unavailableCount = libraryView.unavailableRoots.length;
  const unavailableLibraryText =
    library && unavailableCount > 0 ? library.unavailableLibraryFoldersText(unavailableCount, libraryRoots.length) : undefined;
  const isWorkspaceIdle = !isGameOpen && viewMode === "review" && !isTutorialOpen;
  const gameBaseName = isGameOpen ? (library?.pathBaseName(loadedGame.gameFolder) ?? loadedGame.gameFolder) : "";
  const headerTitle = isGameOpen ? gameBaseName : "Zizi Review";

  return (
    <div className={libraryState?.sidebarCollapsed ? "app-shell sidebar-collapsed" : "app-shell"}>
      {/* The Zizi Library sidebar mounts here once the library is part of this build. */}
      <aside className="library-sidebar" aria-label="Zizi Library" />
      <main className={isWorkspaceIdle ? "workspace-main workspace-idle" : "workspace-main"}>
        {/* The update notice mounts here once the update flow is part of this build. */}
        <WorkspaceHeader
          title={headerTitle}
          titleTooltip={isGameOpen ? gameBaseName : undefined}
          onCloseGame={isGameOpen ? closeGameAndForget : undefined}
        />
        {workspaceError ? (
          <FeedbackNotice className="error" tone="error" role="alert">
            {workspaceError}
          </FeedbackNotice>
        ) : null}
        {savedPlaylistStatus ? (
          <p className="global-playlist-status" role="status">
            {savedPlaylistStatus}
          </p>
        ) : null}
        {isGameOpen ? null /* The review view mounts here once the game review is part of this build. */ : (
          <EmptyWorkspace
            sportProfiles={sportProfiles}
            sportProfileId={defaultSportProfileId}
            hasLibraryRoots={libraryRoots.length > 0}
            unavailableLibraryText={unavailableLibraryText}
          />
        )}
      </main>
      {/* The dialogs mount here, in this order, as their subsystems join the build: the saved-playlist and
          Name playlist dialogs, Create Game Folder, Edit Zizi Details, Export Zizi, Workspace Settings,
          the Add Game(s) Review (always mounted), the tour's Add Game(s) preview and the guided tour. */}
    </div>
  );
}
