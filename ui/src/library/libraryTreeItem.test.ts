import { describe, expect, it } from "vitest";
import { libraryTreeItem } from "./libraryTreeItem";
import { listedGame as game, savedSummary as saved } from "./testGames";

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
});
