import { describe, expect, it } from "vitest";
import { adjacentRow, heldSeekTime, jumpPlan, navigateRowTarget, nextLoopClip, pendingSeekPlan } from "./navigation";

const rows = ["a", "b", "c"].map((id) => ({ id }));

describe("the row a move lands on", () => {
  it.each<[string, 1 | -1, boolean, string | null]>([
    ["b", 1, true, "c"],
    ["c", 1, true, "a"],
    ["a", -1, true, "c"],
    ["a", -1, false, null],
    ["c", 1, false, null],
    ["x", 1, false, "a"],
    ["x", -1, true, "c"],
    ["", -1, false, "c"],
  ])("from %s by %i (wrap %s) is %s", (selected, direction, wrap, target) => {
    expect(navigateRowTarget(rows, selected, direction, wrap)?.id ?? null).toBe(target);
  });

  it("stays on a lone row and finds nothing in an empty list", () => {
    expect(navigateRowTarget([{ id: "a" }], "a", 1)?.id).toBe("a");
    expect(navigateRowTarget([{ id: "a" }], "a", -1)?.id).toBe("a");
    expect(navigateRowTarget([], "a", 1)).toBeNull();
  });

  it.each<[string, 1 | -1, string | null]>([
    ["a", 1, "b"],
    ["c", 1, null],
    ["a", -1, null],
    ["x", 1, "a"],
    ["x", -1, "c"],
  ])("a time jump from %s by %i carries into %s and never wraps", (selected, direction, target) => {
    expect(adjacentRow(rows, selected, direction)?.id ?? null).toBe(target);
  });
});

describe("time jumps", () => {
  it.each([
    ["within the clip", 10, 60, 30, { kind: "set", time: 40 }],
    ["to exactly the end", 30, 60, 30, { kind: "set", time: 60 }],
    ["+30 s at 20 s of a 25 s clip", 20, 25, 30, { kind: "carry", direction: 1, seconds: 25, position: "absolute" }],
    ["-40 s at 5 s", 5, 60, -40, { kind: "carry", direction: -1, seconds: 35, position: "from-end" }],
    ["unknown duration stays in the clip", 5, 0, -40, { kind: "set", time: 0 }],
    ["unknown duration moves forward freely", 5, 0, 30, { kind: "set", time: 35 }],
  ])("%s", (_name, time, duration, seconds, plan) => {
    expect(jumpPlan(time, duration, seconds)).toEqual(plan);
  });

  it("runs 25 s absolute through a 10 s clip into the one after, as 15 s", () => {
    expect(pendingSeekPlan({ position: "absolute", seconds: 25 }, 10)).toEqual({ kind: "carry", direction: 1, seconds: 15, position: "absolute" });
    expect(pendingSeekPlan({ position: "absolute", seconds: 25 }, 30)).toEqual({ kind: "set", time: 25 });
  });

  it("runs 35 s from the end through a 30 s clip into the one before, as 5 s before its end", () => {
    expect(pendingSeekPlan({ position: "from-end", seconds: 35 }, 30)).toEqual({ kind: "carry", direction: -1, seconds: 5, position: "from-end" });
    expect(pendingSeekPlan({ position: "from-end", seconds: 5 }, 40)).toEqual({ kind: "set", time: 35 });
  });

  it("holds a jump that has nowhere further to go inside the clip", () => {
    expect(heldSeekTime({ position: "absolute", seconds: 25 }, 10)).toBe(10);
    expect(heldSeekTime({ position: "from-end", seconds: 35 }, 30)).toBe(0);
  });
});

describe("looping through a row's angles", () => {
  const clips = ["wide", "sideline", "tight"].map((path) => ({ path }));
  it.each([
    ["wide", "sideline"],
    ["sideline", "tight"],
    ["tight", "wide"],
    ["gone", "wide"],
  ])("after %s comes %s", (playing, next) => {
    expect(nextLoopClip(clips, playing)?.path).toBe(next);
  });
});
