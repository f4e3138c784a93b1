// The per-computer library state: library roots, collapsed roots, the sidebar rail, recent
// games and the last opened game; plus the sidebar's tree-group and sport-filter preferences.
import { normalizePath, pathBaseName, pathContains, samePath } from "../primitives/paths";
import { isSportProfileId, type SportProfileId } from "../records/sportProfileId";
import { readStorageText, removeStorageItem, writeStorageText } from "../primitives/storage";

export interface RecentGame {
  path: string;
  name: string;
  rootPath?: string;
  lastOpenedAt: string;
}

export interface LibraryState {
  version: 4;
  libraryRoots: string[];
  collapsedLibraryRoots: string[];
  sidebarCollapsed: boolean;
  recentGames: RecentGame[];
  lastOpenedGamePath: string;
}

export interface LibraryGroupCollapsePrefs {
  collapsedGroupKeys: string[];
  expandedGroupKeys: string[];
}

export const maxRecentGames = 20;
export const libraryStateKey = "morvane.settings";
export const legacyLibraryFolderKey = "morvane.libraryFolder";
export const legacyLastGameFolderKey = "morvane.lastGameFolder";
export const groupCollapsePrefsKey = "morvane.collapsedLibraryMetadataGroups";
export const sportFilterKey = "morvane.librarySportFilter";

export type LibrarySportFilter = "all" | SportProfileId;

export function isSportFilterValue(value: unknown): value is LibrarySportFilter {
  return value === "all" || isSportProfileId(value);
}

const nowText = (): string => new Date().toISOString();

export function emptyLibraryState(): LibraryState {
  return {
    version: 4,
    libraryRoots: [],
    collapsedLibraryRoots: [],
    sidebarCollapsed: false,
    recentGames: [],
    lastOpenedGamePath: "",
  };
}

function uniquePaths(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const entry of value) {
    if (typeof entry !== "string" || !entry.trim()) continue;
    const key = normalizePath(entry);
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(entry);
  }
  return kept;
}

/** The first root, in stored order, that contains the path. */
export function libraryRootOf(roots: string[], path: string): string | undefined {
  return roots.find((root) => pathContains(root, path));
}

function recentGame(path: string, name: string, rootPath: string | undefined, lastOpenedAt: string): RecentGame {
  return rootPath ? { path, name, rootPath, lastOpenedAt } : { path, name, lastOpenedAt };
}

export function normalizeLibraryState(value: unknown): LibraryState {
  const stored = (value && typeof value === "object" && !Array.isArray(value) ? value : {}) as Record<string, unknown>;
  const libraryRoots = uniquePaths(stored.libraryRoots);
  const collapsedLibraryRoots = uniquePaths(stored.collapsedLibraryRoots).filter((entry) =>
    libraryRoots.some((root) => samePath(root, entry)),
  );
  const recentGames: RecentGame[] = [];
  if (Array.isArray(stored.recentGames)) {
    const seen = new Set<string>();
    for (const entry of stored.recentGames) {
      if (!entry || typeof entry !== "object") continue;
      const record = entry as Record<string, unknown>;
      if (typeof record.path !== "string" || !record.path.trim()) continue;
      const key = normalizePath(record.path);
      if (seen.has(key)) continue;
      seen.add(key);
      const name = typeof record.name === "string" && record.name ? record.name : pathBaseName(record.path);
      const rootPath =
        typeof record.rootPath === "string" && record.rootPath
          ? record.rootPath
          : libraryRootOf(libraryRoots, record.path);
      const lastOpenedAt =
        typeof record.lastOpenedAt === "string" && record.lastOpenedAt ? record.lastOpenedAt : nowText();
      recentGames.push(recentGame(record.path, name, rootPath, lastOpenedAt));
      if (recentGames.length === maxRecentGames) break;
    }
  }
  return {
    version: 4,
    libraryRoots,
    collapsedLibraryRoots,
    sidebarCollapsed: stored.sidebarCollapsed === true,
    recentGames,
    lastOpenedGamePath: typeof stored.lastOpenedGamePath === "string" ? stored.lastOpenedGamePath : "",
  };
}

export function addLibraryRoot(state: LibraryState, root: string): LibraryState {
  if (!root.trim()) return state;
  return normalizeLibraryState({
    ...state,
    libraryRoots: [...state.libraryRoots, root],
    collapsedLibraryRoots: state.collapsedLibraryRoots.filter((entry) => !samePath(entry, root)),
  });
}

export function removeLibraryRoot(state: LibraryState, root: string): LibraryState {
  if (!root.trim()) return state;
  return normalizeLibraryState({
    ...state,
    libraryRoots: state.libraryRoots.filter((entry) => !samePath(entry, root)),
    collapsedLibraryRoots: state.collapsedLibraryRoots.filter((entry) => !samePath(entry, root)),
    recentGames: state.recentGames.filter(
      (game) => !pathContains(root, game.path) && !(game.rootPath && samePath(game.rootPath, root)),
    ),
    lastOpenedGamePath: pathContains(root, state.lastOpenedGamePath) ? "" : state.lastOpenedGamePath,
  });
}

export function setLibraryRootCollapsed(state: LibraryState, root: string, collapsed: boolean): LibraryState {
  if (!root.trim()) return state;
  const others = state.collapsedLibraryRoots.filter((entry) => !samePath(entry, root));
  return normalizeLibraryState({ ...state, collapsedLibraryRoots: collapsed ? [...others, root] : others });
}

