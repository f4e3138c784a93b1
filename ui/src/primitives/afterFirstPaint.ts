// Runs work once the page's first frame is on screen: the frame callback fires just before that
// frame paints, and the task it queues runs after it. Answers a function that cancels the work
// while it is still waiting.
export function afterFirstPaint(work: () => void): () => void {
  let frame: number | undefined;
  let task: ReturnType<typeof setTimeout> | undefined;
  const queueTask = () => {
    frame = undefined;
    task = setTimeout(() => {
      task = undefined;
      work();
    }, 0);
  };
  if (typeof requestAnimationFrame === "function") frame = requestAnimationFrame(queueTask);
  else queueTask();
  return () => {
    if (frame !== undefined) cancelAnimationFrame(frame);
    if (task !== undefined) clearTimeout(task);
  };
}

let firstPaint: Promise<void> | undefined;

/**
 * Settles once the page's first frame is on screen (at once when it already is). Views that load
 * their code on demand but are part of the first render wait for it before they fetch: a chunk
 * fetched in the first render, and the style sheets it brings, would run before that frame is
 * drawn and hold it back.
 */
export function afterPageFirstPaint(): Promise<void> {
  return (firstPaint ??= new Promise<void>((resolve) => {
    afterFirstPaint(resolve);
  }));
}
