// Pure helpers behind the library sidebar: keys, counts, texts and the filters.
import type { LibrarySportGroup } from "./libraryTree";
import type { LibraryRootGroup } from "./libraryRoots";
import { gamePathKey, type GameMetadataSummaries } from "./gameSummaryLookup";
import type { LibraryTreeItem } from "./libraryTreeItem";
import type { LibraryTeam } from "./treeDetection";
import { normalizePath, pathBaseName, samePath } from "../primitives/paths";
import type { RecentGame } from "./libraryState";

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
  // A listed game's key is kept with its record, so a new list of recent games makes no key of
  // the library's games again.
  const add = (entry: { path: string }, key: string) => {
    if (keys.has(key)) return;
    keys.add(key);
    paths.push(entry.path);
  };
  for (const entry of recentGames) add(entry, normalizePath(entry.path));
  for (const game of games) add(game, gamePathKey(game));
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
