import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { LibraryTeam } from "./treeDetection";
import { filterSidebar } from "./sidebarFilter";
import type { SidebarFilterInput, SidebarFilterResult } from "./sidebarModel";
import { listedGame } from "./testGames";
import { filterSidebarWithoutTree, loadSidebarFilter, treeItemsMadeAtOnce, useSidebarFilters } from "./useSidebarFilter";

const teams: LibraryTeam[] = [
  { localTeamId: "team-varsity", displayName: "Varsity", organizationName: "Larkfen", currentSeasonLabel: "2024-25" },
  { localTeamId: "team-jv", displayName: "JV" },
];

function input(overrides: Partial<SidebarFilterInput>): SidebarFilterInput {
  return {
    gameGroups: [
      { rootPath: "/media/coach/Film", rootName: "Film", games: [] },
      { rootPath: "/media/coach/Away", rootName: "Away", games: [], unavailableRoot: { path: "/media/coach/Away", name: "Away", message: "Library folder unavailable.", detail: "" } },
    ],
    summaries: undefined,
    currentGamePath: "",
    sportFilter: "all",
    teamView: "all",
    teams,
    seasonChoice: null,
    ...overrides,
  };
}

// Before the first scan the sidebar draws with the filters that need no tree; for a library
// without games they must answer exactly what the loaded filters answer.
describe("the sidebar's filters before their code has loaded", () => {
  it.each<[string, Partial<SidebarFilterInput>]>([
    ["no library folders", { gameGroups: [] }],
    ["folders, one unavailable", {}],
    ["a sport chosen earlier", { sportFilter: "soccer" }],
    ["the active team", { teamView: "active", activeTeamId: "team-varsity" }],
    ["a chosen team", { teamView: "team-jv" }],
    ["unassigned film", { teamView: "unassigned" }],
    ["all seasons chosen", { seasonChoice: "" }],
    ["a season chosen earlier", { seasonChoice: "2023-24", teamView: "active", activeTeamId: "team-varsity" }],
  ])("answer what the loaded filters answer for %s", (_, overrides) => {
    expect(filterSidebarWithoutTree(input(overrides))).toEqual(filterSidebar(input(overrides)));
  });
});

// A library's first scan brings the items of many games at once: up to `treeItemsMadeAtOnce`
// are made as the sidebar draws, more a slice at a time, the folders showing without their tree
// until every item is made. Either way the sidebar ends with what the filters answer.
describe("the sidebar's filters over a library's first scan", () => {
  const filmRoot = "/media/coach/Film";
  let library = 0;
  // Games not seen before: each call makes new records under a new folder.
  function scanned(count: number): SidebarFilterInput {
    library += 1;
    const games = Array.from({ length: count }, (_, index) =>
      listedGame(`${filmRoot} ${library}`, `2024-25/Week ${index + 1} vs Central ${index}`),
    );
    return input({ gameGroups: [{ rootPath: `${filmRoot} ${library}`, rootName: `Film ${library}`, games }] });
  }
  const gamesInTree = (result: SidebarFilterResult) =>
    result.rootGroups.flatMap((group) => group.sportGroups.flatMap((sport) => sport.games)).length;

  it.each([
    ["a small library draws its tree at once", 20, true],
    ["a large library draws its folders first, then its tree", treeItemsMadeAtOnce + 1, false],
  ])("%s", async (_, count, treeAtOnce) => {
    await loadSidebarFilter();
    const scan = scanned(count);
    const { result } = renderHook(() => useSidebarFilters(scan));
    expect(gamesInTree(result.current)).toBe(treeAtOnce ? count : 0);
    expect(result.current.rootGroups[0]?.games).toHaveLength(count);
    await waitFor(() => expect(gamesInTree(result.current)).toBe(count), { timeout: 10_000 });
    expect(result.current).toEqual(filterSidebar(scan));
  });
});

// Opening or closing a game puts its season in force (when none was chosen) and changes nothing
// else: within the season shown, the filters answer the very same result, so the tree's rows
// stay as they are and only the two entries draw again.
describe("the sidebar's filters as a game opens and closes", () => {
  const root = "/media/coach/Season Film";
  const games = [
    listedGame(root, "2024-25/Week 1 vs Central"),
    listedGame(root, "2024-25/Week 2 vs North"),
    listedGame(root, "2023-24/Week 9 vs South"),
  ];
  // One list of library folders, as the sidebar holds it from scan to scan.
  const gameGroups = [{ rootPath: root, rootName: "Season Film", games }];
  const library = (overrides: Partial<SidebarFilterInput>) => input({ gameGroups, ...overrides });
  const shownPaths = (result: SidebarFilterResult) =>
    result.rootGroups.flatMap((group) => group.sportGroups.flatMap((sport) => sport.seasons.flatMap((season) => season.games.map((item) => item.game.path))));

  it("keeps the result of the season shown and follows a game of another season", () => {
    const closed = filterSidebar(library({}));
    expect(closed.seasonInForce).toBe("2024-25");
    expect(filterSidebar(library({ currentGamePath: games[0]!.path }))).toBe(closed);
    expect(filterSidebar(library({ currentGamePath: games[1]!.path.toUpperCase() }))).toBe(closed);

    const older = filterSidebar(library({ currentGamePath: games[2]!.path }));
    expect(older.seasonInForce).toBe("2023-24");
    expect(shownPaths(older)).toContain(games[2]!.path);
    expect(filterSidebar(library({ currentGamePath: "" }))).toBe(closed);
  });

  it.each<[string, Partial<SidebarFilterInput>, string]>([
    ["a season chosen", { seasonChoice: "2024-25" }, "2024-25"],
    ["all seasons chosen", { seasonChoice: "" }, ""],
  ])("keeps the season in force with %s", (_, overrides, season) => {
    const before = filterSidebar(library(overrides));
    expect(before.seasonInForce).toBe(season);
    expect(filterSidebar(library({ ...overrides, currentGamePath: games[2]!.path }))).toBe(before);
  });

  it("shows the latest season while the open game is outside the library", () => {
    expect(filterSidebar(library({ currentGamePath: "/elsewhere/Game" }))).toBe(filterSidebar(library({})));
  });
});
