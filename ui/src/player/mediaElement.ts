// The video element and its loading: loading the selected clip, starting, pausing and seeking,
// and the media events. What the other parts of the player do when a
// clip loads, ends or gets its metadata comes in as `MediaEvents`.
import { playbackStallCheckMs, unaskedPlayWindowMs } from "./constants";
import { createStallDetector } from "./playbackStall";
import { rangeStart, videoErrorText } from "./playerTime";
import type { PlayerCell } from "./playerState";

/** What the other parts of the player add to the element's loading. */
export interface MediaEvents {
  /** Ends every arrow press (a new load, an unload). */
  cancelArrowKeyPresses(): void;
  clearVirtualClipMarks(): void;
  /** True when the row's load has a time jump waiting for its metadata. */
  hasPendingTimeSeek(rowId: string): boolean;
  /** The selected source's metadata arrived: the clip's duration is known. */
  metadataLoaded(isSelectedSource: boolean): void;
  /** The status while an arrow key's hold plays; null without a hold. */
  holdStatus(): string | null;
}

export interface MediaElement {
  /** Starts playback; a refused start leaves the player paused with the refusal shown. */
  startPlayback(element: HTMLVideoElement, onRefused?: () => void): void;
  setTime(element: HTMLVideoElement, time: number): void;
  /** True while a load waits for its metadata before it starts playing. */
  isStartPending(): boolean;
  cancelPendingStart(): void;
  /** Pauses the video: not playing, status "Paused". */
  pause(): void;
  refreshPlaybackTime(): void;
  loadSelectedClip(): void;
  restartRangeOnChange(): void;
  /** Lets the element go of its file. */
  unloadVideo(): void;
  /** A new game or none: the next load counts as a new row. */
  forgetStartedRow(): void;
  handleVideoCanPlay(): void;
  handleVideoLoadedMetadata(): void;
  handleVideoError(): void;
  handleVideoPlay(): void;
  handleVideoPause(): void;
  reportPlaybackError(error: unknown, rawPath: string, url: string): void;
}

