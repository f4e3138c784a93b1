import { describe, expect, it } from "vitest";
import { buildLibraryTree, defaultTeamContext, libraryRootGroups, libraryTreeItem, looksLikeGameFolder, seasonFolderNames, seasonFromTexts, sortLibraryRoots, stripSportAndSeasonSegments, type GameMetadataSummary } from "./libraryTree";
import type { GameMetadata } from "../records/gameMetadata";
import { matchesTeamFilter } from "../data/teamInference";
import { compareNumbersNewestFirst, compareTreeNames } from "./treeNameOrder";
import { parentSegmentsOf, type LibraryGame } from "./scan";

function game(rootPath: string, relativePath: string, extra: Partial<LibraryGame> = {}): LibraryGame {
  const name = relativePath.split("/").pop()!;
  return {
    name,
    path: `${rootPath}/${relativePath}`,
    rootPath,
    relativePath,
    parentSegments: parentSegmentsOf(relativePath),
    clipCount: 3,
    breakdownCount: 0,
    status: "clips-only",
    ...extra,
  };
}

// Saved details as stored, which may still carry older forms (such as the category "cutup").
const saved = (metadata: Record<string, string>): GameMetadataSummary => ({ gameMetadata: metadata as GameMetadata });

describe("tree name order", () => {
  it.each([
    ["2024-25", "2023-24", -1],
    ["Week 10", "Week 9", -1],
    ["2024", "2024-25", 1],
    ["Week 1", "Week 1", 0],
    ["Alpha", "Week 2", 0],
  ])("%s vs %s", (a, b, sign) => {
    expect(Math.sign(compareNumbersNewestFirst(a, b))).toBe(sign);
  });

  it("falls back to natural order without numbers", () => {
    expect(["beta", "Alpha", "gamma"].sort(compareTreeNames)).toEqual(["Alpha", "beta", "gamma"]);
    expect(["Needs Metadata", "2023-24", "2024-25"].sort(compareTreeNames)).toEqual([
      "2024-25",
      "2023-24",
      "Needs Metadata",
    ]);
  });
});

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

describe("libraryTreeItem", () => {
  it("places a game without details by its folder names", () => {
    const item = libraryTreeItem(game("/Zizi", "Football/2024-25/Week 3 vs Central"), undefined);
    expect(item).toMatchObject({
      displayName: "Week 3 vs Central",
      sportProfileId: "football",
      sportLabel: "Football",
      seasonLabel: "2024-25",
      contentTypeLabel: "Game Zizi",
      ziziScope: "event",
      ziziSection: "gameZizi",
      ziziSectionLabel: "Game Zizi",
      opponent: "Central",
      parentEventTitle: "vs Central",
      treeParentSegments: [],
    });
  });

  it("puts an unnamed film in Needs Metadata and keeps the season segment", () => {
    const item = libraryTreeItem(game("/Zizi", "Archive/Highlights"), undefined);
    expect(item.ziziScope).toBe("needsMetadata");
    expect(item.seasonLabel).toBe("Needs Metadata");
    expect(item.treeParentSegments).toEqual(["Archive"]);
  });

  it("prefers saved details", () => {
    const item = libraryTreeItem(
      game("/Zizi", "Soccer/2023/Folder"),
      saved({
        displayName: " Central Game ",
        opponent: "Central",
        homeAwayNeutral: "away",
        gameDate: "2023-09-06",
        seasonLabel: "2023-24",
        sportProfileId: "soccer",
        ziziCategory: "cutupScout",
      }),
    );
    expect(item).toMatchObject({
      displayName: "Central Game",
      opponent: "Central",
      gameDate: "2023-09-06",
      sportProfileId: "soccer",
      seasonLabel: "2023-24",
      contentTypeLabel: "Scout Cutup",
      ziziScope: "season",
      ziziSection: "seasonScout",
      treeParentSegments: [],
    });
  });

  it("titles an event film by its opponent", () => {
    const item = libraryTreeItem(
      game("/Zizi", "2024/1 Central"),
      saved({ opponent: "Central", homeAwayNeutral: "away", gameDate: "2024-09-06", ziziCategory: "game" }),
      { defaultTeamName: "Larkfen" },
    );
    expect(item.parentEventTitle).toBe("@ Central");
    // The event key is in key form (lower case) and leaves the empty level out.
    expect(item.parentEventKey).toBe("football|2024|larkfen|2024-09-06|central");
  });

  it("gives the same item again until the game's summary or team defaults change", () => {
    const listed = game("/Zizi", "2024/1 Central");
    const first = libraryTreeItem(listed, undefined);
    // A game without saved details reads the same whether its empty summary is loaded or not.
    expect(libraryTreeItem(listed, {})).toBe(first);
    const withTeam = libraryTreeItem(listed, undefined, { defaultTeamName: "Larkfen" });
    expect(withTeam).not.toBe(first);
    expect(libraryTreeItem(listed, undefined)).toBe(first);
    expect(libraryTreeItem(listed, undefined, { defaultTeamName: "Larkfen" })).toBe(withTeam);
    const details = saved({ opponent: "North", gameDate: "2024-09-13", ziziCategory: "game" });
    const edited = libraryTreeItem(listed, details);
    expect(edited.opponent).toBe("North");
    expect(libraryTreeItem(listed, details)).toBe(edited);
    // The same folder listed by a new scan is worked out anew.
    expect(libraryTreeItem({ ...listed }, undefined)).not.toBe(first);
    expect(libraryTreeItem({ ...listed }, undefined)).toEqual(first);
  });

  it("strips the sport and season segments once", () => {
    expect(stripSportAndSeasonSegments(["Hoops", "2024-25 Varsity", "Week 1", "Bball"], "basketball", "2024-25")).toEqual([
      "Week 1",
      "Bball",
    ]);
    expect(stripSportAndSeasonSegments(["Season 2024", "x"], "football", "2024-25")).toEqual(["x"]);
    expect(stripSportAndSeasonSegments(["Needs Metadata"], "football", "Needs Metadata")).toEqual(["Needs Metadata"]);
  });
});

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
});

