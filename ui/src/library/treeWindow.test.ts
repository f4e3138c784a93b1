import { describe, expect, it } from "vitest";
import { maxTreeWindowRows, treeWindowSlots, type TreeWindowSlot } from "./treeWindow";

const rows = (slots: TreeWindowSlot[]) => slots.flatMap((slot) => (slot.kind === "row" ? [slot.index] : []));
const spacers = (slots: TreeWindowSlot[]) => slots.flatMap((slot) => (slot.kind === "spacer" ? [slot.height] : []));

describe("the drawn rows of a sidebar tree", () => {
  // Ten rows: group headers of 30 px at 0 and 5, game entries of 40 px, one taller entry (100 px) at 7.
  const heights = [30, 40, 40, 40, 40, 30, 40, 100, 40, 40];

  it.each<[string, { top: number; bottom: number }, number[], number[], number[]]>([
    ["the rows the view touches", { top: 0, bottom: 100 }, [], [0, 1, 2], [0, 330]],
    ["a row cut by either edge", { top: 50, bottom: 120 }, [], [1, 2, 3], [30, 290]],
    ["a tall row seen only in part", { top: 300, bottom: 310 }, [], [7], [260, 80]],
    ["no row past the end", { top: 1000, bottom: 1200 }, [], [], [440]],
    ["kept rows in their place, with a spacer between runs", { top: 0, bottom: 60 }, [8, 42, -1], [0, 1, 8], [0, 290, 40]],
    ["a kept row inside the view once", { top: 0, bottom: 60 }, [1], [0, 1], [0, 370]],
  ])("draws %s", (_case, view, kept, drawn, spacerHeights) => {
    const slots = treeWindowSlots(heights, view, kept);
    expect(rows(slots)).toEqual(drawn);
    expect(spacers(slots)).toEqual(spacerHeights);
    // Drawn rows and spacers always add up to the whole tree.
    const total = drawn.reduce((sum, index) => sum + heights[index]!, 0) + spacerHeights.reduce((sum, height) => sum + height, 0);
    expect(total).toBe(440);
  });

  it("draws at most the window's rows from a huge view", () => {
    const slots = treeWindowSlots(Array.from({ length: 5000 }, () => 40), { top: 0, bottom: 1_000_000 }, [4999]);
    expect(rows(slots)).toHaveLength(maxTreeWindowRows + 1);
    expect(rows(slots).at(-1)).toBe(4999);
  });
});