export function createMediaElement(cell: PlayerCell, events: MediaEvents): MediaElement {
  const { update, selection, video } = cell;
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
  /** A source loaded again because its playback stood still: where and how fast it goes on. */
  let resumeAfterReload: { source: { rowId: string; url: string }; time: number; rate: number } | null = null;
  const stall = createStallDetector();
  let stallTimer: ReturnType<typeof setInterval> | null = null;
  /** When the element last paused, and whether a start was asked for since. */
  let lastPause = { at: Number.NEGATIVE_INFINITY, startAskedSince: true };

  function reportPlaybackError(error: unknown, rawPath: string, url: string): void {
    update({ videoError: playbackErrorText(error, rawPath, url) });
  }

  function startPlayback(element: HTMLVideoElement, onRefused?: () => void): void {
    const current = selection();
    lastPause.startAskedSince = true;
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
    seekElement(element, time);
    update({ videoCurrentTime: time });
  }

  function cancelPendingStart(): void {
    startAfterMetadata = null;
  }

  function watchForStall(): void {
    if (stallTimer === null) stallTimer = setInterval(checkForStall, playbackStallCheckMs);
  }

  function stopStallWatch(): void {
    if (stallTimer !== null) clearInterval(stallTimer);
    stallTimer = null;
    stall.reset();
  }

  function checkForStall(): void {
    const element = video();
    if (!element || element.paused) {
      stopStallWatch();
      return;
    }
    if (stall.check(element)) reloadStalledSource(element);
  }

  /** Loads the source again and goes on playing from the time it stood at. */
  function reloadStalledSource(element: HTMLVideoElement): void {
    const source = loadedSource;
    if (!source) return;
    const time = element.currentTime;
    console.warn("Playback stood still; the clip is loaded again at its time", { time, convertedVideoSrc: source.url });
    resumeAfterReload = { source, time, rate: element.playbackRate };
    element.load();
    startAfterMetadata = source;
  }

  function refreshPlaybackTime(): void {
    update(playbackTimesOf(video()));
  }

  function loadSelectedClip(): void {
    const element = video();
    if (!element) return;
    const current = selection();
    resumeAfterReload = null;
    stopStallWatch();
    if (!current.url || !current.isPlayerActive) {
      lastStartedRowId = "";
      loadedSource = null;
      cancelPendingStart();
      events.cancelArrowKeyPresses();
      emptyElement(element);
      update({
        isPlaying: false,
        playbackStatus: "Paused",
        videoError: current.isPlayerActive ? current.sourceError : "",
        videoCurrentTime: 0,
        videoDuration: 0,
      });
      events.clearVirtualClipMarks();
      return;
    }
    events.cancelArrowKeyPresses();
    element.playbackRate = 1;
    element.muted = cell.state().isMuted;
    const isNewRow = current.selectedRowId !== lastStartedRowId;
    update({ videoError: "", videoCurrentTime: isNewRow ? rangeStart(current.range) : 0, videoDuration: 0 });
    element.load();
    lastStartedRowId = current.selectedRowId;
    loadedSource = { rowId: current.selectedRowId, url: current.url };
    // A source that starts at its beginning plays at once; one that needs a position gets it
    // with its metadata (handleVideoLoadedMetadata) and plays from there.
    const needsPosition = current.range !== null || events.hasPendingTimeSeek(current.selectedRowId);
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
    const resume = resumeAfterReload !== null && resumeAfterReload.source === loaded && isSelectedSource ? resumeAfterReload : null;
    resumeAfterReload = null;
    if (element && resume) {
      setTime(element, resume.time);
      element.playbackRate = resume.rate;
    } else if (element && current.range && isSelectedSource) {
      setTime(element, current.range.startSeconds);
    }
    refreshPlaybackTime();
    events.metadataLoaded(isSelectedSource);
    const waiting = startAfterMetadata;
    if (!waiting || waiting !== loaded) return;
    cancelPendingStart();
    // A jump that ran on into the next row has selected it: that row's load starts it.
    if (element && isSelectedSource && selection().selectedRowId === waiting.rowId) startPlayback(element);
  }

  function handleVideoError(): void {
    cancelPendingStart();
    stopStallWatch();
    const current = selection();
    const message = videoErrorText(video()?.error ?? null);
    update({ isPlaying: false, playbackStatus: "Paused", videoError: message });
    console.warn("Video load error", { message, rawClipPath: current.selectedClipPath, convertedVideoSrc: current.selectedClipUrl });
  }

  function unloadVideo(): void {
    loadedSource = null;
    resumeAfterReload = null;
    cancelPendingStart();
    stopStallWatch();
    const element = video();
    if (element) emptyElement(element);
  }

  return {
    startPlayback,
    setTime,
    isStartPending: () => startAfterMetadata !== null,
    cancelPendingStart,
    pause() {
      cancelPendingStart();
      video()?.pause();
      update({ isPlaying: false, playbackStatus: "Paused" });
    },
    refreshPlaybackTime,
    loadSelectedClip,
    restartRangeOnChange,
    unloadVideo,
    forgetStartedRow() {
      lastStartedRowId = "";
    },
    handleVideoCanPlay: () => update({ videoError: "" }),
    handleVideoLoadedMetadata,
    handleVideoError,
    handleVideoPlay() {
      // A pause asked for while WebKit's pipeline still changes state (a rate change, a seek) can
      // be undone when the pipeline gets to playing: the element then plays by itself. A start
      // nobody asked for right after a pause is that: pause again.
      const element = video();
      if (element && !lastPause.startAskedSince && performance.now() - lastPause.at < unaskedPlayWindowMs) {
        element.pause();
        return;
      }
      watchForStall();
      update({ isPlaying: true, playbackStatus: events.holdStatus() ?? "Playing", videoError: "" });
    },
    handleVideoPause() {
      lastPause = { at: performance.now(), startAskedSince: false };
      stopStallWatch();
      update(events.holdStatus() !== null ? { isPlaying: false } : { isPlaying: false, playbackStatus: "Paused" });
    },
    reportPlaybackError,
  };
}

/** Stops the element and lets it go of its file. */
function emptyElement(element: HTMLVideoElement): void {
  element.pause();
  element.playbackRate = 1;
  element.removeAttribute("src");
  element.load();
}

function seekElement(element: HTMLVideoElement, time: number): void {
  try {
    element.currentTime = time;
  } catch {
    // A refused seek leaves the element where it is.
  }
}

/** The sentence of a refused or failed start, warned with the clip's paths. */
function playbackErrorText(error: unknown, rawPath: string, url: string): string {
  const message = error instanceof Error ? error.message : "Video playback was blocked or failed.";
  console.warn("Video playback error", { message, rawClipPath: rawPath, convertedVideoSrc: url });
  return message;
}

/** The element's time and duration as the panel shows them; 0 for none. */
function playbackTimesOf(element: HTMLVideoElement | null): { videoCurrentTime: number; videoDuration: number } {
  if (!element) return { videoCurrentTime: 0, videoDuration: 0 };
  return {
    videoCurrentTime: Number.isFinite(element.currentTime) ? element.currentTime : 0,
    videoDuration: Number.isFinite(element.duration) ? element.duration : 0,
  };
}
