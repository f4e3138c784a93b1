// Which rows of a sidebar tree are drawn: the rows in and near the view, plus rows kept wherever
// they are (the open game, the focused entry), with spacers standing in for the rows between so
// that every drawn row keeps its place. Rows differ in height (group headers, game entries, an
// entry showing its playlists), so each row has its own height: measured once drawn, else an
// estimate by kind.

export type TreeWindowSlot = { kind: "row"; index: number } | { kind: "spacer"; key: string; height: number };

/** The most rows drawn from the view's range; the kept rows come on top of it. */
export const maxTreeWindowRows = 160;

/**
 * The slots of the tree, in order: a spacer before and after the drawn rows (of height 0 at
 * either end), and one between separate runs of drawn rows.
 * @param heights each row's height in pixels
 * @param view the top and bottom of the range to draw, in pixels from the tree's top
 * @param keptIndices rows drawn wherever they are (out-of-range ones are ignored)
 */
export function treeWindowSlots(heights: readonly number[], view: { top: number; bottom: number }, keptIndices: readonly number[]): TreeWindowSlot[] {
  const count = heights.length;
  const drawn = new Set<number>();
  let offset = 0;
  for (let index = 0; index < count && drawn.size < maxTreeWindowRows; index += 1) {
    const height = heights[index] as number;
    if (offset + height > view.top && offset < view.bottom) drawn.add(index);
    else if (offset >= view.bottom) break;
    offset += height;
  }
  for (const index of keptIndices) if (Number.isInteger(index) && index >= 0 && index < count) drawn.add(index);
  const indices = [...drawn].sort((a, b) => a - b);
  const slots: TreeWindowSlot[] = [];
  let next = 0;
  const gap = (from: number, to: number) => {
    let height = 0;
    for (let index = from; index < to; index += 1) height += heights[index] as number;
    return height;
  };
  for (const index of indices) {
    if (index > next || slots.length === 0) slots.push({ kind: "spacer", key: `gap-${next}`, height: gap(next, index) });
    slots.push({ kind: "row", index });
    next = index + 1;
  }
  slots.push({ kind: "spacer", key: "gap-end", height: gap(next, count) });
  return slots;
}
