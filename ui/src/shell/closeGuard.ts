// What the page does before its window closes. The native side asks ({kind: "closeRequest"})
// when the window's close button is pressed or the automation closes it, and closes when the
// page answers (the reserved command below) or after five seconds.
//
// The answer waits for: the focused element's blur (an open editor saves on blur), one turn of
// the event loop for what that blur scheduled, then every registered handler.

/** The reserved command that tells the native side the page is ready to close. */
export const closeReadyCommand = "shell|close_ready";

/** Settles when what the handler guards is stored (a failure counts as settled). */
export type CloseHandler = () => Promise<void>;

const handlers = new Set<{ handler: CloseHandler }>();

/** Registers a handler the close waits for; answers the function that removes it. */
export function onCloseRequest(handler: CloseHandler): () => void {
  const entry = { handler };
  handlers.add(entry);
  return () => {
    handlers.delete(entry);
  };
}

function blurFocusedElement(): void {
  if (typeof document === "undefined") return;
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused !== document.body) focused.blur();
}

/** Blurs the focused element, then waits for every registered handler; never fails. */
export async function prepareForClose(): Promise<void> {
  blurFocusedElement();
  await new Promise<void>((resolve) => setTimeout(resolve, 0));
  const running = [...handlers].map(({ handler }) => {
    try {
      return handler();
    } catch (error) {
      return Promise.reject(error);
    }
  });
  const outcomes = await Promise.allSettled(running);
  for (const outcome of outcomes) {
    if (outcome.status === "rejected") console.error(outcome.reason);
  }
}