describe("library roots", () => {
  it("hides a nested root whose games the outer scan reached", () => {
    const games = [game("D:/Zizi", "2024/1 A")];
    expect(libraryRootGroups(["D:/Zizi", "D:/Zizi/2024"], games, []).map((group) => group.rootPath)).toEqual(["D:/Zizi"]);
    const beyondReach = [game("D:/Zizi/2024", "1 A")];
    expect(libraryRootGroups(["D:/Zizi", "D:/Zizi/2024"], beyondReach, []).map((group) => group.rootPath)).toEqual([
      "D:/Zizi",
      "D:/Zizi/2024",
    ]);
  });

  it("gives each root its games and its unavailable record", () => {
    const unavailable = { path: "E:\\Film", name: "Film", message: "This library folder is unavailable.", detail: "" };
    const groups = libraryRootGroups(["D:/Zizi", "e:/film/"], [game("D:/zizi", "1 A")], [unavailable]);
    expect(groups).toEqual([
      { rootPath: "D:/Zizi", rootName: "Zizi", games: [expect.objectContaining({ name: "1 A" })] },
      { rootPath: "e:/film/", rootName: "film", games: [], unavailableRoot: unavailable },
    ]);
  });

  it("sorts roots and season folder names newest first", () => {
    expect(sortLibraryRoots(["/b/Zizi 2", "/a/Zizi 10", "/c/Archive"])).toEqual(["/c/Archive", "/a/Zizi 10", "/b/Zizi 2"]);
    const games = [game("/Z", "2023/1 A"), game("/Z", "2024/1 B"), game("/Z", "2024/2 C"), game("/Y", "2025/1 D"), game("/Z", "1 E")];
    expect(seasonFolderNames(games, "/z")).toEqual(["2024", "2023"]);
  });
});

describe("team context and filter", () => {
  it("reads the default team context from the settings", () => {
    expect(defaultTeamContext({ defaults: { teamName: " " }, workspace: { defaultTeamName: "Larkfen", organizationName: " North " } })).toEqual({
      defaultTeamName: "Larkfen",
      defaultOrganizationName: "North",
    });
    expect(defaultTeamContext(null)).toEqual({});
  });

  it.each([
    ["all", { status: "unassigned" }, true],
    ["unassigned", { status: "unassigned" }, true],
    ["unassigned", { status: "assigned", localTeamId: "t1" }, false],
    ["active", { status: "assigned", localTeamId: "t1" }, true],
    ["active", { status: "assigned", localTeamId: "t2" }, false],
    ["t2", { status: "assigned", localTeamId: "t2" }, true],
  ])("%s passes %j: %s", (filter, assignment, expected) => {
    expect(matchesTeamFilter(assignment, filter, "t1")).toBe(expected);
  });
});
