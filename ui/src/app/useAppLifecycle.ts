// The root component's jobs over time: the start-up jobs, the settings following a chosen FFmpeg,
// Workspace Settings' own effects and the moment the workspace is first ready.
import { useEffect, useRef, useState, type RefObject } from "react";
import type { LibraryController } from "../library/useLibraryController";
import { errorMessageText } from "../primitives/errors";
import { afterFirstPaint } from "../primitives/afterFirstPaint";
import { loadCreateGameFolderDialog, loadFilmDialogs, loadFilmFlows, loadPlaylistsRoot, loadWorkspaceSettingsDialog } from "./lazyViews";
import type { AppServices, GuidedTourServices } from "./services";
import type { WorkspaceSettingsControls } from "./useWorkspaceSettings";

/** A chosen FFmpeg is saved through the settings write chain; the loaded settings follow it. */
export function useSettingsFollowFfmpegPath(
  services: AppServices,
  setWorkspaceSettings: WorkspaceSettingsControls["setWorkspaceSettings"],
) {
  useEffect(
    () => services.subscribeFfmpegPathSaved((saved) => setWorkspaceSettings((current) => (current ? saved : current))),
    [services, setWorkspaceSettings],
  );
}

export interface StartupDependencies {
  startLibrary: LibraryController["startLibrary"];
  acceptStartupSettings: WorkspaceSettingsControls["acceptStartupSettings"];
  services: AppServices;
}

/**
 * Composes the review (its controller, its write queue and the player) as soon as its code has
 * come, and fetches the code of its views, the player's and the playlists': what the first
 * opening of a game runs. The composition's own code is asked for first.
 */
function composeReviewAhead(review: AppServices["review"]): Promise<unknown> {
  return Promise.all([review.load(), import("../player/PlaybackArea"), loadPlaylistsRoot()]);
}

/**
 * Readies the first opening of a game, then the dialogs. The review is composed as soon as its
 * code has come, so that a click on a game starts reading that game at once: composed on that
 * click instead, the first opening also waited for the player's code and drew the empty review
 * first. Its code is fetched beside the library's listing rather than after it: a coach often
 * clicks a game as soon as it is listed, and a review composed only after the listing was not
 * there yet (measured: a click right after the listing waited 140-220 ms for it). The
 * composition holds no more memory at idle than its code does. The dialogs' code comes last, once
 * the review is ready and the library listed, as loading it meanwhile would hold that first
 * opening back. The media stack is not started ahead: it held on to about 50 MB from start-up on.
 */
function readyAhead(reviewReady: Promise<unknown>, listed: Promise<void>) {
  void Promise.all([reviewReady, listed])
    .catch(() => undefined)
    .then(() => {
      // Add Game(s) must not wait for its flow's code and its review dialog on the first click.
      void loadFilmFlows();
      void loadFilmDialogs();
      void loadCreateGameFolderDialog();
      void loadWorkspaceSettingsDialog();
    });
}

/** Start-up: once, after the first render. */
export function useStartupJobs(dependencies: StartupDependencies) {
  const startupState = useRef(dependencies);
  useEffect(() => {
    const { startLibrary, acceptStartupSettings: accept, services: startup } = startupState.current;
    const { takeAutomaticSnapshot, videoExportStatusStore: exportStatus, settingsFile, seasons } = startup;
    let mounted = true;
    // The jobs start once the first frame is on screen, in this order.
    const cancel = afterFirstPaint(() => {
      // The review's code is asked for first: its fetch needs nothing of the jobs below.
      const reviewReady = composeReviewAhead(startup.review);
      void takeAutomaticSnapshot("startup");
      void exportStatus.check();
      const listed = startLibrary();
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
      readyAhead(reviewReady, listed);
    });
    return () => {
      mounted = false;
      cancel();
    };
  }, []);
}

/** Each opening of Workspace Settings checks FFmpeg again; Escape closes it, except while a save runs. */
export function useSettingsDialogEffects(
  settings: Pick<WorkspaceSettingsControls, "isSettingsOpen" | "isSettingsSaving" | "closeWorkspaceSettings">,
  videoExportStatusStore: AppServices["videoExportStatusStore"],
) {
  const { isSettingsOpen, isSettingsSaving, closeWorkspaceSettings } = settings;
  useEffect(() => {
    if (isSettingsOpen) void videoExportStatusStore.check();
  }, [isSettingsOpen, videoExportStatusStore]);

  useEffect(() => {
    if (!isSettingsOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !isSettingsSaving) closeWorkspaceSettings();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [isSettingsOpen, isSettingsSaving, closeWorkspaceSettings]);
}

export interface WorkspaceReadyState {
  guidedTour: GuidedTourServices;
  isAppShellReady: boolean;
  isTutorialOpen: boolean;
  hasBlockingDialogOpen: boolean;
  openTutorial: () => void;
  /** Set once the tour has opened by itself or was handled before. */
  tutorialAutoOpenAttempted: RefObject<boolean>;
}

/**
 * Once the workspace is first ready the update notice shows (automatic update checks run while the
 * settings are loaded and no scan runs; the due time carries over pauses), and the guided tour
 * opens by itself at most once per run. Returns whether the update notice shows.
 */
export function useWorkspaceReady({
  guidedTour,
  isAppShellReady,
  isTutorialOpen,
  hasBlockingDialogOpen,
  openTutorial,
  tutorialAutoOpenAttempted,
}: WorkspaceReadyState): boolean {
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
  return updatesShown;
}