export function setSidebarCollapsed(state: LibraryState, collapsed: boolean): LibraryState {
  return normalizeLibraryState({ ...state, sidebarCollapsed: collapsed });
}

export interface RememberedGame {
  path: string;
  name?: string;
  rootPath?: string;
  lastOpenedAt?: string;
}

export function rememberRecentGame(state: LibraryState, game: RememberedGame): LibraryState {
  if (!game.path.trim()) return state;
  const rootPath = game.rootPath || libraryRootOf(state.libraryRoots, game.path);
  const record = recentGame(game.path, game.name || pathBaseName(game.path), rootPath, game.lastOpenedAt || nowText());
  const recentGames = [record, ...state.recentGames.filter((entry) => !samePath(entry.path, game.path))].slice(
    0,
    maxRecentGames,
  );
  // The state is normalised already: only what changed is made anew, so the library folders and
  // the collapsed ones keep their lists and what is worked out of them is not worked out again.
  const collapsedLibraryRoots =
    rootPath && state.collapsedLibraryRoots.some((entry) => samePath(entry, rootPath))
      ? state.collapsedLibraryRoots.filter((entry) => !samePath(entry, rootPath))
      : state.collapsedLibraryRoots;
  return { ...state, recentGames, collapsedLibraryRoots, lastOpenedGamePath: game.path };
}

/**
 * The state without a last opened game; the very same state when it has none. The lists stay
 * as they are, so closing a game leaves the recent games and the library folders untouched.
 */
export function clearLastOpenedGame(state: LibraryState): LibraryState {
  return state.lastOpenedGamePath === "" ? state : { ...state, lastOpenedGamePath: "" };
}

/** Merges the older single-folder keys into the state (they are never written). */
export function mergeLegacyLibraryKeys(state: LibraryState): LibraryState {
  let merged = state;
  const libraryFolder = readStorageText(legacyLibraryFolderKey) ?? "";
  if (libraryFolder) merged = addLibraryRoot(merged, libraryFolder);
  const lastGameFolder = readStorageText(legacyLastGameFolderKey) ?? "";
  if (lastGameFolder && !merged.lastOpenedGamePath) {
    merged = rememberRecentGame(merged, {
      path: lastGameFolder,
      rootPath: libraryRootOf(merged.libraryRoots, lastGameFolder),
      lastOpenedAt: nowText(),
    });
  }
  return merged;
}

function parseStoredState(): LibraryState {
  const text = readStorageText(libraryStateKey);
  if (!text) return emptyLibraryState();
  try {
    return normalizeLibraryState(JSON.parse(text));
  } catch {
    return emptyLibraryState();
  }
}

export function saveLibraryState(state: LibraryState): void {
  writeStorageText(libraryStateKey, JSON.stringify(normalizeLibraryState(state)));
}

/** The state to start with: the stored one with the older keys merged, saved back at once. */
export function loadLibraryState(): LibraryState {
  const state = mergeLegacyLibraryKeys(parseStoredState());
  saveLibraryState(state);
  return state;
}

export function resetLibraryState(): LibraryState {
  removeStorageItem(libraryStateKey);
  removeStorageItem(legacyLibraryFolderKey);
  removeStorageItem(legacyLastGameFolderKey);
  return emptyLibraryState();
}

function uniqueTexts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const kept: string[] = [];
  for (const entry of value) {
    if (typeof entry === "string" && entry.trim() && !kept.includes(entry)) kept.push(entry);
  }
  return kept;
}

export function readGroupCollapsePrefs(): LibraryGroupCollapsePrefs {
  try {
    const stored = JSON.parse(readStorageText(groupCollapsePrefsKey) ?? "{}") as Record<string, unknown> | null;
    return {
      collapsedGroupKeys: uniqueTexts(stored?.collapsedGroupKeys),
      expandedGroupKeys: uniqueTexts(stored?.expandedGroupKeys),
    };
  } catch {
    return { collapsedGroupKeys: [], expandedGroupKeys: [] };
  }
}

export function writeGroupCollapsePrefs(prefs: LibraryGroupCollapsePrefs): void {
  writeStorageText(groupCollapsePrefsKey, JSON.stringify(prefs));
}

export function toggleGroupCollapse(
  prefs: LibraryGroupCollapsePrefs,
  key: string,
  collapsed: boolean,
): LibraryGroupCollapsePrefs {
  const appendOnce = (keys: string[]) => (keys.includes(key) ? keys : [...keys, key]);
  return collapsed
    ? {
        collapsedGroupKeys: appendOnce(prefs.collapsedGroupKeys),
        expandedGroupKeys: prefs.expandedGroupKeys.filter((entry) => entry !== key),
      }
    : {
        collapsedGroupKeys: prefs.collapsedGroupKeys.filter((entry) => entry !== key),
        expandedGroupKeys: appendOnce(prefs.expandedGroupKeys),
      };
}

export function isGroupCollapsed(key: string, collapsedByDefault: boolean, prefs: LibraryGroupCollapsePrefs): boolean {
  if (prefs.expandedGroupKeys.includes(key)) return false;
  if (prefs.collapsedGroupKeys.includes(key)) return true;
  return collapsedByDefault;
}

export function readSportFilter(): LibrarySportFilter {
  const stored = readStorageText(sportFilterKey);
  return isSportFilterValue(stored) ? stored : "all";
}

export function writeSportFilter(filter: string): void {
  writeStorageText(sportFilterKey, isSportFilterValue(filter) ? filter : "all");
}
