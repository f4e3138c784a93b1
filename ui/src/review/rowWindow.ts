// Which rows of the windowed review table are mounted: the rows in and near the view, plus rows
// that must never unmount (the selected row, the row being edited), with spacer rows standing in
// for the rows between them so that every mounted row keeps its place.
import { reviewRowHeight } from "./scrollTarget";

export type WindowSlot =
  | { kind: "row"; index: number }
  | { kind: "spacer"; key: string; height: number };

/** The most rows mounted from the view's range; the kept rows come on top of it. */
export const maxWindowRows = 116;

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
