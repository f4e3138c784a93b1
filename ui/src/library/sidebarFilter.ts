// The sidebar's filters: the library's games grouped into the tree (sport, season, event and
// film section) and narrowed to the chosen sport, team and season. The tree's code, with the
// folder-name detection and the team inference it uses, is the largest part of the sidebar and
// has nothing to draw before the library's games arrive, so the sidebar loads this module after
// its first frame (useSidebarFilter.ts).
import { matchesTeamFilter } from "../data/teamInference";
import { buildLibraryTree, librarySports } from "./libraryTree";
import { gamePathKey, summaryIndex } from "./gameSummaryLookup";
import { hasLibraryTreeItem, libraryTreeItem } from "./libraryTreeItem";
import { gameTeamAssignment, type LibraryTeam, type TeamContext } from "./treeDetection";
import type { LibraryGame } from "./scan";
import type { FilteredRootGroup, SidebarFilterInput, SidebarFilterResult } from "./sidebarModel";

// `localeCompare` with numeric order, made once: a call with options makes a collator every time.
const seasonLabelOrder = new Intl.Collator(undefined, { numeric: true });

function viewedTeamOf(input: SidebarFilterInput): LibraryTeam | undefined {
  return input.teamView === "active"
    ? input.teams.find((team) => team.localTeamId === input.activeTeamId)
    : input.teams.find((team) => team.localTeamId === input.teamView);
}

/** The team defaults the tree is built with: the viewed team's. */
function treeTeamContext(viewedTeam: LibraryTeam | undefined): TeamContext {
  const teamContext: TeamContext = {};
  if (viewedTeam?.displayName) teamContext.defaultTeamName = viewedTeam.displayName;
  if (viewedTeam?.organizationName) teamContext.defaultOrganizationName = viewedTeam.organizationName;
  return teamContext;
}

/**
 * Each game's tree items that filtering the input uses (the plain one that tells its sport, and
 * the one with the viewed team's defaults), with whether each is made already.
 */
function* treeItemsOf(input: SidebarFilterInput): Generator<{ made: () => boolean; make: () => void }> {
  const index = summaryIndex(input.summaries);
  const teamContext = treeTeamContext(viewedTeamOf(input));
  const contexts: TeamContext[] = Object.keys(teamContext).length > 0 ? [{}, teamContext] : [{}];
  for (const group of input.gameGroups) {
    if (group.unavailableRoot) continue;
    for (const game of group.games) {
      const summary = index.get(gamePathKey(game));
      for (const context of contexts) {
        yield { made: () => hasLibraryTreeItem(game, summary, context), make: () => void libraryTreeItem(game, summary, context) };
      }
    }
  }
}

/** How many of the tree items that filtering the input uses are not made yet. */
export function unmadeTreeItemCount(input: SidebarFilterInput): number {
  let count = 0;
  for (const item of treeItemsOf(input)) if (!item.made()) count += 1;
  return count;
}

/**
 * Makes the tree items that filtering the input uses, one after another until `timeUp` answers
 * true; true when every one is made. The work a large library's first tree takes can so be
 * spread over several tasks, the page answering in between.
 */
export function makeTreeItems(input: SidebarFilterInput, timeUp: () => boolean): boolean {
  for (const item of treeItemsOf(input)) {
    if (item.made()) continue;
    if (timeUp()) return false;
    item.make();
  }
  return true;
}

// The sports of each list of library folders with one summaries index: the last one kept.
const sportsOfGroups = new WeakMap<object, { index: object; sports: ReturnType<typeof librarySports> }>();

function sportsOf(input: SidebarFilterInput): ReturnType<typeof librarySports> {
  const index = summaryIndex(input.summaries);
  const known = sportsOfGroups.get(input.gameGroups);
  if (known && known.index === index) return known.sports;
  const allGames: LibraryGame[] = input.gameGroups.flatMap((group) => group.games);
  const sports = librarySports(allGames, input.summaries);
  sportsOfGroups.set(input.gameGroups, { index, sports });
  return sports;
}

export function filterSidebar(input: SidebarFilterInput): SidebarFilterResult {
  const { sports, sportByPath } = sportsOf(input);
  const sportOptions = sports.map((sport) => ({ id: sport.sportProfileId, label: sport.label }));
  const showSportSelect = sportOptions.length >= 2;
  const sportInForce = sportOptions.some((option) => option.id === input.sportFilter) ? input.sportFilter : "all";

  const index = summaryIndex(input.summaries);

  const filtered = input.gameGroups.flatMap((group) => {
    if (group.unavailableRoot) return [{ ...group, games: [] as LibraryGame[] }];
    const kept = group.games.filter((game) => {
      const key = gamePathKey(game);
      if (sportInForce !== "all" && sportByPath.get(key) !== sportInForce) return false;
      // Every team's games are shown under "all": no game's team needs working out.
      if (input.teamView === "all") return true;
      const assignment = gameTeamAssignment(game, index.get(key), input.teams);
      return matchesTeamFilter(assignment, input.teamView, input.activeTeamId);
    });
    // The very same list when every game stays: its tree is then grouped and sorted once.
    const games = kept.length === group.games.length ? group.games : kept;
    if (games.length === 0 && group.games.length > 0) return [];
    return [{ ...group, games }];
  });

  const viewedTeam = viewedTeamOf(input);
  const teamContext = treeTeamContext(viewedTeam);

  const withTrees: FilteredRootGroup[] = filtered.map((group) => ({
    ...group,
    sportGroups: buildLibraryTree(group.games, input.summaries, input.currentGamePath, teamContext),
  }));

  const seasonLabels: string[] = [];
  for (const group of withTrees) {
    for (const sport of group.sportGroups) {
      for (const season of sport.seasons) if (!seasonLabels.includes(season.label)) seasonLabels.push(season.label);
    }
  }
  seasonLabels.sort((a, b) => seasonLabelOrder.compare(b, a));

  let seasonInForce: string;
  if (input.seasonChoice !== null && (input.seasonChoice === "" || seasonLabels.includes(input.seasonChoice))) {
    seasonInForce = input.seasonChoice;
  } else {
    const current = withTrees
      .flatMap((group) => group.sportGroups.flatMap((sport) => sport.seasons))
      .find((season) => season.hasCurrentGame);
    const teamSeason = viewedTeam?.currentSeasonLabel;
    seasonInForce =
      current?.label ?? (teamSeason && seasonLabels.includes(teamSeason) ? teamSeason : undefined) ?? seasonLabels[0] ?? "";
  }

  const rootGroups = withTrees.filter(
    (group) =>
      group.unavailableRoot !== undefined ||
      seasonInForce === "" ||
      group.sportGroups.some((sport) => sport.seasons.some((season) => season.label === seasonInForce)),
  );

  return { sportOptions, showSportSelect, sportInForce, viewedTeam, seasonLabels, seasonInForce, rootGroups };
}
