// The steps of opening a game, marked on the page's performance timeline ("velic-open:<step>"),
// so that a profile or a benchmark can tell where an opening's time goes. Only the latest
// opening's marks are kept.

export type OpeningStep = "start" | "folder scanned" | "saved data read" | "breakdown read" | "rows merged" | "committed";

export const openingMarkPrefix = "velic-open:";

const steps: readonly OpeningStep[] = ["start", "folder scanned", "saved data read", "breakdown read", "rows merged", "committed"];

function timeline(): Performance | undefined {
  const performance = globalThis.performance;
  return typeof performance?.mark === "function" && typeof performance.clearMarks === "function" ? performance : undefined;
}

/** Marks a step of the opening in flight; "start" first forgets the marks of the openings before. */
export function markOpeningStep(step: OpeningStep): void {
  const performance = timeline();
  if (!performance) return;
  if (step === "start") for (const name of steps) performance.clearMarks(openingMarkPrefix + name);
  performance.mark(openingMarkPrefix + step);
}
