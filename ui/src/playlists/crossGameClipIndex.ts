// The cross-game clip index as a framework-free store: it loads, two games at a time, what the
// Favorites view and the saved playlists need of every game other than the open one, keeps the
// open game's entry in step with the review, and takes optimistic changes that can be undone.
// Components read it through `useCrossGameClipIndex`.
import type { BreakdownImport } from "../breakdown/breakdownImport";
import { mergeOverlayIntoRows, resolveReviewRows } from "../data/clipUserData";
import type { ZiziScan } from "../library/scan";
import { createSubscribers } from "../primitives/subscribers";
import { normalizeGamePath, type GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { ClipReference, SavedPlaylist } from "../records/savedPlaylist";
import type { CrossGameClip } from "../review/crossGameClips";
import {
  buildGameClipEntry,
  rebuildGameClipEntry,
  entryWithFavorite,
  entryWithoutClip,
  favoriteClips,
  hasFavoriteClip,
  indexedGames,
  resolvedClipMap,
  type ClipIndexEntries,
  type GameClipEntryBuild,
  type GameClipIndexEntry,
} from "./clipIndex";

/** What the index reads of a game that is not open. */
export interface ClipIndexSources {
  /** The game's saved data; a game without a data file gets an empty record. */
  loadGameOverlay(gamePath: string): Promise<GameOverlay>;
  scanZiziFolder(gamePath: string): Promise<ZiziScan>;
  /** Reads and parses a breakdown file. */
  readBreakdown(path: string): Promise<BreakdownImport>;
}

export interface ClipIndexInputs {
  /** The recent and library games and the open game: the games whose favourites are listed. */
  favoriteGamePaths: readonly string[];
  /** The saved playlists, whose items name the playlist games. */
  playlists: readonly Pick<SavedPlaylist, "items">[];
  /** The library's games of the last scan; a new list (by identity) reloads every game but the open one. */
  libraryGames: unknown;
  /** The open game's folder, or the empty text. */
  openGamePath: string;
}

/** The open game as the review holds it. */
export interface LiveGame {
  gamePath: string;
  overlay: GameOverlay;
  rows: readonly ReviewRow[];
  /** The paths of the folder's clip files and source videos. */
  videoPaths: readonly string[];
}

export interface ClipIndexSnapshot {
  /** The favourites list. */
  items: CrossGameClip[];
  /** Clip reference key to the loaded clip. */
  resolvedClips: ReadonlyMap<string, CrossGameClip>;
  isLoading: boolean;
  entries: ClipIndexEntries;
}

export type Undo = () => void;

export interface CrossGameClipIndex {
  getSnapshot(): ClipIndexSnapshot;
  subscribe(callback: () => void): () => void;
  /** Takes the root component's inputs; a change of the games, the playlist games or the library list starts a run. */
  setInputs(inputs: ClipIndexInputs): void;
  /** Rebuilds the open game's entry from the review's state (null when no game is open). */
  setLiveGame(live: LiveGame | null): void;
  markUnavailable(gamePath: string): void;
  removeItem(reference: ClipReference): Undo;
  updateFavorite(reference: ClipReference, favorite: boolean): Undo;
  /** Reloads every game. */
  refresh(): void;
  /** Stops the run under way; nothing it loads afterwards is stored. The next inputs start a new run. */
  dispose(): void;
}

function sameElements<T>(left: readonly T[], right: readonly T[]): boolean {
  return left.length === right.length && left.every((element, position) => element === right[position]);
}

/** How many games load at once. */
export const clipIndexWorkers = 2;

function packageRowsOf(scan: ZiziScan): ReviewRow[] | undefined {
  const rows = scan.ziziPackage?.rows;
  return Array.isArray(rows) ? (rows as ReviewRow[]) : undefined;
}

/** The game's breakdown rows when its folder holds exactly one breakdown file that reads; else none. */
async function breakdownRowsOf(sources: ClipIndexSources, scan: ZiziScan): Promise<BreakdownImport["rows"]> {
  if (scan.breakdownFiles.length !== 1) return [];
  try {
    return (await sources.readBreakdown((scan.breakdownFiles[0] as { path: string }).path)).rows;
  } catch {
    return [];
  }
}

/** A game's entry as loaded from its folder; null when it gives no clips the index needs or cannot be read. */
async function loadGameEntry(
  sources: ClipIndexSources,
  gamePath: string,
  isPlaylistGame: boolean,
  isOpenGame: boolean,
): Promise<GameClipIndexEntry | null> {
  try {
    const overlay = await sources.loadGameOverlay(gamePath);
    if (!isPlaylistGame && !isOpenGame && !hasFavoriteClip(overlay)) return null;
    const scan = await sources.scanZiziFolder(gamePath);
    const breakdownRows = await breakdownRowsOf(sources, scan);
    const { reviewRows } = resolveReviewRows(breakdownRows, scan.clips, scan.sourceVideos, packageRowsOf(scan));
    const rows = mergeOverlayIntoRows(reviewRows, overlay);
    const videoPaths = [...scan.clips, ...scan.sourceVideos].map((file) => file.path);
    return buildGameClipEntry({ gamePath, overlay, rows, videoPaths });
  } catch {
    return null;
  }
}

// ---- The entries and their snapshot ----

/** The index's entries with a generation per game (bumped by every change that a load must not overwrite). */
interface ClipEntries {
  getSnapshot(): ClipIndexSnapshot;
  subscribe(callback: () => void): () => void;
  current(): Map<string, GameClipIndexEntry | null>;
  replace(next: Map<string, GameClipIndexEntry | null>): void;
  setEntry(key: string, entry: GameClipIndexEntry | null): void;
  generationOf(key: string): number;
  bump(key: string): number;
  isLoading(): boolean;
  setLoading(value: boolean): void;
  setFavoriteKeys(keys: string[]): void;
  publish(): void;
}

/**
 * True when the entries with clips are, in map order, the very ones listed: gone through without
 * a copy, since a large library's map holds an entry for each of its games.
 */
function isResolvedFrom(entries: ReadonlyMap<string, GameClipIndexEntry | null>, from: readonly GameClipIndexEntry[]): boolean {
  let position = 0;
  for (const entry of entries.values()) {
    if (entry === null) continue;
    if (from[position] !== entry) return false;
    position += 1;
  }
  return position === from.length;
}

function createClipEntries(): ClipEntries {
  let entries = new Map<string, GameClipIndexEntry | null>();
  const generations = new Map<string, number>();
  let isLoading = false;
  let favoriteKeys: string[] = [];
  let snapshot: ClipIndexSnapshot = { items: [], resolvedClips: new Map(), isLoading: false, entries };
  const subscribers = createSubscribers();

  // The entries with clips that the snapshot's lookup was built from, in map order.
  let resolvedFrom: GameClipIndexEntry[] = [];

  /**
   * A new snapshot. The favourites list and the lookup keep their identity while their contents
   * are the same clips (a game found to give no clips changes neither), and the subscribers hear
   * of it only when the list, the lookup or `isLoading` changed: the views then redraw only for
   * what they show.
   */
  function publish(): void {
    const previous = snapshot;
    const listed = favoriteClips(entries, favoriteKeys);
    const items = sameElements(listed, previous.items) ? previous.items : listed;
    let { resolvedClips } = previous;
    if (!isResolvedFrom(entries, resolvedFrom)) {
      resolvedFrom = [...entries.values()].filter((entry): entry is GameClipIndexEntry => entry !== null);
      resolvedClips = resolvedClipMap(entries);
    }
    snapshot = { items, resolvedClips, isLoading, entries };
    if (items !== previous.items || resolvedClips !== previous.resolvedClips || isLoading !== previous.isLoading) subscribers.notify();
  }

  const generationOf = (key: string): number => generations.get(key) ?? 0;

  return {
    getSnapshot: () => snapshot,
    subscribe: subscribers.subscribe,
    current: () => entries,
    replace(next) {
      entries = next;
    },
    setEntry(key, entry) {
      // The published map is never changed; changes until the next publish share one copy.
      if (entries === snapshot.entries) entries = new Map(entries);
      entries.set(key, entry);
    },
    generationOf,
    bump(key) {
      const next = generationOf(key) + 1;
      generations.set(key, next);
      return next;
    },
    isLoading: () => isLoading,
    setLoading(value) {
      isLoading = value;
    },
    setFavoriteKeys(keys) {
      favoriteKeys = keys;
    },
    publish,
  };
}

// ---- Runs ----

/** What a run was started for; an equal key starts no new run. */
interface RunKey {
  gamesKey: string;
  playlistKey: string;
  libraryGames: unknown;
  refreshCount: number;
}

function sameRunKey(left: RunKey, right: RunKey): boolean {
  return (
    left.gamesKey === right.gamesKey &&
    left.playlistKey === right.playlistKey &&
    left.libraryGames === right.libraryGames &&
    left.refreshCount === right.refreshCount
  );
}

/** The entries a run keeps: those of indexed games, and on a full reload only the open game's (unless refreshed). */
function keptEntries(
  entries: ReadonlyMap<string, GameClipIndexEntry | null>,
  games: ReadonlyMap<string, string>,
  liveKey: string,
  isRefresh: boolean,
  isFullReload: boolean,
): Map<string, GameClipIndexEntry | null> {
  const kept = new Map<string, GameClipIndexEntry | null>();
  for (const [key, entry] of entries) {
    if (!games.has(key)) continue;
    if (isFullReload && !(key === liveKey && !isRefresh)) continue;
    kept.set(key, entry);
  }
  return kept;
}

interface QueuedLoad {
  queue: readonly string[];
  games: ReadonlyMap<string, string>;
  playlistGames: ReadonlySet<string>;
  openKey: string;
  /** False once a newer run started or the index was disposed. */
  isCurrent(): boolean;
  /** The open game's key now; its entry follows the review, never a load. */
  liveKey(): string;
}

/** Loads the queued games a few at a time, storing each entry unless its game changed meanwhile. */
async function loadQueuedGames(sources: ClipIndexSources, store: ClipEntries, load: QueuedLoad): Promise<void> {
  const { queue } = load;
  let next = 0;
  const worker = async (): Promise<void> => {
    while (next < queue.length && load.isCurrent()) {
      const key = queue[next] as string;
      next += 1;
      const generation = store.generationOf(key);
      const entry = await loadGameEntry(sources, load.games.get(key) as string, load.playlistGames.has(key), key === load.openKey);
      if (!load.isCurrent() || generation !== store.generationOf(key) || key === load.liveKey()) continue;
      // A game that gives no clips, as before, changes nothing shown: in a large library most games
      // have no favourite, and their loads answer at once from the shared reads.
      const unchanged = entry === null && !store.current().get(key);
      store.setEntry(key, entry);
      if (!unchanged) store.publish();
    }
  };
  await Promise.all(Array.from({ length: Math.min(clipIndexWorkers, queue.length) }, () => worker()));
}

// ---- The index ----

export function createCrossGameClipIndex(sources: ClipIndexSources): CrossGameClipIndex {
  const store = createClipEntries();
  let runNumber = 0;
  let inputs: ClipIndexInputs | null = null;
  let live: LiveGame | null = null;
  let liveKey = "";
  let lastRunKey: RunKey | null = null;
  let refreshCount = 0;

  /** The open game's latest build: an edit of some of its rows reuses every other clip. */
  let liveBuild: GameClipEntryBuild | null = null;

  function rebuildLive(): void {
    if (!live || liveKey === "" || normalizeGamePath(live.overlay.gameFolderPath) !== liveKey) return;
    store.bump(liveKey);
    liveBuild = rebuildGameClipEntry(liveBuild, { gamePath: live.gamePath, overlay: live.overlay, rows: live.rows, videoPaths: live.videoPaths });
    store.setEntry(liveKey, liveBuild.entry);
  }

  function startRun(isRefresh: boolean, isFullReload: boolean, current: ClipIndexInputs): void {
    runNumber += 1;
    const run = runNumber;
    const { games, playlistKeys } = indexedGames(current.favoriteGamePaths, current.playlists);
    store.replace(keptEntries(store.current(), games, liveKey, isRefresh, isFullReload));
    if (isRefresh) rebuildLive();

    const entries = store.current();
    const queue = [...games.keys()].sort().filter((key) => key !== liveKey && (isFullReload || !entries.has(key)));
    store.setLoading(queue.length > 0);
    store.publish();
    if (queue.length === 0) return;

    void loadQueuedGames(sources, store, {
      queue,
      games,
      playlistGames: new Set(playlistKeys),
      openKey: normalizeGamePath(current.openGamePath),
      isCurrent: () => run === runNumber,
      liveKey: () => liveKey,
    }).then(() => {
      if (run !== runNumber) return;
      store.setLoading(false);
      store.publish();
    });
  }

  function considerRun(): void {
    if (!inputs) return;
    const { games, favoriteKeys, playlistKeys } = indexedGames(inputs.favoriteGamePaths, inputs.playlists);
    store.setFavoriteKeys(favoriteKeys);
    const runKey: RunKey = {
      gamesKey: [...games.keys()].sort().join("\n"),
      playlistKey: [...new Set(playlistKeys)].sort().join("\n"),
      libraryGames: inputs.libraryGames,
      refreshCount,
    };
    const previous = lastRunKey;
    lastRunKey = runKey;
    if (previous && sameRunKey(previous, runKey)) {
      store.publish();
      return;
    }
    const isRefresh = previous !== null && previous.refreshCount !== runKey.refreshCount;
    const isFullReload =
      previous !== null && (isRefresh || previous.libraryGames !== runKey.libraryGames || previous.playlistKey !== runKey.playlistKey);
    startRun(isRefresh, isFullReload, inputs);
  }

  function optimistic(reference: ClipReference, change: (entry: GameClipIndexEntry) => GameClipIndexEntry): Undo {
    const key = normalizeGamePath(reference.gamePath);
    const generation = store.bump(key);
    const previous = store.current().get(key);
    if (previous) {
      store.setEntry(key, change(previous));
      store.publish();
    }
    return () => {
      if (store.generationOf(key) !== generation || previous === undefined) return;
      store.setEntry(key, previous);
      store.publish();
    };
  }

  return {
    getSnapshot: store.getSnapshot,
    subscribe: store.subscribe,
    setInputs(next) {
      const previous = inputs;
      inputs = next;
      // Only the open game changed (a game opened or closed): the games to index are the same,
      // so a large library's paths are not gone through again.
      const sameGames =
        previous !== null &&
        lastRunKey !== null &&
        previous.favoriteGamePaths === next.favoriteGamePaths &&
        previous.playlists === next.playlists &&
        previous.libraryGames === next.libraryGames;
      if (sameGames) store.publish();
      else considerRun();
    },
    setLiveGame(next) {
      live = next;
      liveKey = next ? normalizeGamePath(next.gamePath) : "";
      if (!next) return;
      rebuildLive();
      store.publish();
    },
    markUnavailable(gamePath) {
      const key = normalizeGamePath(gamePath);
      store.bump(key);
      store.setEntry(key, null);
      store.publish();
    },
    removeItem: (reference) => optimistic(reference, (entry) => entryWithoutClip(entry, reference.clipId)),
    updateFavorite: (reference, favorite) => optimistic(reference, (entry) => entryWithFavorite(entry, reference.clipId, favorite)),
    refresh() {
      refreshCount += 1;
      considerRun();
    },
    dispose() {
      runNumber += 1;
      lastRunKey = null;
      if (store.isLoading()) {
        store.setLoading(false);
        store.publish();
      }
    },
  };
}
