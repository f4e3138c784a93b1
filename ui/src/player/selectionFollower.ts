// How the player follows the review's selection and loaded game and its own angle choice. It
// subscribes to both and follows once the change in hand is complete: the review sets the
// player's angle before it publishes its row, and a move sets the angle and then selects the
// row, so the follow runs after the current task's synchronous work, with both sides settled.
// It then loads the enabled angles of a newly opened game, keeps the chosen angle valid, drops
// marks of another video, loads the selected clip when it changed and restarts a virtual range
// that changed on the same video.
//
// The panel's video element reads its source from a child the page draws, so a clip is loaded
// only once the panel has been drawn for the selected row and source (`sourceShown`); before
// that, a load would read the previous source again.
//
// Loading into an element that holds a source first stops that source's media pipeline, and the
// new one starts at once: work on the page's main thread and the compositor's. While the element
// is paused, the change the coach looks at is the table's (a row clicked, the next cell editor, a
// search), so such a load waits until the frame that shows the new selection is on screen, which
// is when the frame after it begins, and starts in the task after that. A playing element (the
// player's own moves to the next clip, a jump into the next row) and an empty one load at once. A
// change during the wait is followed then as one load of the latest selection.
import type { MediaElement } from "./mediaElement";
import type { PlayerAngles } from "./playerAngles";
import type { PlayerCell, PlayerSelection } from "./playerState";
import type { PlayerVirtualClips } from "./playerVirtualClips";

export interface SelectionFollower {
  /** Follows now what changed (also what a scheduled follow would). */
  follow(): void;
  /** The panel is drawn for this row, its element holding this source ("" for none). */
  sourceShown(url: string, rowId: string): void;
  /** Another element (the panel mounted again): nothing is loaded in it yet. */
  forgetLoads(): void;
  /** Follows after the current task's synchronous work (coalesced). */
  schedule(): void;
}

interface FollowParts {
  angles: PlayerAngles;
  marks: PlayerVirtualClips;
  media: MediaElement;
}

/** What makes a new load: another source, row, start or activity. */
function loadKeyOf(current: PlayerSelection): readonly unknown[] {
  return [current.selectedClipUrl, current.selectedClipPath, current.selectedRowId, current.range?.startSeconds ?? null, current.isPlayerActive];
}

/** What restarts a virtual range on the loaded video: its row, source, start or end. */
function rangeKeyOf(current: PlayerSelection): readonly unknown[] {
  return [current.selectedRowId, current.selectedClipUrl, current.selectedClipPath, current.range?.startSeconds ?? null, current.range?.endSeconds ?? null];
}

/** How long a load waits for a frame at most (no frames come while the window is hidden). */
const frameWaitLimitMs = 100;

/** Whether the element holds a source, whose pipeline a new load stops first. */
function holdsSource(element: HTMLVideoElement | null): boolean {
  return typeof element?.currentSrc === "string" && element.currentSrc !== "";
}

/**
 * Runs `run` once, in a task after the next frame is on screen: the frame after it has begun (or
 * after the limit).
 */
function afterFrameShown(run: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    clearTimeout(limit);
    run();
  };
  const limit = setTimeout(once, frameWaitLimitMs);
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(once, 0)));
}

function sameValues(a: readonly unknown[] | null, b: readonly unknown[]): boolean {
  return a !== null && a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

export function createSelectionFollower(cell: PlayerCell, parts: FollowParts): SelectionFollower {
  let lastAngles: readonly unknown[] | null = null;
  let lastLoad: readonly unknown[] | null = null;
  let lastRange: readonly unknown[] | null = null;
  /** The row and source the panel is drawn for; null while no panel has reported one. */
  let shown: { url: string; rowId: string } | null = null;
  let isScheduled = false;
  /** A load waits for the next frame to show ("waiting"); once it has, the follow loads ("drawn"). */
  let frameWait: "none" | "waiting" | "drawn" = "none";
  let isFollowing = false;
  let followAgain = false;

  function followOnce(): void {
    const gameFolder = cell.review.state()?.loadedGame.gameFolder ?? "";
    const detected = parts.angles.detectedAngles();
    const anglesKey = [gameFolder, ...detected];
    if (!sameValues(lastAngles, anglesKey)) {
      lastAngles = anglesKey;
      parts.angles.loadEnabledAngles(gameFolder, detected);
    }
    parts.angles.keepSelectedAngleValid();
    const current = cell.selection();
    parts.marks.dropMarksOfAnotherVideo(current);
    const loadKey = loadKeyOf(current);
    const rangeKey = rangeKeyOf(current);
    if (!sameValues(lastLoad, loadKey)) {
      // A new load starts the range itself; until the element shows the source, it waits.
      lastRange = rangeKey;
      const element = cell.video();
      if (element && (shown?.url !== current.url || shown.rowId !== current.selectedRowId)) return;
      if (frameWait !== "drawn" && holdsSource(element) && element?.paused) {
        waitForFrame();
        return;
      }
      lastLoad = loadKey;
      parts.media.loadSelectedClip();
      return;
    }
    if (!sameValues(lastRange, rangeKey)) {
      lastRange = rangeKey;
      parts.media.restartRangeOnChange();
    }
  }

  function waitForFrame(): void {
    if (frameWait === "waiting") return;
    frameWait = "waiting";
    afterFrameShown(() => {
      frameWait = "drawn";
      try {
        follow();
      } finally {
        frameWait = "none";
      }
    });
  }

  function follow(): void {
    if (isFollowing) {
      followAgain = true;
      return;
    }
    isFollowing = true;
    try {
      // What a follow changes (an angle kept valid) is followed in the same pass.
      for (let pass = 0; pass < 5; pass += 1) {
        followAgain = false;
        followOnce();
        if (!followAgain) break;
      }
    } finally {
      isFollowing = false;
    }
  }

  function schedule(): void {
    if (isScheduled) return;
    isScheduled = true;
    queueMicrotask(() => {
      isScheduled = false;
      follow();
    });
  }

  return {
    follow,
    sourceShown(url, rowId) {
      shown = { url, rowId };
      follow();
    },
    forgetLoads() {
      lastLoad = null;
      lastRange = null;
    },
    schedule,
  };
}
