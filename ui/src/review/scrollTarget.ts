// Where the review table scrolls so that a row shows: "reveal" brings a row just inside the view
// below the sticky header, "navigation" brings a row chosen by moving between clips to a quarter
// of the view's height unless it already stands between a fifth and three tenths.

export type ScrollMode = "reveal" | "navigation";

/** Heights and positions in pixels; rowTop is measured from the top of the scrolled content. */
export interface ScrollMetrics {
  viewportHeight: number;
  scrollTop: number;
  scrollHeight: number;
  headerHeight: number;
  rowTop: number;
  rowHeight: number;
}

/** The fixed height of a review table row. */
export const reviewRowHeight = 31;

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);

/** The scroll position to move to, or null when the row should stay where it is. */
export function scrollTargetFor(metrics: ScrollMetrics, mode: ScrollMode = "reveal"): number | null {
  const { viewportHeight, scrollTop, scrollHeight, headerHeight, rowTop, rowHeight } = metrics;
  if (!(viewportHeight > 0) || !(rowHeight > 0)) return null;
  const header = clamp(headerHeight, 0, viewportHeight);
  const free = viewportHeight - header;
  if (free <= 0) return null;
  const effectiveRow = Math.min(rowHeight, free);
  const margin = Math.min(12, (free - effectiveRow) / 2);
  const topLimit = header + margin;
  const bottomLimit = viewportHeight - margin - effectiveRow;
  const place = (x: number): number => Math.min(Math.max(x, topLimit), bottomLimit);
  const position = rowTop - scrollTop;
  let target: number;
  switch (mode) {
    case "navigation":
      if (place(0.2 * viewportHeight) <= position && position <= place(0.3 * viewportHeight)) return null;
      target = rowTop - place(0.25 * viewportHeight);
      break;
    case "reveal":
      if (position < topLimit) target = rowTop - topLimit;
      else if (position > bottomLimit) target = rowTop - bottomLimit;
      else return null;
      break;
    default: {
      const unknownMode: never = mode;
      return unknownMode;
    }
  }
  target = clamp(target, 0, Math.max(0, scrollHeight - viewportHeight));
  return Math.abs(target - scrollTop) <= 1 ? null : target;
}
