// The player of the root component, put together from its parts: the shared state cell
// (`playerState`), the media element and its loading (`mediaElement`), the panel's playback
// controls (`playbackControls`), the playback keys and their holds (`arrowKeyHolds`),
// navigation (`playerNavigation`), the navigation mode (`playerNavigationMode`), camera angles
// (`playerAngles`) and virtual clip marks (`playerVirtualClips`); `selectionFollower` follows the
// review's selection and loaded game. The review reaches the player through `reviewPlayback`;
// components read it through `usePlayback`.
import { gameSportProfileId } from "../data/clipUserData";
import type { NavigationMode } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { SnapshotReason } from "../records/snapshotReason";
import type { ReviewState } from "../review/reviewController";
import type { PlaybackOnOpen, PlayerReviewPlayback } from "../review/reviewPlayback";
import { createArrowKeyHolds, type ArrowKeyHolds } from "./arrowKeyHolds";
import { createMediaElement } from "./mediaElement";
import { createPlaybackControls } from "./playbackControls";
import type { Direction, PendingTimeSeek, SeekPosition } from "./navigation";
import { createPlayerAngles } from "./playerAngles";
import { createPlayerNavigation } from "./playerNavigation";
import { createPlayerNavigationMode } from "./playerNavigationMode";
import { createPlayerCell, type AngleStart, type PlayerElements, type PlayerReview, type PlayerSelection, type PlayerState, type PlaylistPlayback } from "./playerState";
import { createPlayerVirtualClips } from "./playerVirtualClips";
import { createSelectionFollower } from "./selectionFollower";

export { inactivePlaylistPlayback } from "./playerState";
export type { AngleStart, PlayerReview, PlayerSelection, PlayerState, PlaylistMoveOptions, PlaylistPlayback } from "./playerState";
export { navigationModeSaveWarning } from "./playerNavigationMode";
export { virtualClipSaveWarning } from "./playerVirtualClips";

export interface PlayerDependencies {
  review: PlayerReview;
  /** Favorites or saved-playlist playback; moves between rows go to its cursor while it plays. */
  playlist?: PlaylistPlayback;
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean>;
  /** Converts a clip path to its asset URL (throws when it cannot). */
  convertFileSrc?: (path: string) => string;
  storage?: Storage | null;
}

export interface PlayerController {
  getSnapshot(): PlayerState;
  subscribe(callback: () => void): () => void;
  /** The video and frame elements of the panel, or null while it is not mounted. */
  attachElements(elements: PlayerElements): void;
  selection(): PlayerSelection;
  /**
   * The panel is drawn for this row, its video element holding this source ("" for none): a
   * selected clip waiting for it loads. The player follows the review and its own angle choice
   * by itself.
   */
  sourceShown(url: string, rowId: string): void;
  /** The player's side of the review. */
  reviewPlayback: PlayerReviewPlayback;

  // Playback
  togglePlayback(): void;
  /** Pauses the video: not playing, status "Paused". */
  pause(): void;
  restartClip(): void;
  playSelectedClip(): void;
  playRowOnDoubleClick(row: ReviewRow): void;
  pauseForDrawing(): void;
  refreshPlaybackTime(): void;
  loadSelectedClip(): void;
  restartRangeOnChange(): void;
  handleVideoCanPlay(): void;
  handleVideoLoadedMetadata(): void;
  handleVideoError(): void;
  handleVideoPlay(): void;
  handleVideoPause(): void;
  handleTimeUpdate(): void;
  handleClipEnded(): void;
  scrubTo(value: number): void;
  toggleFullscreen(): void;
  toggleMute(): void;
  toggleLoopCurrentClip(): void;
  reportPlaybackError(error: unknown, rawPath: string, url: string): void;

  // Keys
  playbackKeyDown(event: KeyboardEvent): void;
  playbackKeyUp(event: KeyboardEvent): void;
  cancelArrowKeyPresses(): void;
  /** True while an arrow key's hold is in effect. */
  isArrowHoldActive(): boolean;

  // Navigation
  navigateRow(direction: Direction, angleStart?: AngleStart, options?: { allowWrap?: boolean }): boolean;
  stepAngleOrRow(direction: Direction, options?: { allowWrap?: boolean }): boolean;
  stepClip(direction: Direction): boolean;
  jumpBySeconds(seconds: number): boolean;
  carryTimeSeek(direction: Direction, seconds: number, position: SeekPosition): boolean;
  applyPendingTimeSeek(): void;
  /** Sets the time jump to apply when that row's clip has loaded (the playlist cursor's moves). */
  setPendingTimeSeek(seek: PendingTimeSeek | null): void;

  // Navigation mode
  changeNavigationMode(mode: NavigationMode): void;
  recordClipDuration(): void;
  /** Sets the mode and whether it is fixed. */
  setNavigationMode(mode: NavigationMode, fixed: boolean): void;
  /** Favorites or saved-playlist playback starts: arrow presses end, the video pauses, Clips mode for its length. */
  startPlaylistPlayback(): void;
  /**
   * The open game's own mode again (playlist playback ended, or the game's details were saved):
   * its saved mode, else the mode its folder suggests; "clips" without a game.
   */
  restoreGameNavigationMode(): void;

