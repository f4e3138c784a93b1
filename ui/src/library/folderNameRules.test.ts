import { describe, expect, it } from "vitest";
import { looksLikeGameFolder, seasonFromTexts, stripSportAndSeasonSegments } from "./folderNameRules";
import type { LibraryGame } from "./scan";
import { listedGame as game } from "./testGames";

describe("seasonFromTexts", () => {
  it.each<[string[], string | undefined]>([
    [["2024-25 Varsity"], "2024-25"],
    [["Fall 2024/2025"], "2024-25"],
    [["2024_25"], "2024-25"],
    [["2024 25"], "2024-25"],
    [["Season 2023"], "2023"],
    [["x20245", "2019 film"], "2019"],
    [["Week 1", "1 Central"], undefined],
    [["1899 and 2100"], undefined],
  ])("%j → %s", (texts, expected) => {
    expect(seasonFromTexts(texts)).toBe(expected);
  });
});

describe("looksLikeGameFolder", () => {
  it.each<[string, Partial<LibraryGame>, boolean]>([
    ["Week 3 vs Central", {}, true],
    ["1 Central", {}, true],
    ["Game 4", {}, true],
    ["Central @ North", {}, true],
    ["Central versus North", {}, true],
    ["Highlights", {}, false],
    ["2024 Central", {}, false],
    ["Clips", { breakdownCount: 1, clipCount: 12 }, false],
    ["Week 1 Zizi", { breakdownCount: 1, clipCount: 12 }, true],
    ["Week 1 Zizi", { breakdownCount: 1, clipCount: 7 }, false],
    ["Week 1 Zizi", { breakdownCount: 0, clipCount: 12 }, false],
  ])("%s %j → %s", (name, extra, expected) => {
    expect(looksLikeGameFolder(game("/Zizi", name, extra))).toBe(expected);
  });
});

describe("stripSportAndSeasonSegments", () => {
  it("strips the sport and season segments once", () => {
    expect(stripSportAndSeasonSegments(["Hoops", "2024-25 Varsity", "Week 1", "Bball"], "basketball", "2024-25")).toEqual([
      "Week 1",
      "Bball",
    ]);
    expect(stripSportAndSeasonSegments(["Season 2024", "x"], "football", "2024-25")).toEqual(["x"]);
    expect(stripSportAndSeasonSegments(["Needs Metadata"], "football", "Needs Metadata")).toEqual(["Needs Metadata"]);
  });
});
