import { describe, expect, it } from "vitest";
import { maxWindowRows, overscanRows, rangeCoversView, windowRange, windowSlots, windowStepRows, type WindowSlot } from "./rowWindow";

/** "r<index>" for a row, "s<rows>" for a spacer standing for that many rows. */
const shape = (slots: readonly WindowSlot[]) => slots.map((slot) => (slot.kind === "row" ? `r${slot.index}` : `s${slot.height / 31}`)).join(" ");

describe("window slots", () => {
  it.each<[string, number, { start: number; end: number } | null, number[], string]>([
    ["no rows", 0, null, [], "s0"],
    ["the top of the table", 5, { start: 0, end: 2 }, [], "s0 r0 r1 r2 s2"],
    ["the middle, a kept row above", 10, { start: 5, end: 6 }, [1], "s1 r1 s3 r5 r6 s3"],
    ["a kept row inside the range and one below", 10, { start: 2, end: 3 }, [3, 8], "s2 r2 r3 s4 r8 s1"],
    ["the end of the table", 4, { start: 2, end: 3 }, [], "s2 r2 r3 s0"],
    ["kept rows out of bounds", 3, null, [-1, 3, 1.5, 1], "s1 r1 s1"],
  ])("for %s", (_case, count, range, kept, expected) => {
    const slots = windowSlots(count, range, kept);
    expect(shape(slots)).toBe(expected);
    // The slots stand for every row exactly once.
    expect(slots.reduce((rows, slot) => rows + (slot.kind === "row" ? 1 : slot.height / 31), 0)).toBe(count);
    expect(new Set(slots.filter((slot) => slot.kind === "spacer").map((slot) => slot.key)).size).toBe(slots.filter((slot) => slot.kind === "spacer").length);
  });

  it("mounts at most a bounded number of rows from the range, plus the kept ones", () => {
    const slots = windowSlots(5000, { start: 100, end: 999 }, [4000, 4999]);
    expect(slots.filter((slot) => slot.kind === "row")).toHaveLength(maxWindowRows + 2);
  });
});

describe("the window's range", () => {
  const view = (scrollTop: number, height = 310, headerHeight = 31) => ({ scrollTop, height, headerHeight });

  it.each<[string, number, number, { start: number; end: number } | null]>([
    ["no rows", 0, 0, null],
    ["a table shorter than the view", 5, 0, { start: 0, end: 4 }],
    ["the top of a long table", 5000, 0, { start: 0, end: 33 }],
    ["a view in the middle", 5000, 31 * 1001, { start: 976, end: 1025 }],
    ["the end of the table", 5000, 31 * 4991, { start: 4976, end: 4999 }],
    ["a view scrolled past the rows (before the container clamps it)", 20, 31 * 4000, { start: 0, end: 19 }],
  ])("for %s", (_case, count, scrollTop, expected) => {
    expect(windowRange(count, view(scrollTop))).toEqual(expected);
  });

  it("holds the rows in view and the overscan beyond them, and stays the same while the view moves within a step", () => {
    const count = 5000;
    let changes = 0;
    let previous = windowRange(count, view(0));
    for (let scrollTop = 0; scrollTop <= 31 * 600; scrollTop += 7) {
      const range = windowRange(count, view(scrollTop))!;
      const first = Math.floor((scrollTop - 31) / 31);
      const last = Math.ceil((scrollTop - 31 + 310) / 31) - 1;
      expect(range.start).toBeLessThanOrEqual(Math.max(0, first - overscanRows));
      expect(range.end).toBeGreaterThanOrEqual(last + overscanRows);
      expect(range.end - range.start + 1).toBeLessThanOrEqual(maxWindowRows);
      expect(rangeCoversView(range, count, view(scrollTop))).toBe(true);
      if (range.start !== previous!.start || range.end !== previous!.end) changes += 1;
      previous = range;
    }
    // 600 rows scrolled: at most one change per step, not one per row.
    expect(changes).toBeLessThanOrEqual(Math.ceil(600 / windowStepRows));
  });

  it("tells whether a range still holds the rows in view", () => {
    const range = windowRange(5000, view(31 * 1001));
    expect(rangeCoversView(range, 5000, view(31 * 1001 + 31 * 8))).toBe(true);
    expect(rangeCoversView(range, 5000, view(31 * 3000))).toBe(false);
    expect(rangeCoversView(null, 5000, view(0))).toBe(false);
    expect(rangeCoversView(null, 0, view(0))).toBe(true);
  });
});
