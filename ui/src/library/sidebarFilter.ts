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
import { normalizePath } from "../primitives/paths";
import type { LibraryGame } from "./scan";
import type { LibraryRootGroup } from "./libraryRoots";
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

// The last summaries index and team defaults under which every tree item of a list of library
// folders was found made: opening or closing a game changes neither, so a large library's
// thousands of items are not looked up again at each of them. Should an item be dropped later
// (many team views), filtering still makes it, only not in slices.
const allMadeFor = new WeakMap<object, { index: object; teamName?: string; organizationName?: string }>();

function isAllMade(input: SidebarFilterInput): boolean {
  const known = allMadeFor.get(input.gameGroups);
  const context = treeTeamContext(viewedTeamOf(input));
  return (
    known !== undefined &&
    known.index === summaryIndex(input.summaries) &&
    known.teamName === context.defaultTeamName &&
    known.organizationName === context.defaultOrganizationName
  );
}

function rememberAllMade(input: SidebarFilterInput): void {
  const context = treeTeamContext(viewedTeamOf(input));
  allMadeFor.set(input.gameGroups, {
    index: summaryIndex(input.summaries),
    teamName: context.defaultTeamName,
    organizationName: context.defaultOrganizationName,
  });
}

/**
 * How many of the tree items that filtering the input uses are not made yet, counted up to
 * `atMost` (a library's first scan need not go through all its games to know it is large).
 */
export function unmadeTreeItemCount(input: SidebarFilterInput, atMost = Number.POSITIVE_INFINITY): number {
  if (isAllMade(input)) return 0;
  let count = 0;
  for (const item of treeItemsOf(input)) {
    if (!item.made()) count += 1;
    if (count >= atMost) return count;
  }
  if (count === 0) rememberAllMade(input);
  return count;
}

/**
 * Makes the tree items that filtering the input uses, one after another until `timeUp` answers
 * true; true when every one is made. The work a large library's first tree takes can so be
 * spread over several tasks, the page answering in between.
 */
