// Which rows of the windowed review table are mounted: the rows in and near the view, plus rows
// that must never unmount (the selected row, the row being edited), with spacer rows standing in
// for the rows between them so that every mounted row keeps its place.
import { reviewRowHeight } from "./scrollTarget";

export type WindowSlot =
  | { kind: "row"; index: number }
  | { kind: "spacer"; key: string; height: number };

/** The most rows mounted from the view's range; the kept rows come on top of it. */
export const maxWindowRows = 116;

/** Rows mounted beyond each edge of the view, at the least. */
export const overscanRows = 12;
/**
 * The mounted range moves in steps of this many rows: scrolling within a step changes nothing
 * on the page but the scroll position, and a step mounts and unmounts a batch of rows at once.
 */
export const windowStepRows = 16;

/** Where the table's scrolling container stands, in pixels. */
export interface TableView {
  scrollTop: number;
  /** The container's inner height. */
  height: number;
  /** The sticky header's height: the first row starts below it. */
  headerHeight: number;
}

/** The first and last index of the rows the view shows (some perhaps only in part). */
function rowsInView(count: number, view: TableView): { first: number; last: number } {
  const top = view.scrollTop - view.headerHeight;
  const bottom = top + Math.max(view.height, 0);
  const first = Math.min(count - 1, Math.max(0, Math.floor(top / reviewRowHeight)));
  const last = Math.min(count - 1, Math.max(first, Math.ceil(bottom / reviewRowHeight) - 1));
  return { first, last };
}

/**
 * The rows to mount for the view: the rows in it and at least `overscanRows` beyond each edge,
 * widened to whole steps of `windowStepRows` so that the range stays the same while the view
 * moves within a step. Null when the table has no rows.
 */
export function windowRange(count: number, view: TableView): { start: number; end: number } | null {
  if (count <= 0) return null;
  const { first } = rowsInView(count, view);
  // The most rows a view of this height touches, and the step the first of them falls in: the
  // range's end follows from its start, so both move together, once per step.
  const span = Math.ceil(Math.max(view.height, 0) / reviewRowHeight) + 1;
  const base = Math.floor((first - overscanRows) / windowStepRows) * windowStepRows;
  const start = Math.max(0, base);
  const end = Math.min(count - 1, base + windowStepRows + 2 * overscanRows + span - 2);
  return { start, end };
}

/** Rows mounted beyond each edge of the view while the table shows new rows for the first time. */
export const viewMarginRows = 2;

/**
 * The rows the view shows and `viewMarginRows` beyond each edge: what the table mounts in the
 * pass that shows new rows (another search, another filter), before the rows around the view
 * follow. Null when the table has no rows.
 */
export function viewRange(count: number, view: TableView): { start: number; end: number } | null {
  if (count <= 0) return null;
  const { first, last } = rowsInView(count, view);
  return { start: Math.max(0, first - viewMarginRows), end: Math.min(count - 1, last + viewMarginRows) };
}

/** True when the range holds every row the view shows. */
export function rangeCoversView(range: { start: number; end: number } | null, count: number, view: TableView): boolean {
  if (count <= 0) return true;
  if (!range) return false;
  const { first, last } = rowsInView(count, view);
  return range.start <= first && range.end >= last;
}

/**
 * The slots of the table body, in order: a spacer before and after the mounted rows (of height 0
 * at either end of the table; a single spacer when no row is mounted), and one between separate
 * runs of mounted rows.
 * @param range the first and last index of the rows in and near the view, or null for none
 * @param keptIndices indices that stay mounted wherever they are (out-of-bounds ones are ignored)
 */
export function windowSlots(count: number, range: { start: number; end: number } | null, keptIndices: readonly number[]): WindowSlot[] {
  const mounted = new Set<number>();
  if (range && count > 0) {
    const start = Math.max(0, range.start);
    const end = Math.min(count - 1, range.end, start + maxWindowRows - 1);
    for (let index = start; index <= end; index += 1) mounted.add(index);
  }
  for (const index of keptIndices) if (Number.isInteger(index) && index >= 0 && index < count) mounted.add(index);
  const indices = [...mounted].sort((a, b) => a - b);
  const slots: WindowSlot[] = [];
  let next = 0;
  for (const index of indices) {
    if (index > next || slots.length === 0) slots.push({ kind: "spacer", key: `gap-${next}`, height: (index - next) * reviewRowHeight });
    slots.push({ kind: "row", index });
    next = index + 1;
  }
  slots.push({ kind: "spacer", key: "gap-end", height: (count - next) * reviewRowHeight });
  return slots;
}
