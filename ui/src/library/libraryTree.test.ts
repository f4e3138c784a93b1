import { describe, expect, it } from "vitest";
import { buildLibraryTree } from "./libraryTree";
import type { GameMetadataSummary } from "./gameSummaryLookup";
import { listedGame as game, savedSummary as saved } from "./testGames";

describe("buildLibraryTree", () => {
  it("groups by sport in fixed order, seasons newest first, and marks the open game", () => {
    const games = [
      game("/Z", "Generic Stuff/2024/1 A"),
      game("/Z", "Volleyball/2024/1 B"),
      game("/Z", "2023-24/1 North"),
      game("/Z", "2024-25/2 South"),
      game("/Z", "Soccer/2024/1 C"),
      game("/Z", "Misc/Highlights"),
      game("/Z", "Basketball/2024/1 D"),
    ];
    const summaries = new Map<string, GameMetadataSummary>([
      ["/z/generic stuff/2024/1 a/", { sportProfileId: "generic" }],
      ["/Z/Volleyball/2024/1 B", saved({ sportProfileId: "volleyball" })],
      ["/Z/Soccer/2024/1 C", saved({ sportProfileId: "soccer" })],
      ["/Z/Basketball/2024/1 D", saved({ sportProfileId: "basketball" })],
    ]);
    const tree = buildLibraryTree(games, summaries, "/z/2023-24/1 NORTH");
    expect(tree.map((sport) => sport.key)).toEqual([
      "sport:football",
      "sport:soccer",
      "sport:basketball",
      "sport:volleyball",
      "sport:generic",
    ]);
    const football = tree[0];
    expect(football.seasons.map((season) => [season.key, season.label, season.hasCurrentGame])).toEqual([
      ["season:202425", "2024-25", false],
      ["season:202324", "2023-24", true],
    ]);
    expect(football.hasCurrentGame).toBe(true);
    expect(football.needsMetadataGames.map((item) => item.displayName)).toEqual(["Highlights"]);
    expect(tree[1].hasCurrentGame).toBe(false);
  });

  it("puts films of one event into one group and seasons' films into their sections", () => {
    const games = [
      game("/Z", "2024/Central Offense"),
      game("/Z", "2024/Central Defense"),
      game("/Z", "2024/Practice 3"),
      game("/Z", "2024/Practice 10"),
      game("/Z", "2024/Scout"),
      game("/Z", "Clinic Talk"),
      game("/Z", "Board Talk"),
    ];
    const event = { opponent: "Central", gameDate: "2024-09-06", ziziCategory: "game" };
    const summaries = {
      "/Z/2024/Central Offense": saved({ ...event }),
      "/Z/2024/Central Defense": saved({ ...event, ziziSection: "scoutZizi" }),
      "/Z/2024/Practice 3": saved({ ziziCategory: "practice" }),
      "/Z/2024/Practice 10": saved({ ziziCategory: "practice" }),
      "/Z/2024/Scout": saved({ ziziCategory: "cutup" }),
      "/Z/Clinic Talk": saved({ ziziCategory: "clinicTeaching" }),
      "/Z/Board Talk": saved({ ziziCategory: "presentation" }),
    };
    const [football] = buildLibraryTree(games, summaries, "");
    const [season] = football.seasons;
    expect(season.eventGroups).toHaveLength(1);
    expect(season.eventGroups[0].label).toBe("vs Central");
    expect(season.eventGroups[0].sections.map((section) => [section.key, section.games.length])).toEqual([
      ["section:event:gameZizi", 1],
      ["section:event:scoutZizi", 1],
    ]);
    expect(season.seasonZiziGroups.map((group) => [group.label, group.games.map((item) => item.displayName)])).toEqual([
      ["Season Scout", ["Scout"]],
      ["Practice Zizi", ["Practice 10", "Practice 3"]],
    ]);
    expect(football.nonYearZiziGroups.map((group) => group.label)).toEqual(["Teaching Zizi", "Presentations"]);
  });

  it("keeps single games without an event key apart", () => {
    const [football] = buildLibraryTree([game("/Z", "2024/1 North"), game("/Z", "2024/2 South")], undefined, "");
    expect(football.seasons[0].eventGroups.map((group) => group.key)).toEqual([
      "event-item:/z/2024/2 south",
      "event-item:/z/2024/1 north",
    ]);
  });

  it("marks the open game's groups in copies: the grouped tree is not changed and other groups stay the same records", () => {
    const games = [game("/Z", "2024-25/1 North"), game("/Z", "2023-24/2 South"), game("/Z", "Soccer/2024/1 C")];
    const summaries = new Map<string, GameMetadataSummary>([["/Z/Soccer/2024/1 C", saved({ sportProfileId: "soccer" })]]);
    const closed = buildLibraryTree(games, summaries, "");
    const open = buildLibraryTree(games, summaries, "/z/2023-24/2 south");
    expect(buildLibraryTree(games, summaries, "")).toBe(closed);
    expect(open[0].hasCurrentGame).toBe(true);
    expect(open[0].seasons.map((season) => [season.label, season.hasCurrentGame])).toEqual([
      ["2024-25", false],
      ["2023-24", true],
    ]);
    expect(open[0].seasons[1].eventGroups[0].hasCurrentGame).toBe(true);
    expect(open[0].seasons[0]).toBe(closed[0].seasons[0]);
    expect(open[1]).toBe(closed[1]);
    // The tree without an open game still marks nothing.
    expect(closed[0].hasCurrentGame).toBe(false);
    expect(closed[0].seasons.some((season) => season.hasCurrentGame || season.eventGroups.some((event) => event.hasCurrentGame))).toBe(false);
    expect(buildLibraryTree(games, summaries, "")[0].seasons[1].hasCurrentGame).toBe(false);
  });

  it("keeps the grouped tree when new summaries leave every game's place as it was, and groups anew when one changes", () => {
    const games = [game("/Z", "2024-25/1 North"), game("/Z", "2024-25/2 South")];
    const before = buildLibraryTree(games, new Map(), "");
    // Games without saved details read as games without a summary.
    const emptySummaries = new Map<string, GameMetadataSummary>(games.map((entry) => [entry.path, {}]));
    expect(buildLibraryTree(games, emptySummaries, "")).toBe(before);
    const moved = buildLibraryTree(games, new Map([["/Z/2024-25/2 South", saved({ sportProfileId: "soccer" })]]), "");
    expect(moved).not.toBe(before);
    expect(moved.map((sport) => [sport.key, sport.games.map((item) => item.displayName)])).toEqual([
      ["sport:football", ["1 North"]],
      ["sport:soccer", ["2 South"]],
    ]);
  });
});