export function makeTreeItems(input: SidebarFilterInput, timeUp: () => boolean): boolean {
  if (isAllMade(input)) return true;
  for (const item of treeItemsOf(input)) {
    if (item.made()) continue;
    if (timeUp()) return false;
    item.make();
  }
  rememberAllMade(input);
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

// The library folders narrowed to the sport and team in force, kept for the last such choice of
// each list of folders: opening or closing a game narrows nothing again.
interface NarrowedGroups {
  index: object;
  sportInForce: string;
  teamView: string;
  activeTeamId: string | undefined;
  teams: SidebarFilterInput["teams"];
  groups: LibraryRootGroup[];
}
const narrowedGroups = new WeakMap<object, NarrowedGroups>();

function filteredGroups(
  input: SidebarFilterInput,
  index: ReturnType<typeof summaryIndex>,
  sportInForce: string,
  sportByPath: ReadonlyMap<string, string>,
): LibraryRootGroup[] {
  const known = narrowedGroups.get(input.gameGroups);
  if (
    known &&
    known.index === index &&
    known.sportInForce === sportInForce &&
    known.teamView === input.teamView &&
    known.activeTeamId === input.activeTeamId &&
    known.teams === input.teams
  ) {
    return known.groups;
  }
  const groups = input.gameGroups.flatMap((group) => {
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
  narrowedGroups.set(input.gameGroups, {
    index,
    sportInForce,
    teamView: input.teamView,
    activeTeamId: input.activeTeamId,
    teams: input.teams,
    groups,
  });
  return groups;
}

/**
 * What filtering gives before a season is put in force: the same for every open game, so that
 * opening or closing a game groups and sorts nothing again. The results for each season in force
 * are kept with it, and a game opened in the season shown gives the very same result: the tree's
 * rows then stay as they are, and only the entries of the games opened and closed draw again.
 */
interface FilterBase {
  index: object;
  sportFilter: string;
  teamView: string;
  activeTeamId: string | undefined;
  teams: SidebarFilterInput["teams"];
  sportOptions: SidebarFilterResult["sportOptions"];
  showSportSelect: boolean;
  sportInForce: string;
  viewedTeam: LibraryTeam | undefined;
  seasonLabels: string[];
  withTrees: FilteredRootGroup[];
  /** Each game's first season in the tree, by game path key; made when first asked for. */
  seasonOfGame?: Map<string, string>;
  results: Map<string, SidebarFilterResult>;
}

const filterBases = new WeakMap<object, FilterBase>();

function filterBaseOf(input: SidebarFilterInput): FilterBase {
  const index = summaryIndex(input.summaries);
  const known = filterBases.get(input.gameGroups);
  if (
    known &&
    known.index === index &&
    known.sportFilter === input.sportFilter &&
    known.teamView === input.teamView &&
    known.activeTeamId === input.activeTeamId &&
    known.teams === input.teams
  ) {
    return known;
  }
  const { sports, sportByPath } = sportsOf(input);
  const sportOptions = sports.map((sport) => ({ id: sport.sportProfileId, label: sport.label }));
  const showSportSelect = sportOptions.length >= 2;
  const sportInForce = sportOptions.some((option) => option.id === input.sportFilter) ? input.sportFilter : "all";

  const filtered = filteredGroups(input, index, sportInForce, sportByPath);
  const viewedTeam = viewedTeamOf(input);
  const teamContext = treeTeamContext(viewedTeam);

  const withTrees: FilteredRootGroup[] = filtered.map((group) => ({
    ...group,
    sportGroups: buildLibraryTree(group.games, input.summaries, "", teamContext),
  }));

  const seasonLabels: string[] = [];
  for (const group of withTrees) {
    for (const sport of group.sportGroups) {
      for (const season of sport.seasons) if (!seasonLabels.includes(season.label)) seasonLabels.push(season.label);
    }
  }
  seasonLabels.sort((a, b) => seasonLabelOrder.compare(b, a));

  const base: FilterBase = {
    index,
    sportFilter: input.sportFilter,
    teamView: input.teamView,
    activeTeamId: input.activeTeamId,
    teams: input.teams,
    sportOptions,
    showSportSelect,
    sportInForce,
    viewedTeam,
    seasonLabels,
    withTrees,
    results: new Map(),
  };
  filterBases.set(input.gameGroups, base);
  return base;
}

/** The label of the first season in the tree that holds the game, if any. */
function seasonOfGame(base: FilterBase, gamePath: string): string | undefined {
  if (!base.seasonOfGame) {
    const seasons = new Map<string, string>();
    for (const group of base.withTrees) {
      for (const sport of group.sportGroups) {
        for (const season of sport.seasons) {
          for (const item of season.games) {
            const key = gamePathKey(item.game);
            if (!seasons.has(key)) seasons.set(key, season.label);
          }
        }
      }
    }
    base.seasonOfGame = seasons;
  }
  return base.seasonOfGame.get(normalizePath(gamePath));
}

export function filterSidebar(input: SidebarFilterInput): SidebarFilterResult {
  const base = filterBaseOf(input);
  const { seasonLabels, viewedTeam } = base;

  let seasonInForce: string;
  if (input.seasonChoice !== null && (input.seasonChoice === "" || seasonLabels.includes(input.seasonChoice))) {
    seasonInForce = input.seasonChoice;
  } else {
    const current = input.currentGamePath.trim() === "" ? undefined : seasonOfGame(base, input.currentGamePath);
    const teamSeason = viewedTeam?.currentSeasonLabel;
    seasonInForce = current ?? (teamSeason && seasonLabels.includes(teamSeason) ? teamSeason : undefined) ?? seasonLabels[0] ?? "";
  }

  const known = base.results.get(seasonInForce);
  if (known) return known;
  const rootGroups = base.withTrees.filter(
    (group) =>
      group.unavailableRoot !== undefined ||
      seasonInForce === "" ||
      group.sportGroups.some((sport) => sport.seasons.some((season) => season.label === seasonInForce)),
  );
  const { sportOptions, showSportSelect, sportInForce } = base;
  const result = { sportOptions, showSportSelect, sportInForce, viewedTeam, seasonLabels, seasonInForce, rootGroups };
  base.results.set(seasonInForce, result);
  return result;
}
