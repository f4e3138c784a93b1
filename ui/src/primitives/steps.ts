// Long work over many rows written as steps: a generator that yields between pieces of bounded
// size. It runs at once where the caller needs the answer now, or with a pause between pieces
// where the page must keep answering input and drawing meanwhile. Either way the result is the same.

/** Work that yields between its pieces and returns its result at the end. */
export type Steps<T> = Generator<void, T, void>;

/** Gives the page's event loop a turn. */
export type Pause = () => Promise<void>;

/** Rows one piece handles: small enough that a piece of the heaviest row work stays well under 100 ms. */
export const rowsPerStep = 2_000;

/** Runs every piece now, one after the other. */
export function runSteps<T>(steps: Steps<T>): T {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}

/** Runs the pieces with `pause` awaited between each two. */
export async function runStepsWithPauses<T>(steps: Steps<T>, pause: Pause): Promise<T> {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
    await pause();
  }
}

/**
 * Calls `work(start, end)` over the indices 0 to `count` in ranges of `size`, yielding between
 * ranges. The work itself stays a plain function, as fast as a loop outside a generator.
 */
export function* inRanges(count: number, work: (start: number, end: number) => void, size = rowsPerStep): Steps<void> {
  const step = Math.max(1, Math.floor(size));
  for (let start = 0; start < count; start += step) {
    if (start > 0) yield;
    work(start, Math.min(count, start + step));
  }
}

/**
 * A pause that lets waiting input, timers and drawing run: a message posted to itself, which,
 * unlike a zero timer repeated many times, the browser does not hold back by a few milliseconds.
 */
export function pauseForPage(): Promise<void> {
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
