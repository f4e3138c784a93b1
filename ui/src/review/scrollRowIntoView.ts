// Scrolls the review table's container so that a row shows, by the rule of `scrollTargetFor`.
import { reviewRowHeight, scrollTargetFor, type ScrollMode } from "./scrollTarget";

/**
 * Scrolls `container` at once (never smoothly) so that the row shows. `row` is the row's element,
 * or, for a row the windowed table has not mounted, its index among the shown rows: its top is
 * then the header's height plus index × 31 (the table starts at the top of the container).
 * Does nothing without both.
 */
export function scrollRowIntoView(
  container: HTMLElement | null | undefined,
  row: HTMLElement | number | null | undefined,
  mode: ScrollMode = "reveal",
): void {
  if (!container || row === null || row === undefined) return;
  const containerBox = container.getBoundingClientRect();
  const contentTop = containerBox.top + container.clientTop;
  const scrollTop = container.scrollTop;
  const header = container.querySelector("thead");
  const headerHeight = header ? header.getBoundingClientRect().height : 0;
  let rowTop: number;
  let rowHeight: number;
  if (typeof row === "number") {
    rowTop = headerHeight + row * reviewRowHeight;
    rowHeight = reviewRowHeight;
  } else {
    const rowBox = row.getBoundingClientRect();
    rowTop = rowBox.top - contentTop + scrollTop;
    rowHeight = rowBox.height;
  }
  const target = scrollTargetFor(
    { viewportHeight: container.clientHeight, scrollTop, scrollHeight: container.scrollHeight, headerHeight, rowTop, rowHeight },
    mode,
  );
  if (target !== null) container.scrollTop = target;
}
