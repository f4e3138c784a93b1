import { describe, expect, it } from "vitest";
import { maxWindowRows, windowSlots, type WindowSlot } from "./rowWindow";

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
