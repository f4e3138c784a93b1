// The player of the root component as one framework-free store: what is selected for playback
// (the angle, the enabled angles), the state the panel shows, and every operation on the video
// element: loading the selected clip, the media events, the playback keys, moving between rows
// and through time, the navigation mode, camera angles and virtual clip marks. The review reaches
// it through `reviewPlayback`; components read it through `usePlayback`.
import { addVirtualClip, gameSportProfileId, updateOverlaySettings, virtualClipAngle } from "../data/clipUserData";
import { errorMessageText } from "../primitives/errors";
import { createSubscribers } from "../primitives/subscribers";
import type { ClipFile } from "../records/clipFile";
import { createGameOverlay, type GameOverlay, type NavigationMode } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { SnapshotReason } from "../records/snapshotReason";
import type { ReviewRowSets, ReviewState } from "../review/reviewController";
import type { PlaybackOnOpen, PlayerReviewPlayback } from "../review/reviewPlayback";
import {
  anglesOfClips,
  clipForAngle,
  effectiveAngleForRow,
  enabledAngleSet,
  enabledAnglesForGame,
  firstAngleOfRow,
  lastAngleOfRow,
  orderedClipsForAngles,
  saveEnabledAngles,
  toggledAngles,
} from "./angles";
import { arrowHoldDelayMs, reverseScrubIntervalMs, virtualRangeToleranceSeconds } from "./constants";
import { adjacentRow, heldSeekTime, jumpPlan, navigateRowTarget, neighbouringClip, nextLoopClip, pendingSeekPlan, uncarriedTime, type Direction, type PendingTimeSeek, type SeekPosition } from "./navigation";
import { navigationModeFromDurations, resolveNavigationMode, savedNavigationMode } from "./navigationMode";
import { arrowKeyEntry, arrowKeyOf, holdStatusText, playbackKeyOf, type ArrowKey, type TapAction } from "./keyTable";
import { clampToRange, rangeStart, scrubTarget, validDuration, validTime, videoErrorText, virtualClipRange, type VirtualRange } from "./playerTime";
import { loadLoopCurrentClip, loadPlayerMuted, saveLoopCurrentClip, savePlayerMuted } from "./preferences";
import { videoSource } from "./videoSource";
import { canSaveMarkedRange, markedRange, virtualClipDefaultName, virtualClipSource } from "./virtualClips";

/** What the panel shows; replaced (never changed) on every change. */
export interface PlayerState {
  selectedAngle: string;
  enabledAngles: string[];
  isAngleChecklistOpen: boolean;
  isPlaying: boolean;
  playbackStatus: string;
  videoError: string;
  videoCurrentTime: number;
  videoDuration: number;
  isMuted: boolean;
  isLoopCurrentClipEnabled: boolean;
  navigationMode: NavigationMode;
  virtualClipMarkIn: number | null;
  virtualClipMarkOut: number | null;
  virtualClipStatus: string;
}

/** The start of a move to a row: its first or its last enabled angle. */
export type AngleStart = "first" | "last";

/** What a move asks of the playlist cursor of Favorites or saved-playlist playback. */
export type PlaylistMoveOptions = { allAnglesStart: AngleStart } | { timeSeek: { seconds: number; position: SeekPosition } };

/** Favorites or saved-playlist playback, as far as moving between its items goes. */
export interface PlaylistPlayback {
  /** True while Favorites or a saved playlist is being played. */
  isActive(): boolean;
  /** Opens the item in that direction; false when there is none. */
  navigate(direction: Direction, wrap: boolean, options: PlaylistMoveOptions): boolean;
  /** True while an item of the playlist is current (only asked while active). */
  hasCurrentItem(): boolean;
}

/** No playlist playback: never active. */
export const inactivePlaylistPlayback: PlaylistPlayback = {
  isActive: () => false,
  navigate: () => false,
  hasCurrentItem: () => false,
};

/** The review as the player reaches it. */
export interface PlayerReview {
  /** The review state; null while the review is not loaded. */
  state(): ReviewState | null;
  /** Changes whenever a game opens or closes (see the review controller's `gameSession`). */
  gameSession(): number;
  rowSets(): ReviewRowSets | null;
  /** The row click of the review table: the row selected with its first enabled angle. */
  selectRow(row: ReviewRow): void;
  /** Selects a row whose angle the player has already set; `scroll` marks it as a navigation target. */
  selectRowForPlayback(rowId: string, scroll: boolean): void;
  /** Shows a changed record of the open game (with other review changes) at once. */
  showOverlay(change: { gameOverlay?: GameOverlay; overlayWarning?: string; activePlaylistId?: string }): void;
  /** Writes the open game's record through the one write queue; answers the saved record. */
  writeOverlay(overlay: GameOverlay): Promise<GameOverlay>;
}

export interface PlayerDependencies {
  review: PlayerReview;
  playlist?: PlaylistPlayback;
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean>;
  /** Converts a clip path to its asset URL (throws when it cannot). */
  convertFileSrc?: (path: string) => string;
  storage?: Storage | null;
}

