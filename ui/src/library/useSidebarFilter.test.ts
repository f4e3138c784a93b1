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
