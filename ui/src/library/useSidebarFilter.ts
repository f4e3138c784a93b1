// The sidebar's filters as the sidebar uses them. Their code (sidebarFilter.ts) loads once the
// sidebar's first frame is on screen: before the first scan there are no games to group, and the
// library folders show as they are.
import { useEffect, useState } from "react";
import { afterFirstPaint } from "../primitives/afterFirstPaint";
import type { SidebarFilterInput, SidebarFilterResult } from "./sidebarModel";

export type FilterSidebar = (input: SidebarFilterInput) => SidebarFilterResult;

let loaded: FilterSidebar | undefined;
let loading: Promise<FilterSidebar> | undefined;

/** Loads the filters' code, once; answers the filter. */
export function loadSidebarFilter(): Promise<FilterSidebar> {
  return (loading ??= import("./sidebarFilter").then((module) => (loaded = module.filterSidebar)));
}

/**
 * The filters before their code is there: every library folder as it is, with its games but no
 * tree, no sport, team or season narrowing it. For a library without games (the sidebar's first
 * frame, before the first scan) this is what the filters answer.
 */
export function filterSidebarWithoutTree(input: SidebarFilterInput): SidebarFilterResult {
  const viewedTeam =
    input.teamView === "active"
      ? input.teams.find((team) => team.localTeamId === input.activeTeamId)
      : input.teams.find((team) => team.localTeamId === input.teamView);
  return {
    sportOptions: [],
    showSportSelect: false,
    sportInForce: "all",
    viewedTeam,
    seasonLabels: [],
    seasonInForce: "",
    rootGroups: input.gameGroups.map((group) => ({ ...group, games: group.unavailableRoot ? [] : group.games, sportGroups: [] })),
  };
}

/** The filters: the loaded ones, or those without the tree until the code has loaded. */
export function useSidebarFilter(): FilterSidebar {
  const [filter, setFilter] = useState<FilterSidebar>(() => loaded ?? filterSidebarWithoutTree);
  useEffect(() => {
    if (loaded) {
      setFilter(() => loaded as FilterSidebar);
      return;
    }
    let mounted = true;
    const cancel = afterFirstPaint(() => {
      void loadSidebarFilter().then((loadedFilter) => {
        if (mounted) setFilter(() => loadedFilter);
      });
    });
    return () => {
      mounted = false;
      cancel();
    };
  }, []);
  return filter;
}
