// The saved data of the recent and library games as the library sidebar shows it: each game's
// per-game playlists and its saved details summary, loaded in the background.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { overlayReadConcurrency } from "../data/gameDataStore";
import { type GameOverlay } from "../records/gameData";
import { mapWithConcurrency } from "../primitives/concurrency";
import type { SidebarGamePlaylist } from "../library/LibrarySidebar";
import type { GameMetadataSummary } from "../library/gameSummaryLookup";
import { errorMessageText } from "../primitives/errors";
import { normalizePath, samePath } from "../primitives/paths";
import { sameJson } from "../records/json";
import { sameGamePlaylistSummaries } from "../playlists/playlistSources";

export interface SidebarSummaries {
  playlistsByGamePath: ReadonlyMap<string, SidebarGamePlaylist[]>;
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
}

/**
 * The summaries with one game's entries replaced by its written data, under the key of the same
 * path; the very same summaries when they already show that data (opening a game then redraws
 * nothing in the sidebar).
 */
export function withReplacedSummary(summaries: SidebarSummaries, overlay: GameOverlay): SidebarSummaries {
  const { playlists, summary } = sidebarSummaryOf(overlay);
  const path = overlay.gameFolderPath;
  const keyOf = (map: ReadonlyMap<string, unknown>) =>
    map.has(path) ? path : ([...map.keys()].find((key) => samePath(key, path)) ?? path);
  const shownPlaylists = summaries.playlistsByGamePath.get(keyOf(summaries.playlistsByGamePath));
  const shownSummary = summaries.gameMetadataByPath.get(keyOf(summaries.gameMetadataByPath));
  if (shownPlaylists && shownSummary && sameGamePlaylistSummaries(shownPlaylists, playlists) && sameJson(shownSummary, summary)) {
    return summaries;
  }
  const playlistsByGamePath = new Map(summaries.playlistsByGamePath);
  playlistsByGamePath.set(keyOf(playlistsByGamePath), playlists);
  const gameMetadataByPath = new Map(summaries.gameMetadataByPath);
  gameMetadataByPath.set(keyOf(gameMetadataByPath), summary);
  return { playlistsByGamePath, gameMetadataByPath };
}

const noSummaries: SidebarSummaries = { playlistsByGamePath: new Map(), gameMetadataByPath: new Map() };

/** True when both summaries show the same games with the same details and playlists. */
function sameSummaries(left: SidebarSummaries, right: SidebarSummaries): boolean {
  if (left.gameMetadataByPath.size !== right.gameMetadataByPath.size) return false;
  if (left.playlistsByGamePath.size !== right.playlistsByGamePath.size) return false;
  for (const [path, summary] of left.gameMetadataByPath) {
    const other = right.gameMetadataByPath.get(path);
    if (other === undefined || !sameJson(summary, other)) return false;
  }
  for (const [path, playlists] of left.playlistsByGamePath) {
    const other = right.playlistsByGamePath.get(path);
    if (other === undefined || !sameGamePlaylistSummaries(playlists, other)) return false;
  }
  return true;
}

/**
 * A reload's result laid over the summaries shown now: the entries of the games in `isNewer` (their
 * data was written after the reload began) stay as shown, under the reload's key for that game
 * when it has one; every other entry is the reload's. The very same summaries come back when the
 * reload shows nothing new (a Refresh of a library whose data did not change draws nothing again).
 */
export function withReloadedSummaries(
  shown: SidebarSummaries,
  reloaded: SidebarSummaries,
  isNewer: (path: string) => boolean,
): SidebarSummaries {
  const playlistsByGamePath = new Map(reloaded.playlistsByGamePath);
  const gameMetadataByPath = new Map(reloaded.gameMetadataByPath);
  for (const [path, summary] of shown.gameMetadataByPath) {
    const playlists = shown.playlistsByGamePath.get(path);
    if (!playlists || !isNewer(path)) continue;
    const key = [...gameMetadataByPath.keys()].find((entry) => samePath(entry, path)) ?? path;
    gameMetadataByPath.set(key, summary);
    playlistsByGamePath.set(key, playlists);
  }
  const result = { playlistsByGamePath, gameMetadataByPath };
  return sameSummaries(result, shown) ? shown : result;
}

/** A list of game paths, with the set of its paths once it was asked for. */
interface PathList {
  paths: readonly string[];
  members?: Set<string>;
}

/** True when the list holds the very same paths as the one kept, in any order. */
function sameMembers(kept: PathList, paths: readonly string[]): boolean {
  if (kept.paths === paths) return true;
  if (kept.paths.length !== paths.length) return false;
  kept.members ??= new Set(kept.paths);
  const members = kept.members;
  return paths.every((path) => members.has(path));
}

/** The open game's folder ("" when none) and its saved data as the review holds it. */
export interface OpenGameData {
  folder: string;
  overlay: GameOverlay | null;
}

