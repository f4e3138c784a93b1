// Playback that stands still while it reports that it plays. Under load, WebKit's media pipeline
// can pause itself to buffer right after a seek and, when the file has finished downloading
// meanwhile, never resume: the element stays unpaused with data ahead (ready state 3 or 4) and
// its time stays put. Neither pause and play nor a seek brings it back; loading the source again
// and going on from the same time does. The element's state is checked at a fixed interval while
// it plays; this decides from those checks when it stood still.
import { playbackStallChecks } from "./constants";

/** What one check reads of the element. */
export interface PlaybackSample {
  currentTime: number;
  paused: boolean;
  seeking?: boolean;
  ended?: boolean;
  readyState: number;
  playbackRate: number;
}

const haveFutureData = 3;

export interface StallDetector {
  /** True once the element has stood still for the set number of checks in a row; the count then starts again. */
  check(sample: PlaybackSample): boolean;
  reset(): void;
}

export function createStallDetector(checks = playbackStallChecks): StallDetector {
  let lastTime: number | null = null;
  let stillChecks = 0;
  const reset = () => {
    lastTime = null;
    stillChecks = 0;
  };
  return {
    check(sample) {
      const shouldMove =
        !sample.paused && !sample.seeking && !sample.ended && sample.readyState >= haveFutureData && sample.playbackRate > 0;
      if (!shouldMove || sample.currentTime !== lastTime) {
        lastTime = shouldMove ? sample.currentTime : null;
        stillChecks = 0;
        return false;
      }
      stillChecks += 1;
      if (stillChecks < checks) return false;
      reset();
      return true;
    },
    reset,
  };
}
