// The playback keys: a tap of Space, R or an arrow runs its action; an arrow held past the hold
// delay plays fast forward or scrubs back until it is released, then playback resumes as it was.
import { arrowHoldDelayMs, reverseScrubIntervalMs } from "./constants";
import { arrowKeyEntry, arrowKeyOf, holdStatusText, playbackKeyOf, type ArrowKey, type TapAction } from "./keyTable";
import type { MediaElement } from "./mediaElement";
import type { PlaybackControls } from "./playbackControls";
import type { Direction } from "./navigation";
import type { AngleStart, PlayerCell } from "./playerState";
import { validTime } from "./playerTime";

/** The moves a tap asks of the player's navigation. */
export interface KeyMoves {
  navigateRow(direction: Direction, angleStart: AngleStart, options: { allowWrap?: boolean }): boolean;
  jumpBySeconds(seconds: number): boolean;
}

export interface ArrowKeyHolds {
  playbackKeyDown(event: KeyboardEvent): void;
  playbackKeyUp(event: KeyboardEvent): void;
  cancelArrowKeyPresses(): void;
  /** True while an arrow key's hold is in effect. */
  isArrowHoldActive(): boolean;
  /** The status a playing hold shows; null without a hold. */
  holdStatus(): string | null;
}

interface ArrowKeyPress {
  timerId: ReturnType<typeof setTimeout> | null;
  isHold: boolean;
  wasPlaying: boolean;
}

export function createArrowKeyHolds(cell: PlayerCell, media: MediaElement, controls: PlaybackControls, moves: KeyMoves): ArrowKeyHolds {
  const { update, selection, video, review } = cell;
  const arrowKeyPresses = new Map<ArrowKey, ArrowKeyPress>();
  let activeArrowHold: { key: ArrowKey; wasPlaying: boolean } | null = null;
  const reverseScrub = createRepeater(reverseScrubIntervalMs);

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
        controls.togglePlayback();
        return;
      case "restartClip":
        controls.restartClip();
        return;
      case "previousClip":
        moves.navigateRow(-1, "first", { allowWrap: true });
        return;
      case "nextClip":
        moves.navigateRow(1, "first", { allowWrap: true });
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
    const tap = cell.state().navigationMode === "time" ? entry.timeTap : entry.clipsTap;
    if (typeof tap === "object") moves.jumpBySeconds(tap.jumpSeconds);
    else runTapAction(tap);
  }

  function startArrowHold(key: ArrowKey, press: ArrowKeyPress): void {
    const element = video();
    if (!element || !selection().url || activeArrowHold) return;
    // A clip still loading towards its start counts as playing; the hold takes over its start.
    press.wasPlaying = !element.paused || media.isStartPending();
    media.cancelPendingStart();
    activeArrowHold = { key, wasPlaying: press.wasPlaying };
    element.playbackRate = 1;
    update({ playbackStatus: holdStatusText(key) });
    const { hold } = arrowKeyEntry(key);
    if (hold.kind === "play") {
      element.playbackRate = hold.rate;
      media.startPlayback(element, () => endArrowHold(key, false));
      return;
    }
    element.pause();
    update({ isPlaying: false });
    startReverseScrub(hold.stepSeconds);
  }

  function startReverseScrub(step: number): void {
    reverseScrub.start(() => {
      const element = video();
      if (!element) return;
      media.setTime(element, Math.max(0, validTime(element.currentTime) - step));
    });
  }

  function endArrowHold(key: ArrowKey | null, resume: boolean): void {
    if (!activeArrowHold || (key !== null && activeArrowHold.key !== key)) return;
    const { wasPlaying } = activeArrowHold;
    activeArrowHold = null;
    reverseScrub.stop();
    const element = video();
    if (!element) {
      update({ isPlaying: false, playbackStatus: "Paused" });
      return;
    }
    element.playbackRate = 1;
    if (resume && wasPlaying && selection().url) {
      update({ playbackStatus: "Playing" });
      media.startPlayback(element);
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

  return {
    playbackKeyDown,
    playbackKeyUp,
    cancelArrowKeyPresses,
    isArrowHoldActive: () => activeArrowHold !== null,
    holdStatus: () => (activeArrowHold ? holdStatusText(activeArrowHold.key) : null),
  };
}

/** A step taken at once and then every interval until stopped. */
function createRepeater(intervalMs: number): { start(step: () => void): void; stop(): void } {
  let timer: ReturnType<typeof setInterval> | null = null;
  const stop = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  return {
    start(step) {
      stop();
      step();
      timer = setInterval(step, intervalMs);
    },
    stop,
  };
}