const noOpenGame: OpenGameData = { folder: "", overlay: null };

// The entries of a game without saved details or playlists, one pair for all: a large library
// of such games keeps two records in memory for them, not two per game.
const noPlaylists: SidebarGamePlaylist[] = [];
const noDetails: GameMetadataSummary = {};
const nothingSaved = { playlists: noPlaylists, summary: noDetails };

/** What the sidebar reads of one game's saved data. */
export function sidebarSummaryOf(overlay: GameOverlay): { playlists: SidebarGamePlaylist[]; summary: GameMetadataSummary } {
  const { gameMetadata, settings } = overlay;
  if (!gameMetadata && !settings.sportProfileId && !settings.playbackNavigationMode && overlay.playlists.length === 0) return nothingSaved;
  const summary: GameMetadataSummary = {};
  if (gameMetadata) summary.gameMetadata = gameMetadata;
  if (settings.sportProfileId) summary.sportProfileId = settings.sportProfileId;
  if (settings.playbackNavigationMode) summary.playbackNavigationMode = settings.playbackNavigationMode;
  const playlists = overlay.playlists.length === 0 ? noPlaylists : overlay.playlists.map(({ id, name, clipIds }) => ({ id, name, clipIds: [...clipIds] }));
  return { playlists, summary: Object.keys(summary).length === 0 ? noDetails : summary };
}

/**
 * Loads the saved data of the given games whenever the list changes. A game whose data cannot be
 * read gives empty entries and a console warning; answers that arrive after a newer list are dropped,
 * and a game whose data was replaced while a reload was reading keeps the replacement.
 * `loadOverlay` is the game data store's `loadGameOverlay`. The open game's entries follow its data
 * as the review holds it, so a game left for another (even one opened in the background for
 * playback, which changes no list) keeps its latest playlists.
 */
export function useSidebarSummaries(
  gamePaths: readonly string[],
  loadOverlay: (path: string) => Promise<GameOverlay>,
  openGame: OpenGameData = noOpenGame,
): SidebarSummaries & { replaceSummary(overlay: GameOverlay): void } {
  const [summaries, setSummaries] = useState<SidebarSummaries>(noSummaries);
  // The list loaded last, kept while a new list holds the same paths: a game opened
  // moves to the front of the recent games, ahead of the library's, which loads nothing again.
  const loadedPaths = useRef<PathList>({ paths: [] });
  const paths = useMemo(() => {
    const kept = sameMembers(loadedPaths.current, gamePaths) ? loadedPaths.current : { paths: gamePaths };
    loadedPaths.current = kept;
    return kept.paths;
  }, [gamePaths]);
  // Each replacement is numbered, and each game keeps the number of its latest one, so a reload
  // that read a game's file before that game's data was replaced leaves the replacement shown.
  const replacements = useRef({ count: 0, latestByPath: new Map<string, number>() });

  useEffect(() => {
    if (paths.length === 0) {
      setSummaries(noSummaries);
      return undefined;
    }
    let isCurrent = true;
    const begunAfter = replacements.current.count;
    void mapWithConcurrency(paths, overlayReadConcurrency, async (path) => {
      try {
        return sidebarSummaryOf(await loadOverlay(path));
      } catch (error) {
        console.warn("Sidebar playlist summary load error", { path, message: errorMessageText(error) });
        return nothingSaved;
      }
    }).then((loaded) => {
      if (!isCurrent) return;
      const playlistsByGamePath = new Map<string, SidebarGamePlaylist[]>();
      const gameMetadataByPath = new Map<string, GameMetadataSummary>();
      paths.forEach((path, index) => {
        playlistsByGamePath.set(path, loaded[index].playlists);
        gameMetadataByPath.set(path, loaded[index].summary);
      });
      const { latestByPath } = replacements.current;
      const isNewer = (path: string) => (latestByPath.get(normalizePath(path)) ?? 0) > begunAfter;
      setSummaries((shown) => withReloadedSummaries(shown, { playlistsByGamePath, gameMetadataByPath }, isNewer));
    });
    return () => {
      isCurrent = false;
    };
  }, [paths, loadOverlay]);

  // A re-added or edited game may keep the same path list, so a reload alone would miss it.
  const replaceSummary = useCallback((overlay: GameOverlay) => {
    const numbered = replacements.current;
    numbered.count += 1;
    numbered.latestByPath.set(normalizePath(overlay.gameFolderPath), numbered.count);
    setSummaries((current) => withReplacedSummary(current, overlay));
  }, []);

  const { folder, overlay: openOverlay } = openGame;
  useEffect(() => {
    if (openOverlay && folder !== "" && samePath(openOverlay.gameFolderPath, folder)) replaceSummary(openOverlay);
  }, [openOverlay, folder, replaceSummary]);

  return { ...summaries, replaceSummary };
}
