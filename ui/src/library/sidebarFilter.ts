// The sidebar's filters: the library's games grouped into the tree (sport, season, event and
// film section) and narrowed to the chosen sport, team and season. The tree's code, with the
// folder-name detection and the team inference it uses, is the largest part of the sidebar and
// has nothing to draw before the library's games arrive, so the sidebar loads this module after
// its first frame (useSidebarFilter.ts).
import { matchesTeamFilter } from "../data/organizations";
import { buildLibraryTree, librarySports } from "./libraryTree";
import type { GameMetadataSummaries, GameMetadataSummary } from "./gameSummaryLookup";
import { gameTeamAssignment, type TeamContext } from "./treeDetection";
import { normalizePath } from "../primitives/paths";
import type { LibraryGame } from "./scan";
import type { FilteredRootGroup, SidebarFilterInput, SidebarFilterResult } from "./sidebarModel";

// `localeCompare` with numeric order, made once: a call with options makes a collator every time.
const seasonLabelOrder = new Intl.Collator(undefined, { numeric: true });

function summaryIndex(summaries: GameMetadataSummaries | undefined): Map<string, GameMetadataSummary> {
  const index = new Map<string, GameMetadataSummary>();
  if (!summaries) return index;
  for (const [path, summary] of summaries instanceof Map ? [...summaries] : Object.entries(summaries)) {
    const key = normalizePath(path);
    if (!index.has(key)) index.set(key, summary);
  }
  return index;
}

export function filterSidebar(input: SidebarFilterInput): SidebarFilterResult {
  const allGames: LibraryGame[] = input.gameGroups.flatMap((group) => group.games);
  const { sports, sportByPath } = librarySports(allGames, input.summaries);
  const sportOptions = sports.map((sport) => ({ id: sport.sportProfileId, label: sport.label }));
  const showSportSelect = sportOptions.length >= 2;
  const sportInForce = sportOptions.some((option) => option.id === input.sportFilter) ? input.sportFilter : "all";

  const index = summaryIndex(input.summaries);

  const filtered = input.gameGroups.flatMap((group) => {
    if (group.unavailableRoot) return [{ ...group, games: [] as LibraryGame[] }];
    const games = group.games.filter((game) => {
      const key = normalizePath(game.path);
      if (sportInForce !== "all" && sportByPath.get(key) !== sportInForce) return false;
      // Every team's games are shown under "all": no game's team needs working out.
      if (input.teamView === "all") return true;
      const assignment = gameTeamAssignment(game, index.get(key), input.teams);
      return matchesTeamFilter(assignment, input.teamView, input.activeTeamId);
    });
    if (games.length === 0 && group.games.length > 0) return [];
    return [{ ...group, games }];
  });

  const viewedTeam =
    input.teamView === "active"
      ? input.teams.find((team) => team.localTeamId === input.activeTeamId)
      : input.teams.find((team) => team.localTeamId === input.teamView);
  const teamContext: TeamContext = {};
  if (viewedTeam?.displayName) teamContext.defaultTeamName = viewedTeam.displayName;
  if (viewedTeam?.organizationName) teamContext.defaultOrganizationName = viewedTeam.organizationName;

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