  // Angles
  loadEnabledAngles(gameFolder: string, detected: readonly string[]): void;
  toggleAngle(angle: string): void;
  /** Replaces the chosen angle by the one the selected row can play, when that differs. */
  keepSelectedAngleValid(): void;
  toggleAngleChecklist(): void;
  closeAngleChecklist(): void;

  // Virtual clips
  markVirtualClipIn(): void;
  markVirtualClipOut(): void;
  clearVirtualClipMarks(): void;
  saveVirtualClip(): Promise<void>;
  canMarkVirtualClip(): boolean;
}

export function createPlayerController(dependencies: PlayerDependencies): PlayerController {
  const cell = createPlayerCell(dependencies);
  const { update, video } = cell;
  const angles = createPlayerAngles(cell);
  const marks = createPlayerVirtualClips(cell, dependencies.takeAutomaticSnapshot);
  const mode = createPlayerNavigationMode(cell);
  let keys: ArrowKeyHolds | undefined;
  const heldKeys = () => keys as ArrowKeyHolds;
  const media = createMediaElement(cell, {
    cancelArrowKeyPresses: () => heldKeys().cancelArrowKeyPresses(),
    clearVirtualClipMarks: marks.clearVirtualClipMarks,
    hasPendingTimeSeek: (rowId) => navigation.pendingTimeSeek()?.rowId === rowId,
    metadataLoaded(isSelectedSource) {
      mode.recordClipDuration();
      if (isSelectedSource) navigation.applyPendingTimeSeek();
    },
    holdStatus: () => heldKeys().holdStatus(),
  });
  const controls = createPlaybackControls(cell, media);
  const navigation = createPlayerNavigation(cell, media, controls.restartClip, heldKeys);
  keys = createArrowKeyHolds(cell, media, controls, navigation);

  const follower = createSelectionFollower(cell, { angles, marks, media });
  dependencies.review.subscribe(follower.schedule);
  cell.playlist().subscribe(follower.schedule);
  let followed = { selectedAngle: cell.state().selectedAngle, enabledAngles: cell.state().enabledAngles };
  cell.subscribe(() => {
    const { selectedAngle, enabledAngles } = cell.state();
    if (selectedAngle === followed.selectedAngle && enabledAngles === followed.enabledAngles) return;
    followed = { selectedAngle, enabledAngles };
    follower.schedule();
  });

  function commitOpen(open: PlaybackOnOpen): void {
    keys?.cancelArrowKeyPresses();
    marks.clearVirtualClipMarks();
    media.forgetStartedRow();
    const seek = open.pendingTimeSeek;
    navigation.setPendingTimeSeek(seek ? { rowId: seek.rowId, position: seek.position, seconds: seek.seconds } : null);
    update({
      videoError: "",
      enabledAngles: open.enabledAngles,
      selectedAngle: open.selectedAngle,
      isAngleChecklistOpen: false,
      ...mode.open(open),
    });
  }

  function resetOnClose(): void {
    keys?.cancelArrowKeyPresses();
    media.unloadVideo();
    media.forgetStartedRow();
    navigation.setPendingTimeSeek(null);
    marks.forgetMarksSource();
    mode.reset();
    update({
      isPlaying: false,
      playbackStatus: "Paused",
      videoError: "",
      videoCurrentTime: 0,
      videoDuration: 0,
      virtualClipMarkIn: null,
      virtualClipMarkOut: null,
      virtualClipStatus: "",
      selectedAngle: "",
      enabledAngles: [],
      isAngleChecklistOpen: false,
      navigationMode: "clips",
    });
  }

  const reviewPlayback: PlayerReviewPlayback = {
    enabledAnglesForGame: angles.enabledAnglesForGame,
    firstAngleOfRow: angles.firstAngleOfRow,
    lastAngleOfRow: angles.lastAngleOfRow,
    enabledAngles: () => cell.state().enabledAngles,
    selectedAngle: () => cell.state().selectedAngle,
    setSelectedAngle: (angle) => update({ selectedAngle: angle }),
    unloadVideo: media.unloadVideo,
    stopPlayback: () => update({ isPlaying: false, playbackStatus: "Paused", videoCurrentTime: 0, videoDuration: 0 }),
    clearVirtualClipMarks: marks.clearVirtualClipMarks,
    commitOpen,
    resetOnClose,
  };

  return {
    getSnapshot: cell.state,
    subscribe: cell.subscribe,
    attachElements(next) {
      cell.setElements(next);
      follower.forgetLoads();
      follower.schedule();
    },
    selection: cell.selection,
    sourceShown: follower.sourceShown,
    reviewPlayback,

    ...media,
    ...controls,
    pauseForDrawing() {
      keys?.cancelArrowKeyPresses();
      const element = video();
      if (element && cell.selection().url) {
        media.cancelPendingStart();
        element.pause();
      }
    },
    ...keys,
    ...navigation,
    ...mode,
    startPlaylistPlayback() {
      keys?.cancelArrowKeyPresses();
      media.cancelPendingStart();
      video()?.pause();
      update({ playbackStatus: "Paused" });
      mode.setNavigationMode("clips", true);
    },
    ...angles,
    ...marks,
  };
}

/** The sport of the open game, as the details bar reads it. */
export function openGameSport(reviewState: ReviewState | null): string {
  return gameSportProfileId(reviewState?.gameOverlay?.settings);
}
