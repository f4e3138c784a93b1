// The sidebar's filters as the sidebar uses them. Their code (sidebarFilter.ts) loads once the
// sidebar's first frame is on screen: before the first scan there are no games to group, and the
// library folders show as they are. The tree items of many games not seen before (a large
// library's first scan) are made a slice at a time, the library folders showing meanwhile.
import { useEffect, useMemo, useState } from "react";
import { afterPageFirstPaint } from "../primitives/afterFirstPaint";
import { pauseForPage } from "../primitives/steps";
import type { SidebarFilterInput, SidebarFilterResult } from "./sidebarModel";

export type FilterSidebar = (input: SidebarFilterInput) => SidebarFilterResult;
type SidebarFilterModule = typeof import("./sidebarFilter");

let loaded: SidebarFilterModule | undefined;
let loading: Promise<SidebarFilterModule> | undefined;

function loadSidebarFilterModule(): Promise<SidebarFilterModule> {
  return (loading ??= import("./sidebarFilter").then((module) => (loaded = module)));
}

/** Loads the filters' code, once; answers the filter. */
export function loadSidebarFilter(): Promise<FilterSidebar> {
  return loadSidebarFilterModule().then((module) => module.filterSidebar);
}

/** Up to this many tree items are made as the sidebar draws; more are made in slices. */
export const treeItemsMadeAtOnce = 400;
// The longest a slice of tree items holds the page, in milliseconds: a frame and a half at most,
// so the sidebar still answers while it fills; shorter slices left a busy start-up (the review's
// code, the summaries) a turn between each two and drew the tree later.
const sliceMilliseconds = 24;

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

/**
 * The filters' code once loaded: asked for as soon as the page's first frame is on screen (the
 * start-up scan goes through the stored folders from then on too), so it is there when the
 * library's games arrive.
 */
function useSidebarFilterModule(): SidebarFilterModule | undefined {
  const [module, setModule] = useState<SidebarFilterModule | undefined>(() => loaded);
  useEffect(() => {
    if (loaded) {
      setModule(loaded);
      return;
    }
    let mounted = true;
    void afterPageFirstPaint()
      .then(loadSidebarFilterModule)
      .then((loadedModule) => {
        if (mounted) setModule(loadedModule);
      });
    return () => {
      mounted = false;
    };
  }, []);
  return module;
}

/**
 * The sidebar's filters: without the tree until its code has loaded, and while the tree items of
 * more games than `treeItemsMadeAtOnce` are still being made (a slice per task).
 */
export function useSidebarFilters(input: SidebarFilterInput): SidebarFilterResult {
  const module = useSidebarFilterModule();
  const [madeRound, setMadeRound] = useState(0);
  const { gameGroups, summaries, currentGamePath, sportFilter, teamView, activeTeamId, teams, seasonChoice } = input;
  const stableInput = useMemo<SidebarFilterInput>(
    () => ({ gameGroups, summaries, currentGamePath, sportFilter, teamView, activeTeamId, teams, seasonChoice }),
    [gameGroups, summaries, currentGamePath, sportFilter, teamView, activeTeamId, teams, seasonChoice],
  );
  // Counted again when the input changes, and once a run of slices has made every item (madeRound).
  const making = useMemo(
    () => module !== undefined && module.unmadeTreeItemCount(stableInput, treeItemsMadeAtOnce + 1) > treeItemsMadeAtOnce,
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [module, stableInput, madeRound],
  );
  const filters = useMemo(
    () => (module && !making ? module.filterSidebar(stableInput) : filterSidebarWithoutTree(stableInput)),
    [module, making, stableInput],
  );
  useEffect(() => {
    if (!module || !making) return;
    // Slices follow one another through a message pause: a zero timer set from a timer again and
    // again is held back a few milliseconds each time, a large part of a short slice.
    let ended = false;
    const step = () => {
      if (ended) return;
      const started = performance.now();
      if (module.makeTreeItems(stableInput, () => performance.now() - started >= sliceMilliseconds)) {
        setMadeRound((round) => round + 1);
      } else {
        void pauseForPage().then(step);
      }
    };
    void pauseForPage().then(step);
    return () => {
      ended = true;
    };
  }, [module, making, stableInput]);
  return filters;
}
