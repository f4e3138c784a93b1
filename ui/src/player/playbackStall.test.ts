import { describe, expect, it } from "vitest";
import { createStallDetector, type PlaybackSample } from "./playbackStall";

const playing: PlaybackSample = { currentTime: 12, paused: false, seeking: false, ended: false, readyState: 4, playbackRate: 1 };

describe("a stall of playback", () => {
  it.each([
    ["stands still while it plays with data ahead", {}, true],
    ["stands still with only the next frames there", { readyState: 3 }, true],
    ["is paused", { paused: true }, false],
    ["is seeking", { seeking: true }, false],
    ["has ended", { ended: true }, false],
    ["waits for data", { readyState: 2 }, false],
    ["plays at rate 0", { playbackRate: 0 }, false],
  ])("an element that %s for four checks is a stall: %s", (_case, change, stalled) => {
    const detector = createStallDetector(3);
    const sample = { ...playing, ...change };
    const results = [1, 2, 3, 4].map(() => detector.check(sample));
    expect(results).toEqual([false, false, false, stalled]);
  });

  it("counts afresh after a move, after a reported stall and after a reset", () => {
    const detector = createStallDetector(3);
    const at = (currentTime: number) => detector.check({ ...playing, currentTime });
    expect([at(12), at(12), at(12), at(12.2), at(12.2), at(12.2)]).toEqual([false, false, false, false, false, false]);
    expect(at(12.2)).toBe(true);
    expect([at(12.2), at(12.2), at(12.2)]).toEqual([false, false, false]);
    detector.reset();
    expect([at(12.2), at(12.2), at(12.2)]).toEqual([false, false, false]);
    expect(at(12.2)).toBe(true);
  });
});
