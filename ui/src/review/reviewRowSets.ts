// The open game's merged rows and row sets, kept while the game and its saved data stay the same,
// and the rule by which the selection follows the table's filters.
import type { ReviewSummary } from "../breakdown/breakdownImport";
import type { QuickFilterState } from "../breakdown/footballFilters";
import { mergeOverlayIntoRows, resolveReviewRows, type MergedRowCache } from "../data/clipUserData";
import type { GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { LoadedGame } from "./loadedGame";
import { isPlayableRow } from "./playableRows";
import type { ReviewPlayback } from "./reviewPlayback";
import type { ReviewRowSets, ReviewState } from "./reviewState";
import { isTableFilterActive, navigationRows, selectionFollowingFilters, shownTableRows, tableBaseRows } from "./tableRows";

export interface MergedRows {
  game: LoadedGame;
  overlay: GameOverlay | null;
  reviewRows: ReviewRow[];
  summary: ReviewSummary;
  rows: ReviewRow[];
}

export interface ReviewRowSetsCache {
  /** The merged rows of a game and its saved data. */
  mergedRows(game: LoadedGame, overlay: GameOverlay | null): MergedRows;
  /** The row sets of a state, computed again only when a state member they depend on changed. */
  rowSetsOf(current: ReviewState): ReviewRowSets;
  /** Forgets every row of the game shown before. */
  reset(): void;
}

export function createReviewRowSets(playback: ReviewPlayback): ReviewRowSetsCache {
  let rowCache: MergedRows | null = null;
  /** The merged rows of the loaded game: an edit of one clip merges that row again, not every row. */
  let mergedRowCache: MergedRowCache = new WeakMap();
  let setsCache: { key: readonly unknown[]; sets: ReviewRowSets } | null = null;
  let places: MergedRowPlaces | null = null;

  function mergedRows(game: LoadedGame, overlay: GameOverlay | null): MergedRows {
    if (rowCache && rowCache.game === game && rowCache.overlay === overlay) return rowCache;
    const sameGame = rowCache !== null && rowCache.game === game;
    if (!sameGame) {
      mergedRowCache = new WeakMap();
      places = null;
    }
    const { reviewRows, summary } =
      rowCache && sameGame ? rowCache : resolveReviewRows(game.rows, game.clips, game.sourceVideos, game.packageRows);
    let rows: ReviewRow[] | null = null;
    if (rowCache && sameGame) {
      if (!places || places.rows !== rowCache.rows) places = placesOf(rowCache, reviewRows);
      rows = rowsAfterClipEdits(places, overlay, mergedRowCache);
    }
    rowCache = { game, overlay, reviewRows, summary, rows: rows ?? mergeOverlayIntoRows(reviewRows, overlay, mergedRowCache) };
    // The places of the earlier rows serve the new ones while no row came or went.
    if (places && rows) places = { ...places, rows, overlay };
    return rowCache;
  }

  function rowSetsOf(current: ReviewState): ReviewRowSets {
    const key = [current.loadedGame, current.gameOverlay, current.activePlaylistId, current.searchText, current.quickFilters] as const;
    if (setsCache && setsCache.key.every((part, index) => part === key[index])) return setsCache.sets;
    const sets =
      (setsCache && rowSetsAfterRowEdit(setsCache.key, setsCache.sets, current, mergedRows)) ??
      computeRowSets(current, mergedRows, playback);
    setsCache = { key, sets };
    return sets;
  }

  return {
    mergedRows,
    rowSetsOf,
    reset() {
      rowCache = null;
      setsCache = null;
      mergedRowCache = new WeakMap();
    },
  };
}

/** Where each merged row of the game came from, and where the saved data of a key is shown. */
interface MergedRowPlaces {
  rows: ReviewRow[];
  overlay: GameOverlay | null;
  /** The source row of each merged row of the game's own rows (virtual clips come after them). */
  sources: ReviewRow[];
  /** The saved data key (a row id, or "clip-" and a clip number) to the places of the rows that read it. */
  placesByKey: Map<string, number[]>;
}

function placesOf(merged: MergedRows, reviewRows: readonly ReviewRow[]): MergedRowPlaces | null {
  const { rows, overlay } = merged;
  if (!overlay) return null;
  const hidden = new Set(overlay.settings.hiddenClipIds ?? []);
  const sources = reviewRows.filter((row) => !(row.rowKind === "physical" && hidden.has(row.id)));
  const placesByKey = new Map<string, number[]>();
  const add = (key: string, place: number) => {
    const found = placesByKey.get(key);
    if (found) found.push(place);
    else placesByKey.set(key, [place]);
  };
  sources.forEach((row, place) => {
    add(row.id, place);
    if (typeof row.clipNumber === "number" && Number.isFinite(row.clipNumber)) add(`clip-${Math.trunc(row.clipNumber)}`, place);
  });
  return { rows, overlay, sources, placesByKey };
}

/**
 * The merged rows after a change of some clips' saved data only (a star, a note, a value): the
 * earlier rows with the rows that read a changed entry merged again; null when anything else of
 * the record changed (hidden clips, virtual clips), or a virtual clip's data did, and every row
 * is merged anew.
 */
function rowsAfterClipEdits(places: MergedRowPlaces | null, overlay: GameOverlay | null, cache: MergedRowCache): ReviewRow[] | null {
  const before = places?.overlay;
  if (!places || !before || !overlay) return null;
  if (before.settings !== overlay.settings || before.virtualClips !== overlay.virtualClips) return null;
  if (before.clips === overlay.clips) return places.rows;
  const changed = new Set<string>();
  for (const key of Object.keys(before.clips)) if (!Object.hasOwn(overlay.clips, key) || before.clips[key] !== overlay.clips[key]) changed.add(key);
  for (const key of Object.keys(overlay.clips)) if (!Object.hasOwn(before.clips, key)) changed.add(key);
  if ([...changed].some((key) => Object.hasOwn(overlay.virtualClips, key))) return null;
  const rows = [...places.rows];
  // Merged alone: the record without its virtual clips adds no row after it.
  const clipsOnly: GameOverlay = { ...overlay, virtualClips: {} };
  for (const key of changed) {
    for (const place of places.placesByKey.get(key) ?? []) rows[place] = mergeOverlayIntoRows([places.sources[place]!], clipsOnly, cache)[0]!;
  }
  return rows;
}

/**
 * The row sets after an edit of some rows' own data (a star, a note, a value): the earlier sets
 * with those rows replaced, when nothing else changed and each edited row is still shown, or
 * still not shown, as before; else nothing, and the sets are computed anew. An unchanged row
 * keeps its object, so the table draws only the edited rows again.
 */
function rowSetsAfterRowEdit(
  earlierKey: readonly unknown[],
  earlier: ReviewRowSets,
  current: ReviewState,
  mergedRows: ReviewRowSetsCache["mergedRows"],
): ReviewRowSets | null {
  const [game, overlay, playlistId, searchText, quickFilters] = earlierKey as [LoadedGame, GameOverlay | null, string, string, QuickFilterState];
  const next = current.gameOverlay;
  if (game !== current.loadedGame || playlistId !== current.activePlaylistId || searchText !== current.searchText) return null;
  if (quickFilters !== current.quickFilters || earlier.playlistRows !== null || !overlay || !next) return null;
  if (overlay.settings !== next.settings || overlay.virtualClips !== next.virtualClips || overlay.playlists !== next.playlists) return null;
  const { rows } = mergedRows(current.loadedGame, next);
  if (rows.length !== earlier.rows.length) return null;
  const replaced = new Map<ReviewRow, ReviewRow>();
  for (let index = 0; index < rows.length; index += 1) {
    const before = earlier.rows[index]!;
    const after = rows[index]!;
    if (before === after) continue;
    if (before.id !== after.id || isPlayableRow(before) !== isPlayableRow(after)) return null;
    const wasShown = shownTableRows([before], searchText, quickFilters).length > 0;
    if (wasShown !== shownTableRows([after], searchText, quickFilters).length > 0) return null;
    replaced.set(before, after);
  }
  const swap = (list: ReviewRow[]) => (list.some((row) => replaced.has(row)) ? list.map((row) => replaced.get(row) ?? row) : list);
  return {
    ...earlier,
    rows,
    playableRows: swap(earlier.playableRows),
    shownRows: swap(earlier.shownRows),
    navigationRows: swap(earlier.navigationRows),
  };
}

function computeRowSets(current: ReviewState, mergedRows: ReviewRowSetsCache["mergedRows"], playback: ReviewPlayback): ReviewRowSets {
  const { reviewRows, summary, rows } = mergedRows(current.loadedGame, current.gameOverlay);
  const playableRows = rows.filter(isPlayableRow);
  const playlist = current.activePlaylistId
    ? current.gameOverlay?.playlists.find((candidate) => candidate.id === current.activePlaylistId)
    : undefined;
  const playlistRows = playlist ? playback.gamePlaylistRows(playlist, rows) : null;
  const isFilterActive = isTableFilterActive(current.searchText, current.quickFilters);
  const shownRows = shownTableRows(tableBaseRows(rows, playlistRows), current.searchText, current.quickFilters);
  const navigation = navigationRows({ shownRows, filterActive: isFilterActive, playlistRows, gameRows: rows });
  return { reviewRows, summary, rows, playableRows, playlistRows, shownRows, isFilterActive, navigationRows: navigation };
}

/** Ticks follow the playable rows: an id that no longer names one leaves the selection. */
export function ticksFollowingRows(next: ReviewState, rowSetsOf: (current: ReviewState) => ReviewRowSets): ReviewState {
  if (next.manualSelectedClipIds.length === 0) return next;
  const playable = new Set(rowSetsOf(next).playableRows.map((row) => row.id));
  const kept = next.manualSelectedClipIds.filter((id) => playable.has(id));
  return kept.length !== next.manualSelectedClipIds.length ? { ...next, manualSelectedClipIds: kept } : next;
}

/**
 * The selection follows the filters: while a filter or a per-game playlist is active, a
 * selected row outside the navigation rows gives way to the first of them; with none left, a
 * playlist deselects and a filter keeps the selection. A playlist that no longer exists is dropped.
 */
export function followFilters(next: ReviewState, rowSetsOf: (current: ReviewState) => ReviewRowSets, playback: ReviewPlayback): ReviewState {
  let current = next;
  if (current.activePlaylistId && !current.gameOverlay?.playlists.some((playlist) => playlist.id === current.activePlaylistId)) {
    current = { ...current, activePlaylistId: "" };
  }
  if (playback.isInPlaylistMode() || current.loadedGame.gameFolder === "") return current;
  const sets = rowSetsOf(current);
  // Without a filter or a playlist the selection stays: no need to list every row's id.
  if (!sets.isFilterActive && sets.playlistRows === null) return current;
  const change = selectionFollowingFilters({
    filterActive: sets.isFilterActive,
    playlistActive: sets.playlistRows !== null,
    navigationRowIds: sets.navigationRows.map((row) => row.id),
    selectedRowId: current.selectedRowId,
  });
  switch (change.kind) {
    case "keep":
      return current;
    case "clear":
      playback.setSelectedAngle("");
      return { ...current, selectedRowId: "", rowSaveStatus: "" };
    case "select": {
      const row = sets.navigationRows.find((candidate) => candidate.id === change.rowId);
      playback.setSelectedAngle(row ? playback.firstAngleOfRow(row, playback.enabledAngles()) : "");
      return { ...current, selectedRowId: change.rowId, rowSaveStatus: "" };
    }
    default: {
      const unknownChange: never = change;
      return unknownChange;
    }
  }
}