/** The selection as the player derives it from the review and its own state. */
export interface PlayerSelection {
  gameFolder: string;
  selectedRowId: string;
  selectedRow: ReviewRow | null;
  selectedClip: ClipFile | null;
  selectedClipPath: string;
  /** The clip's asset URL; "" without a clip or when the path cannot be converted. */
  selectedClipUrl: string;
  /** Why the clip's path gave no URL; "" otherwise. */
  sourceError: string;
  range: VirtualRange | null;
  isPlayerActive: boolean;
  /** The URL while the player is active, else "". */
  url: string;
  enabledSet: ReadonlySet<string>;
  navigationRows: ReviewRow[];
}

export interface PlayerController {
  getSnapshot(): PlayerState;
  subscribe(callback: () => void): () => void;
  /** The video and frame elements of the panel, or null while it is not mounted. */
  attachElements(elements: { video: () => HTMLVideoElement | null; frame: () => HTMLElement | null }): void;
  selection(): PlayerSelection;
  /**
   * Runs after every render of the root component: loads the enabled angles of a newly opened
   * game, keeps the chosen angle valid, loads the selected clip when it changed and restarts a
   * virtual range that changed on the same video.
   */
  afterRender(): void;
  /** The player's side of the review. */
  reviewPlayback: PlayerReviewPlayback;
  /** Hands moves between items to the cursor of Favorites or saved-playlist playback. */
  setPlaylistPlayback(cursor: PlaylistPlayback): void;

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

export const navigationModeSaveWarning = "Velic Zizi could not save this game's navigation mode preference.";
export const virtualClipSaveWarning = "Velic Zizi could not save the virtual clip. Your original video file was not changed.";

interface ArrowKeyPress {
  timerId: ReturnType<typeof setTimeout> | null;
  isHold: boolean;
  wasPlaying: boolean;
}

export function createPlayerController(dependencies: PlayerDependencies): PlayerController {
  const { review, storage } = dependencies;
  let playlistCursor = dependencies.playlist ?? inactivePlaylistPlayback;
  const playlist = () => playlistCursor;
  const subscribers = createSubscribers();
  let state: PlayerState = {
    selectedAngle: "",
    enabledAngles: [],
    isAngleChecklistOpen: false,
    isPlaying: false,
    playbackStatus: "Paused",
    videoError: "",
    videoCurrentTime: 0,
    videoDuration: 0,
    isMuted: loadPlayerMuted(storage),
    isLoopCurrentClipEnabled: loadLoopCurrentClip(storage),
    navigationMode: "clips",
    virtualClipMarkIn: null,
    virtualClipMarkOut: null,
    virtualClipStatus: "",
  };
  let elements: { video: () => HTMLVideoElement | null; frame: () => HTMLElement | null } = { video: () => null, frame: () => null };

  // Kept outside rendering.
  let lastStartedRowId = "";
  /** The row and URL the element was last loaded with; null while it holds nothing. */
  let loadedSource: { rowId: string; url: string } | null = null;
  /**
   * The load whose playback waits for its metadata. A new source takes a start position only once
   * it knows its media: WebKit's player given a time before that and then play() stays on the
   * first frame while reporting that it plays. So a load that needs a position (a virtual range,
   * a carried time jump) has it set when its metadata arrives, and starts playing after that.
   */
  let startAfterMetadata: { rowId: string; url: string } | null = null;
  /** The row and clip the virtual clip marks were taken on; marks never outlive their video. */
  let marksSource: { rowId: string; path: string } | null = null;
  let pendingTimeSeek: PendingTimeSeek | null = null;
  let isNavigationModeFixed = false;
  let clipDurationsByRow = new Map<string, number>();
  const arrowKeyPresses = new Map<ArrowKey, ArrowKeyPress>();
  let activeArrowHold: { key: ArrowKey; wasPlaying: boolean } | null = null;
  let reverseScrubTimer: ReturnType<typeof setInterval> | null = null;

  function update(change: Partial<PlayerState>): void {
    let changed = false;
    for (const key of Object.keys(change) as (keyof PlayerState)[]) {
      if (!Object.is(change[key], state[key])) changed = true;
    }
    if (!changed) return;
    state = { ...state, ...change };
    subscribers.notify();
  }

  const video = () => elements.video();

  // ---- Selection ----

  function selection(): PlayerSelection {
    const reviewState = review.state();
    const sets = review.rowSets();
    const gameFolder = reviewState?.loadedGame.gameFolder ?? "";
    const selectedRowId = reviewState?.selectedRowId ?? "";
    const selectedRow = (selectedRowId && sets?.rows.find((row) => row.id === selectedRowId)) || null;
    const enabledSet = enabledAngleSet(state.enabledAngles);
    const selectedClip = selectedRow ? clipForAngle(selectedRow, state.selectedAngle, enabledSet) : null;
    const selectedClipPath = selectedClip?.path ?? "";
    const source = videoSource(selectedClipPath, dependencies.convertFileSrc);
    const isPlayerActive = gameFolder !== "" && (!playlist().isActive() || playlist().hasCurrentItem());
    return {
      gameFolder,
      selectedRowId,
      selectedRow,
      selectedClip,
      selectedClipPath,
      selectedClipUrl: source.url,
      sourceError: source.error,
      range: virtualClipRange(selectedRow),
      isPlayerActive,
      url: isPlayerActive ? source.url : "",
      enabledSet,
      navigationRows: sets?.navigationRows ?? [],
    };
  }

  let lastAnglesKey: string | null = null;
  let lastLoadKey: string | null = null;
  let lastRangeKey: string | null = null;

  function afterRender(): void {
    const reviewState = review.state();
    const gameFolder = reviewState?.loadedGame.gameFolder ?? "";
    const detected = detectedAngles();
    const anglesKey = JSON.stringify([gameFolder, detected]);
    if (anglesKey !== lastAnglesKey) {
      lastAnglesKey = anglesKey;
      loadEnabledAngles(gameFolder, detected);
    }
    keepSelectedAngleValid();
    const current = selection();
    dropMarksOfAnotherVideo(current);
    const start = current.range?.startSeconds ?? null;
    const loadKey = JSON.stringify([current.selectedClipUrl, current.selectedClipPath, current.selectedRowId, start, current.isPlayerActive]);
    if (loadKey !== lastLoadKey) {
      lastLoadKey = loadKey;
      loadSelectedClip();
    }
    const rangeKey = JSON.stringify([current.selectedRowId, current.selectedClipUrl, current.selectedClipPath, start, current.range?.endSeconds ?? null]);
    if (rangeKey !== lastRangeKey) {
      lastRangeKey = rangeKey;
      restartRangeOnChange();
    }
  }

  // ---- Playback ----

  function reportPlaybackError(error: unknown, rawPath: string, url: string): void {
    const message = error instanceof Error ? error.message : "Video playback was blocked or failed.";
    update({ videoError: message });
    console.warn("Video playback error", { message, rawClipPath: rawPath, convertedVideoSrc: url });
  }

  /** Starts playback; a refused start leaves the player paused with the refusal shown. */
  function startPlayback(element: HTMLVideoElement, onRefused?: () => void): void {
    const current = selection();
    let started: Promise<void> | undefined;
    try {
      started = element.play();
    } catch (error) {
      refused(error);
      return;
    }
    started?.catch(refused);
    function refused(error: unknown): void {
      update({ isPlaying: false, playbackStatus: "Paused" });
      onRefused?.();
      reportPlaybackError(error, current.selectedClipPath, current.selectedClipUrl);
    }
  }

  function setTime(element: HTMLVideoElement, time: number): void {
    try {
      element.currentTime = time;
    } catch {
      // A refused seek leaves the element where it is.
    }
    update({ videoCurrentTime: time });
  }

  function togglePlayback(): void {
    const element = video();
    if (!element || !selection().url) return;
    if (startAfterMetadata) {
      // The clip is still loading and would start by itself: the toggle keeps it paused.
      cancelPendingStart();
      update({ isPlaying: false, playbackStatus: "Paused" });
    } else if (element.paused) startPlayback(element);
    else element.pause();
  }

  function cancelPendingStart(): void {
    startAfterMetadata = null;
  }

  function restartClip(): void {
    const element = video();
    const current = selection();
    if (!element || !current.url) return;
    setTime(element, rangeStart(current.range));
    startPlayback(element);
  }

  function playSelectedClip(): void {
    const element = video();
    if (!element || !selection().url) return;
    startPlayback(element);
  }

  function playRowOnDoubleClick(row: ReviewRow): void {
    if (row.status !== "matched" || row.clips.length === 0) return;
    const wasSelected = review.state()?.selectedRowId === row.id;
    review.selectRow(row);
    if (wasSelected) playSelectedClip();
  }

  function pauseForDrawing(): void {
    cancelArrowKeyPresses();
    const element = video();
    if (element && selection().url) {
      cancelPendingStart();
      element.pause();
    }
  }

  function refreshPlaybackTime(): void {
    const element = video();
    if (!element) {
      update({ videoCurrentTime: 0, videoDuration: 0 });
      return;
    }
    update({
      videoCurrentTime: Number.isFinite(element.currentTime) ? element.currentTime : 0,
      videoDuration: Number.isFinite(element.duration) ? element.duration : 0,
    });
  }

  function emptyElement(element: HTMLVideoElement): void {
    element.pause();
    element.playbackRate = 1;
    element.removeAttribute("src");
    element.load();
  }

  function loadSelectedClip(): void {
    const element = video();
    if (!element) return;
    const current = selection();
    if (!current.url || !current.isPlayerActive) {
      lastStartedRowId = "";
      loadedSource = null;
      cancelPendingStart();
      cancelArrowKeyPresses();
      emptyElement(element);
      update({
        isPlaying: false,
        playbackStatus: "Paused",
        videoError: current.isPlayerActive ? current.sourceError : "",
        videoCurrentTime: 0,
        videoDuration: 0,
      });
      clearVirtualClipMarks();
      return;
    }
    cancelArrowKeyPresses();
    element.playbackRate = 1;
    element.muted = state.isMuted;
    const isNewRow = current.selectedRowId !== lastStartedRowId;
    update({ videoError: "", videoCurrentTime: isNewRow ? rangeStart(current.range) : 0, videoDuration: 0 });
    element.load();
    lastStartedRowId = current.selectedRowId;
    loadedSource = { rowId: current.selectedRowId, url: current.url };
    // A source that starts at its beginning plays at once; one that needs a position gets it
    // with its metadata (handleVideoLoadedMetadata) and plays from there.
    const needsPosition = current.range !== null || pendingTimeSeek?.rowId === current.selectedRowId;
    if (needsPosition) {
      startAfterMetadata = loadedSource;
      return;
    }
    cancelPendingStart();
    startPlayback(element);
  }

  function restartRangeOnChange(): void {
    const element = video();
    const current = selection();
    if (!element || !current.url || !current.range || element.readyState < 1) return;
    setTime(element, current.range.startSeconds);
    startPlayback(element);
  }

  function handleVideoLoadedMetadata(): void {
    update({ videoError: "" });
    const element = video();
    const current = selection();
    // Metadata of a source the selection has already left (its load follows) positions nothing.
    const loaded = loadedSource;
    const isSelectedSource = loaded !== null && loaded.rowId === current.selectedRowId && loaded.url === current.url;
    if (element && current.range && isSelectedSource) setTime(element, current.range.startSeconds);
    refreshPlaybackTime();
    recordClipDuration();
    if (isSelectedSource) applyPendingTimeSeek();
    const waiting = startAfterMetadata;
    if (!waiting || waiting !== loaded) return;
    cancelPendingStart();
    // A jump that ran on into the next row has selected it: that row's load starts it.
    if (element && isSelectedSource && selection().selectedRowId === waiting.rowId) startPlayback(element);
  }

  function handleVideoError(): void {
    cancelPendingStart();
    const current = selection();
    const message = videoErrorText(video()?.error ?? null);
    update({ isPlaying: false, playbackStatus: "Paused", videoError: message });
    console.warn("Video load error", { message, rawClipPath: current.selectedClipPath, convertedVideoSrc: current.selectedClipUrl });
  }

  function scrubTo(value: number): void {
    const element = video();
    if (!element) return;
    const target = scrubTarget(value, selection().range);
    if (target === null) return;
    setTime(element, target);
  }

  function toggleFullscreen(): void {
    const frame = elements.frame();
    if (!frame) return;
    try {
      const request = document.fullscreenElement ? document.exitFullscreen?.() : frame.requestFullscreen?.();
      request?.catch(() => undefined);
    } catch {
      // A refused request changes nothing.
    }
  }

  function toggleMute(): void {
    const muted = !state.isMuted;
    update({ isMuted: muted });
    savePlayerMuted(muted, storage);
    const element = video();
    if (element) element.muted = muted;
  }

  function toggleLoopCurrentClip(): void {
    update({ isLoopCurrentClipEnabled: !state.isLoopCurrentClipEnabled });
    saveLoopCurrentClip(state.isLoopCurrentClipEnabled, storage);
  }

  // ---- Keys ----

  function isEditDataMode(): boolean {
    return review.state()?.isEditDataModeEnabled ?? false;
  }

  function playbackKeyDown(event: KeyboardEvent): void {
    const entry = playbackKeyOf(event);
    if (!entry) return;
    if (entry.kind === "arrow") {
      event.preventDefault();
      if (isEditDataMode() || event.repeat) return;
      startArrowPress(entry.key);
      return;
    }
    if (event.repeat) return;
    event.preventDefault();
    runTapAction(entry.action);
  }

  function runTapAction(action: TapAction): void {
    switch (action) {
      case "togglePlayback":
        togglePlayback();
        return;
      case "restartClip":
        restartClip();
        return;
      case "previousClip":
        navigateRow(-1, "first", { allowWrap: true });
        return;
      case "nextClip":
        navigateRow(1, "first", { allowWrap: true });
        return;
      default: {
        const unknownAction: never = action;
        return unknownAction;
      }
    }
  }

  function playbackKeyUp(event: KeyboardEvent): void {
    const key = arrowKeyOf(event.key);
    if (!key) return;
    event.preventDefault();
    if (isEditDataMode()) return;
    releaseArrowPress(key);
  }

  function startArrowPress(key: ArrowKey): void {
    if (arrowKeyPresses.has(key)) return;
    const press: ArrowKeyPress = { timerId: null, isHold: false, wasPlaying: false };
    press.timerId = setTimeout(() => {
      press.timerId = null;
      if (arrowKeyPresses.get(key) !== press || press.isHold) return;
      press.isHold = true;
      startArrowHold(key, press);
    }, arrowHoldDelayMs);
    arrowKeyPresses.set(key, press);
  }

  function releaseArrowPress(key: ArrowKey): void {
    const press = arrowKeyPresses.get(key);
    if (!press) return;
    if (press.timerId !== null) clearTimeout(press.timerId);
    arrowKeyPresses.delete(key);
    if (press.isHold) endArrowHold(key, true);
    else arrowTapAction(key);
  }

  function arrowTapAction(key: ArrowKey): void {
    const entry = arrowKeyEntry(key);
    const tap = state.navigationMode === "time" ? entry.timeTap : entry.clipsTap;
    if (typeof tap === "object") jumpBySeconds(tap.jumpSeconds);
    else runTapAction(tap);
  }

  function startArrowHold(key: ArrowKey, press: ArrowKeyPress): void {
    const element = video();
    if (!element || !selection().url || activeArrowHold) return;
    // A clip still loading towards its start counts as playing; the hold takes over its start.
    press.wasPlaying = !element.paused || startAfterMetadata !== null;
    cancelPendingStart();
    activeArrowHold = { key, wasPlaying: press.wasPlaying };
    element.playbackRate = 1;
    update({ playbackStatus: holdStatusText(key) });
    const { hold } = arrowKeyEntry(key);
    if (hold.kind === "play") {
      element.playbackRate = hold.rate;
      startPlayback(element, () => endArrowHold(key, false));
      return;
    }
    element.pause();
    update({ isPlaying: false });
    startReverseScrub(hold.stepSeconds);
  }

  function startReverseScrub(step: number): void {
    stopReverseScrub();
    const stepBack = () => {
      const element = video();
      if (!element) return;
      setTime(element, Math.max(0, validTime(element.currentTime) - step));
    };
    stepBack();
    reverseScrubTimer = setInterval(stepBack, reverseScrubIntervalMs);
  }

  function stopReverseScrub(): void {
    if (reverseScrubTimer !== null) clearInterval(reverseScrubTimer);
    reverseScrubTimer = null;
  }

  function endArrowHold(key: ArrowKey | null, resume: boolean): void {
    if (!activeArrowHold || (key !== null && activeArrowHold.key !== key)) return;
    const { wasPlaying } = activeArrowHold;
    activeArrowHold = null;
    stopReverseScrub();
    const element = video();
    if (!element) {
      update({ isPlaying: false, playbackStatus: "Paused" });
      return;
    }
    element.playbackRate = 1;
    if (resume && wasPlaying && selection().url) {
      update({ playbackStatus: "Playing" });
      startPlayback(element);
      return;
    }
    element.pause();
    update({ isPlaying: false, playbackStatus: "Paused" });
  }

  function cancelArrowKeyPresses(): void {
    for (const press of arrowKeyPresses.values()) if (press.timerId !== null) clearTimeout(press.timerId);
    arrowKeyPresses.clear();
    endArrowHold(null, false);
  }

  // ---- Navigation ----

  /** Selects a row with an angle; a move to another row scrolls the table to it. */
  function selectForPlayback(row: ReviewRow, angle: string): void {
    const isOtherRow = review.state()?.selectedRowId !== row.id;
    update({ selectedAngle: angle });
    review.selectRowForPlayback(row.id, isOtherRow);
  }

  function navigateRow(direction: Direction, angleStart: AngleStart = "first", options: { allowWrap?: boolean } = {}): boolean {
    const allowWrap = options.allowWrap ?? true;
    if (playlist().isActive()) return playlist().navigate(direction, allowWrap, { allAnglesStart: angleStart });
    const current = selection();
    const target = navigateRowTarget(current.navigationRows, current.selectedRowId, direction, allowWrap);
    if (!target) return false;
    selectForPlayback(target, angleStart === "last" ? lastAngleOfRow(target, current.enabledSet) : firstAngleOfRow(target, current.enabledSet));
    return true;
  }

  function stepAngleOrRow(direction: Direction, options: { allowWrap?: boolean } = {}): boolean {
    const current = selection();
    if (!current.selectedRow || !current.selectedClip) return navigateRow(direction, direction > 0 ? "first" : "last", options);
    const ordered = orderedClipsForAngles(current.selectedRow, current.enabledSet);
    const neighbour = neighbouringClip(ordered, current.selectedClip.path, direction);
    if (neighbour) {
      update({ selectedAngle: neighbour.angle });
      return true;
    }
    return navigateRow(direction, direction > 0 ? "first" : "last", options);
  }

  function stepClip(direction: Direction): boolean {
    return state.navigationMode === "time" ? stepAngleOrRow(direction, { allowWrap: true }) : navigateRow(direction, "first", { allowWrap: true });
  }

  function jumpBySeconds(seconds: number): boolean {
    const element = video();
    const current = selection();
    if (!element || !current.url || !current.selectedRow || !Number.isFinite(seconds) || seconds === 0) return false;
    const duration = validDuration(element.duration);
    const plan = jumpPlan(validTime(element.currentTime), duration, seconds);
    switch (plan.kind) {
      case "set":
        setTime(element, plan.time);
        return true;
      case "carry":
        if (!carryTimeSeek(plan.direction, plan.seconds, plan.position)) setTime(element, uncarriedTime(plan, duration));
        return true;
      default: {
        const unknownPlan: never = plan;
        return unknownPlan;
      }
    }
  }

  function carryTimeSeek(direction: Direction, seconds: number, position: SeekPosition): boolean {
    if (playlist().isActive()) return playlist().navigate(direction, false, { timeSeek: { seconds, position } });
    const current = selection();
    const row = adjacentRow(current.navigationRows, current.selectedRowId, direction);
    if (!row) return false;
    pendingTimeSeek = { rowId: row.id, position, seconds };
    const angle = state.selectedAngle || current.selectedClip?.angle || "";
    selectForPlayback(row, effectiveAngleForRow(row, angle, current.enabledSet));
    return true;
  }

  function applyPendingTimeSeek(): void {
    const element = video();
    const current = selection();
    const seek = pendingTimeSeek;
    if (!seek || !element || seek.rowId !== current.selectedRowId) return;
    const duration = validDuration(element.duration);
    if (duration <= 0) return;
    pendingTimeSeek = null;
    const plan = pendingSeekPlan(seek, duration);
    if (plan.kind === "carry" && carryTimeSeek(plan.direction, plan.seconds, plan.position)) return;
    const time = plan.kind === "set" ? plan.time : heldSeekTime(seek, duration);
    setTime(element, clampToRange(time, current.range));
  }

  function handleClipEnded(): void {
    cancelArrowKeyPresses();
    refreshPlaybackTime();
    if (!advanceAtClipEnd()) update({ isPlaying: false, playbackStatus: "Paused" });
  }

  function handleTimeUpdate(): void {
    refreshPlaybackTime();
    holdVirtualRange();
  }

  function holdVirtualRange(): void {
    const element = video();
    const current = selection();
    const range = current.range;
    if (!element || !current.url || !range || activeArrowHold) return;
    const time = element.currentTime;
    if (time < range.startSeconds - virtualRangeToleranceSeconds) {
      setTime(element, range.startSeconds);
      return;
    }
    if (time < range.endSeconds - virtualRangeToleranceSeconds) return;
    cancelArrowKeyPresses();
    setTime(element, range.endSeconds);
    const advanced = advanceAtClipEnd();
    const after = selection();
    const stayed = after.selectedRowId === current.selectedRowId && after.selectedClipPath === current.selectedClipPath;
    if (!advanced || (!state.isLoopCurrentClipEnabled && stayed)) {
      element.pause();
      update({ isPlaying: false, playbackStatus: "Paused" });
    }
  }

  function advanceAtClipEnd(): boolean {
    if (state.isLoopCurrentClipEnabled) return loopToNextAngle();
    const playlistSelected = (review.state()?.activePlaylistId ?? "") !== "";
    return stepAngleOrRow(1, { allowWrap: !playlistSelected && !playlist().isActive() });
  }

  function loopToNextAngle(): boolean {
    const current = selection();
    if (!current.selectedRow || !current.selectedClip) return false;
    const ordered = orderedClipsForAngles(current.selectedRow, current.enabledSet);
    const next = nextLoopClip(ordered, current.selectedClip.path);
    if (!next) return false;
    if (next.path === current.selectedClip.path) restartClip();
    else update({ selectedAngle: next.angle });
    return true;
  }

  // ---- Navigation mode ----

  function isPlaylistPlayback(): boolean {
    return playlist().isActive();
  }

  function recordClipDuration(): void {
    const element = video();
    const current = selection();
    if (!element || !current.selectedRow) return;
    const duration = element.duration;
    if (!Number.isFinite(duration) || duration <= 0) return;
    const value = current.range ? current.range.duration : duration;
    if (clipDurationsByRow.get(current.selectedRow.id) === value) return;
    clipDurationsByRow = new Map(clipDurationsByRow).set(current.selectedRow.id, value);
    const overlay = review.state()?.gameOverlay ?? null;
    if (isPlaylistPlayback() || isNavigationModeFixed || savedNavigationMode(overlay)) return;
    update({ navigationMode: navigationModeFromDurations(review.rowSets()?.playableRows ?? [], clipDurationsByRow) });
  }

  function changeNavigationMode(mode: NavigationMode): void {
    if (mode === state.navigationMode) return;
    isNavigationModeFixed = true;
    update({ navigationMode: mode });
    if (!isPlaylistPlayback()) void saveNavigationMode(mode);
  }

  async function saveNavigationMode(mode: NavigationMode): Promise<void> {
    const gameFolder = review.state()?.loadedGame.gameFolder ?? "";
    if (gameFolder === "") return;
    const before = review.state()?.gameOverlay ?? createGameOverlay(gameFolder);
    const after = updateOverlaySettings(before, (settings) => ({ ...settings, playbackNavigationMode: mode }));
    const session = review.gameSession();
    review.showOverlay({ gameOverlay: after, overlayWarning: "" });
    try {
      const saved = await review.writeOverlay(after);
      if (review.state()?.gameOverlay === after) review.showOverlay({ gameOverlay: saved });
    } catch (error) {
      // The warning belongs to the game the choice was made in.
      if (review.gameSession() === session) review.showOverlay({ overlayWarning: navigationModeSaveWarning });
      console.warn("Navigation mode save error", { gameFolder, message: errorMessageText(error) });
    }
  }

  // ---- Angles ----

  function loadEnabledAngles(gameFolder: string, detected: readonly string[]): void {
    const enabled = enabledAnglesForGame(gameFolder, detected, storage);
    update({
      enabledAngles: sameList(enabled, state.enabledAngles) ? state.enabledAngles : enabled,
      isAngleChecklistOpen: false,
    });
  }

  function toggleAngle(angle: string): void {
    const detected = detectedAngles();
    const next = toggledAngles(state.enabledAngles, detected, angle);
    if (next === state.enabledAngles) return;
    const switchedOff = state.enabledAngles.includes(angle) && !next.includes(angle);
    update({ enabledAngles: [...next] });
    saveEnabledAngles(review.state()?.loadedGame.gameFolder ?? "", next, detected, storage);
    if (switchedOff && state.selectedAngle === angle) {
      const row = selection().selectedRow;
      update({ selectedAngle: effectiveAngleForRow(row, "", enabledAngleSet(next)) });
    }
  }

  function detectedAngles(): string[] {
    return anglesOfClips(review.state()?.loadedGame.clips ?? []);
  }

  function keepSelectedAngleValid(): void {
    const current = selection();
    if (!current.selectedRow) return;
    const effective = effectiveAngleForRow(current.selectedRow, state.selectedAngle, current.enabledSet);
    if (effective !== state.selectedAngle) update({ selectedAngle: effective });
  }

  // ---- Virtual clips ----

  function canMarkVirtualClip(): boolean {
    const current = selection();
    const kind = current.selectedRow?.rowKind;
    return current.isPlayerActive && (kind === "physical" || kind === "sourceVideo") && current.selectedClip !== null && current.url !== "";
  }

  function markAt(which: "virtualClipMarkIn" | "virtualClipMarkOut"): void {
    const element = video();
    const current = selection();
    if (!element || !current.url || !canMarkVirtualClip()) return;
    dropMarksOfAnotherVideo(current);
    marksSource = { rowId: current.selectedRowId, path: current.selectedClipPath };
    update({ [which]: validTime(element.currentTime), virtualClipStatus: "" });
  }

  function clearVirtualClipMarks(): void {
    marksSource = null;
    update({ virtualClipMarkIn: null, virtualClipMarkOut: null, virtualClipStatus: "" });
  }

  /** Marks taken on another row or clip than the selected one are dropped (the status stays). */
  function dropMarksOfAnotherVideo(current: PlayerSelection): void {
    if (state.virtualClipMarkIn === null && state.virtualClipMarkOut === null) return;
    if (marksSource && marksSource.rowId === current.selectedRowId && marksSource.path === current.selectedClipPath) return;
    marksSource = null;
    update({ virtualClipMarkIn: null, virtualClipMarkOut: null });
  }

  async function saveVirtualClip(): Promise<void> {
    const current = selection();
    const kind = current.selectedRow?.rowKind;
    if (current.gameFolder === "" || !current.selectedRow || (kind !== "physical" && kind !== "sourceVideo") || !current.selectedClip) {
      update({ virtualClipStatus: "Select a source video first." });
      return;
    }
    dropMarksOfAnotherVideo(current);
    const { virtualClipMarkIn: markIn, virtualClipMarkOut: markOut } = state;
    if (markIn === null || markOut === null) {
      update({ virtualClipStatus: "Set Mark In and Mark Out first." });
      return;
    }
    const range = markedRange(markIn, markOut);
    if (!canSaveMarkedRange(markIn, markOut)) {
      update({ virtualClipStatus: "Clip must be at least 1 second." });
      return;
    }
    const source = virtualClipSource(current.selectedRow, current.selectedClip, current.gameFolder);
    const before = review.state()?.gameOverlay ?? createGameOverlay(current.gameFolder);
    const { virtualClip, overlay: after } = addVirtualClip(before, {
      sourceVideoId: current.selectedRow.id,
      sourceFilePath: source.path,
      ...(source.relativePath ? { sourceRelativePath: source.relativePath } : {}),
      sourceFileName: source.name,
      startSeconds: range.start,
      endSeconds: range.end,
      name: virtualClipDefaultName(range.start, range.end),
      source: "manual",
    });
    const session = review.gameSession();
    review.showOverlay({ gameOverlay: after });
    update({ virtualClipStatus: "Saving clip..." });
    let snapshotTaken: boolean;
    try {
      snapshotTaken = await dependencies.takeAutomaticSnapshot("beforeMetadataChange");
    } catch {
      snapshotTaken = false;
    }
    // The clip is written to its own game's file whatever is open by then; the result (status,
    // marks, selection, warning) is shown only while that game is still the open one.
    const isSameGame = () => review.gameSession() === session;
    try {
      const saved = await review.writeOverlay(after);
      if (!isSameGame()) return;
      const isShown = review.state()?.gameOverlay === after;
      marksSource = null;
      update({
        virtualClipMarkIn: null,
        virtualClipMarkOut: null,
        virtualClipStatus: snapshotTaken ? "Clip saved." : "Clip saved. Automatic recovery snapshot could not be created.",
        selectedAngle: virtualClipAngle,
      });
      review.showOverlay({ ...(isShown ? { gameOverlay: saved } : {}), activePlaylistId: "" });
      review.selectRowForPlayback(virtualClip.id, true);
    } catch (error) {
      if (isSameGame()) {
        update({ virtualClipStatus: "Save failed." });
        review.showOverlay({ overlayWarning: virtualClipSaveWarning });
      }
      console.warn("Virtual clip save error", { gameFolder: current.gameFolder, sourceFilePath: source.path, message: errorMessageText(error) });
    }
  }

  // ---- The review's side ----

  function commitOpen(open: PlaybackOnOpen): void {
    cancelArrowKeyPresses();
    clearVirtualClipMarks();
    lastStartedRowId = "";
    clipDurationsByRow = new Map();
    pendingTimeSeek = open.pendingTimeSeek
      ? { rowId: open.pendingTimeSeek.rowId, position: open.pendingTimeSeek.position, seconds: open.pendingTimeSeek.seconds }
      : null;
    const change: Partial<PlayerState> = {
      videoError: "",
      enabledAngles: open.enabledAngles,
      selectedAngle: open.selectedAngle,
      isAngleChecklistOpen: false,
    };
    if (open.resolveNavigationMode) {
      isNavigationModeFixed = savedNavigationMode(open.overlay) !== undefined;
      change.navigationMode = resolveNavigationMode(open.overlay, open.clips, open.sourceVideos);
    }
    update(change);
  }

  function stopPlayback(): void {
    update({ isPlaying: false, playbackStatus: "Paused", videoCurrentTime: 0, videoDuration: 0 });
  }

  function unloadVideo(): void {
    loadedSource = null;
    cancelPendingStart();
    const element = video();
    if (element) emptyElement(element);
  }

  function resetOnClose(): void {
    cancelArrowKeyPresses();
    unloadVideo();
    lastStartedRowId = "";
    pendingTimeSeek = null;
    marksSource = null;
    isNavigationModeFixed = false;
    clipDurationsByRow = new Map();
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
    enabledAnglesForGame: (gameFolder, clips) => enabledAnglesForGame(gameFolder, anglesOfClips(clips), storage),
    firstAngleOfRow: (row, enabled) => firstAngleOfRow(row, enabledAngleSet(enabled)),
    lastAngleOfRow: (row, enabled) => lastAngleOfRow(row, enabledAngleSet(enabled)),
    enabledAngles: () => state.enabledAngles,
    selectedAngle: () => state.selectedAngle,
    setSelectedAngle: (angle) => update({ selectedAngle: angle }),
    unloadVideo,
    stopPlayback,
    clearVirtualClipMarks,
    commitOpen,
    resetOnClose,
  };

  return {
    getSnapshot: () => state,
    subscribe: subscribers.subscribe,
    attachElements(next) {
      elements = next;
      // Another element (the panel mounted again) has loaded nothing yet: the next render loads it.
      lastLoadKey = null;
      lastRangeKey = null;
    },
    selection,
    afterRender,
    reviewPlayback,
    setPlaylistPlayback(cursor) {
      playlistCursor = cursor;
    },
    togglePlayback,
    pause() {
      cancelPendingStart();
      video()?.pause();
      update({ isPlaying: false, playbackStatus: "Paused" });
    },
    restartClip,
    playSelectedClip,
    playRowOnDoubleClick,
    pauseForDrawing,
    refreshPlaybackTime,
    loadSelectedClip,
    restartRangeOnChange,
    handleVideoCanPlay: () => update({ videoError: "" }),
    handleVideoLoadedMetadata,
    handleVideoError,
    handleVideoPlay: () => update({ isPlaying: true, playbackStatus: activeArrowHold ? holdStatusText(activeArrowHold.key) : "Playing", videoError: "" }),
    handleVideoPause: () => update(activeArrowHold ? { isPlaying: false } : { isPlaying: false, playbackStatus: "Paused" }),
    handleTimeUpdate,
    handleClipEnded,
    scrubTo,
    toggleFullscreen,
    toggleMute,
    toggleLoopCurrentClip,
    reportPlaybackError,
    playbackKeyDown,
    playbackKeyUp,
    cancelArrowKeyPresses,
    isArrowHoldActive: () => activeArrowHold !== null,
    navigateRow,
    stepAngleOrRow,
    stepClip,
    jumpBySeconds,
    carryTimeSeek,
    applyPendingTimeSeek,
    setPendingTimeSeek(seek) {
      pendingTimeSeek = seek;
    },
    changeNavigationMode,
    recordClipDuration,
    setNavigationMode(mode, fixed) {
      isNavigationModeFixed = fixed;
      update({ navigationMode: mode });
    },
    startPlaylistPlayback() {
      cancelArrowKeyPresses();
      cancelPendingStart();
      video()?.pause();
      isNavigationModeFixed = true;
      update({ playbackStatus: "Paused", navigationMode: "clips" });
    },
    restoreGameNavigationMode() {
      const reviewState = review.state();
      const game = reviewState?.loadedGame;
      const overlay = reviewState?.gameOverlay ?? null;
      isNavigationModeFixed = savedNavigationMode(overlay) !== undefined;
      update({ navigationMode: game && game.gameFolder !== "" && overlay ? resolveNavigationMode(overlay, game.clips, game.sourceVideos) : "clips" });
    },
    loadEnabledAngles,
    toggleAngle,
    keepSelectedAngleValid,
    toggleAngleChecklist: () => update({ isAngleChecklistOpen: !state.isAngleChecklistOpen }),
    closeAngleChecklist: () => update({ isAngleChecklistOpen: false }),
    markVirtualClipIn: () => markAt("virtualClipMarkIn"),
    markVirtualClipOut: () => markAt("virtualClipMarkOut"),
    clearVirtualClipMarks,
    saveVirtualClip,
    canMarkVirtualClip,
  };
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((entry, index) => entry === b[index]);
}

/** The sport of the open game, as the details bar reads it. */
export function openGameSport(reviewState: ReviewState | null): string {
  return gameSportProfileId(reviewState?.gameOverlay?.settings);
}
