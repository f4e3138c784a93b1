import { describe, expect, it } from "vitest";
import type { LibraryTeam } from "./treeDetection";
import { filterSidebar } from "./sidebarFilter";
import type { SidebarFilterInput } from "./sidebarModel";
import { filterSidebarWithoutTree } from "./useSidebarFilter";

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
