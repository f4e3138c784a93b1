// Pure helpers behind the library sidebar: keys, counts, texts and the filters.
import { matchesTeamFilter } from "../data/organizations";
import { buildLibraryTree, gameTeamAssignment, librarySports, type GameMetadataSummaries, type GameMetadataSummary, type LibraryRootGroup, type LibrarySportGroup, type LibraryTeam, type LibraryTreeItem, type TeamContext } from "./libraryTree";
import { normalizePath, pathBaseName, samePath } from "../primitives/paths";
import type { RecentGame } from "./libraryState";
import type { LibraryGame } from "./scan";

/** The 32-bit "h * 31 + unit" hash of a text, in base 36. */
export function textHash(text: string): string {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) {
    hash = (Math.imul(hash, 31) + text.charCodeAt(index)) | 0;
  }
  return Math.abs(hash).toString(36);
}

export function groupKeyPath(root: string, ...parts: string[]): string {
  return [normalizePath(root), ...parts].join("::");
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

export function readyCountText(items: Array<{ status: string }>): string {
  const ready = items.filter((item) => item.status === "ready").length;
  const clipsOnly = items.length - ready;
  if (ready > 0 && clipsOnly > 0) return `${ready} ready, ${clipsOnly} clips only`;
  if (clipsOnly > 0) return `${clipsOnly} clips only`;
  return `${ready} ready`;
}

export function rootCountText(group: LibraryRootGroup): string {
  if (group.unavailableRoot) return "Unavailable";
  const ready = group.games.filter((game) => game.status === "ready").length;
  const clipsOnly = group.games.length - ready;
  if (ready > 0 && clipsOnly > 0) return `${ready} ready, ${clipsOnly} clips only`;
  if (clipsOnly > 0) return `${clipsOnly} clips only`;
  return plural(ready, "film folder");
}

export const filmCountText = (count: number): string => plural(count, "film");
export const filmItemCountText = (count: number): string => plural(count, "film item");

export function formatGameDate(date: string): string {
  const text = date.trim();
  const time = /^\d{4}-\d{2}-\d{2}$/.test(text) ? Date.parse(`${text}T00:00:00Z`) : Date.parse(text);
  if (Number.isNaN(time)) return date;
  return new Date(time).toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric", timeZone: "UTC" });
}

export const clipsOnlyTooltip =
  "Clips Only: video review works, but table metadata will be limited until a breakdown file is added.";

export function gameEntryTitle(item: LibraryTreeItem): string {
  return item.opponent && item.gameDate ? item.opponent : item.displayName;
}

export function gameEntryDetail(item: LibraryTreeItem, isCurrent: boolean): string {
  if (item.gameDate) return formatGameDate(item.gameDate);
  const state = isCurrent ? "Current" : item.game.status === "ready" ? "Ready" : "Clips Only";
  const breakdown = item.game.status === "ready" ? plural(item.game.breakdownCount, "breakdown") : "no breakdown";
  const parts = [item.ziziSectionLabel || item.contentTypeLabel, `${item.game.clipCount} clips`, breakdown];
  return `${state} · ${parts.filter(Boolean).join(" · ")}`;
}

export function gameEntryTooltip(item: LibraryTreeItem): string {
  return item.game.status === "clips-only" ? `${item.game.path}\n${clipsOnlyTooltip}` : item.game.path;
}

/** The first three recent games; an open game further down comes first, then the first two others. */
export function recentZiziToShow(recentGames: RecentGame[], currentGamePath: string): RecentGame[] {
  const openIndex = currentGamePath ? recentGames.findIndex((game) => samePath(game.path, currentGamePath)) : -1;
  if (openIndex < 3) return recentGames.slice(0, 3);
  return [recentGames[openIndex], ...recentGames.filter((_, index) => index !== openIndex).slice(0, 2)];
}

export function recentGameDetail(game: RecentGame, currentGamePath: string, activePlaylistId: string): string {
  const isCurrent = currentGamePath !== "" && samePath(game.path, currentGamePath);
  const prefix = isCurrent ? (activePlaylistId ? "Playlist active · " : "Current · ") : "";
  return `${prefix}${game.rootPath ? pathBaseName(game.rootPath) : "Manual"}`;
}

// `localeCompare` with numeric order, made once: a call with options makes a collator every time.
const seasonLabelOrder = new Intl.Collator(undefined, { numeric: true });

export interface FilteredRootGroup extends LibraryRootGroup {
  sportGroups: LibrarySportGroup[];
}

export interface SidebarFilterInput {
  gameGroups: LibraryRootGroup[];
  summaries: GameMetadataSummaries | undefined;
  currentGamePath: string;
  sportFilter: string;
  teamView: string;
  activeTeamId?: string;
  teams: LibraryTeam[];
  seasonChoice: string | null;
}

export interface SidebarFilterResult {
  sportOptions: Array<{ id: string; label: string }>;
  showSportSelect: boolean;
  sportInForce: string;
  viewedTeam?: LibraryTeam;
  seasonLabels: string[];
  seasonInForce: string;
  rootGroups: FilteredRootGroup[];
}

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

export function emptyLibraryText(options: {
  rootCount: number;
  teamView: string;
  activeTeamName?: string;
  chosenTeamLabel?: string;
  sportFilter: string;
  sportLabel?: string;
}): string {
  if (options.rootCount === 0) return "No libraries added yet.";
  if (options.teamView !== "all") {
    const name =
      options.teamView === "active"
        ? options.activeTeamName || "your active team"
        : options.teamView === "unassigned"
          ? "unassigned"
          : options.chosenTeamLabel || "this team";
    return `No film for ${name} yet. Use Add Game(s) to add film for this team, or switch Library view to All Teams.`;
  }
  if (options.sportFilter === "all") return "No film folders found.";
  return `No ${options.sportLabel || "that sport"} film found.`;
}

export function teamOptionLabel(team: LibraryTeam): string {
  return team.organizationName ? `${team.displayName} · ${team.organizationName}` : team.displayName;
}

// Each map of per-game playlists, indexed once by path key: every entry of a large library looks
// its playlists up in the same map at each drawing.
const playlistIndexes = new WeakMap<object, Map<string, unknown[]>>();

function playlistIndexOf<T>(byPath: ReadonlyMap<string, T[]> | Record<string, T[]>): Map<string, T[]> {
  const known = playlistIndexes.get(byPath) as Map<string, T[]> | undefined;
  if (known) return known;
  const index = new Map<string, T[]>();
  const entries = byPath instanceof Map ? [...byPath] : Object.entries(byPath as Record<string, T[]>);
  for (const [entryPath, playlists] of entries) {
    const key = normalizePath(entryPath);
    if (!index.has(key)) index.set(key, playlists);
  }
  playlistIndexes.set(byPath, index as Map<string, unknown[]>);
  return index;
}

// One empty list for every game without playlists, so an entry's inputs stay the same.
const noPlaylists: never[] = [];

/** Per-game playlists of the first map entry whose path is the same. */
export function playlistsFor<T>(byPath: ReadonlyMap<string, T[]> | Record<string, T[]> | undefined, path: string): T[] {
  if (!byPath) return noPlaylists;
  return playlistIndexOf(byPath).get(normalizePath(path)) ?? noPlaylists;
}

export function recentAndLibraryGamePaths(recentGames: Array<{ path: string }>, games: Array<{ path: string }>): string[] {
  const paths: string[] = [];
  const keys = new Set<string>();
  for (const entry of [...recentGames, ...games]) {
    const key = normalizePath(entry.path);
    if (keys.has(key)) continue;
    keys.add(key);
    paths.push(entry.path);
  }
  return paths;
}

export function addPathOnce(paths: string[], path: string): string[] {
  return paths.some((entry) => samePath(entry, path)) ? paths : [...paths, path];
}

export function togglePath(paths: string[], path: string): string[] {
  return paths.some((entry) => samePath(entry, path)) ? paths.filter((entry) => !samePath(entry, path)) : [...paths, path];
}

export function addOnce<T>(values: T[], value: T): T[] {
  return values.includes(value) ? values : [...values, value];
}
