import { describe, expect, it } from "vitest";
import { createGameOverlay } from "../records/gameData";
import { guessNavigationMode, navigationModeFromDurations, resolveNavigationMode } from "./navigationMode";

const clipsNumbered = (...numbers: number[]) => numbers.map((clipNumber) => ({ clipNumber }));
const rowsOf = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `clip-${index + 1}` }));

describe("the mode a game opens in", () => {
  it("is Time for a folder of only source videos, and for 1 to 4 distinct clip numbers", () => {
    expect(resolveNavigationMode(null, [], [{ name: "game.mp4", path: "/g/game.mp4" }])).toBe("time");
    // Plays 1 to 4 from three cameras: four distinct numbers.
    expect(guessNavigationMode(clipsNumbered(1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4))).toBe("time");
    expect(guessNavigationMode(clipsNumbered(1, 2, 3, 4, 5))).toBe("clips");
    expect(guessNavigationMode([])).toBe("clips");
  });

  it("is the saved mode whatever the folder holds", () => {
    const overlay = createGameOverlay("/g");
    const saved = { ...overlay, settings: { playbackNavigationMode: "clips" as const } };
    expect(resolveNavigationMode(saved, clipsNumbered(1), [])).toBe("clips");
    expect(resolveNavigationMode(overlay, clipsNumbered(1), [])).toBe("time");
  });
});

describe("the mode clip lengths suggest", () => {
  it.each<[string, number, Array<[number, number]>, string]>([
    ["four rows are always Time", 4, [], "time"],
    ["six rows with one 6-minute clip", 6, [[1, 360]], "time"],
    ["nine rows with one 6-minute clip", 9, [[1, 360]], "clips"],
    ["nine rows, all loaded, average 60 s", 9, Array.from({ length: 9 }, (_, index) => [index + 1, 60] as [number, number]), "time"],
    ["nine rows, one not loaded", 9, Array.from({ length: 8 }, (_, index) => [index + 1, 600] as [number, number]), "clips"],
    ["a duration that is not positive is not known", 6, [[1, -400], [2, Number.NaN]], "clips"],
    ["no rows", 0, [], "clips"],
  ])("%s", (_name, count, known, mode) => {
    const durations = new Map(known.map(([index, seconds]) => [`clip-${index}`, seconds]));
    expect(navigationModeFromDurations(rowsOf(count), durations)).toBe(mode);
  });
});
