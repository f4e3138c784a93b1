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

  function mergedRows(game: LoadedGame, overlay: GameOverlay | null): MergedRows {
    if (rowCache && rowCache.game === game && rowCache.overlay === overlay) return rowCache;
    const sameGame = rowCache !== null && rowCache.game === game;
    if (!sameGame) mergedRowCache = new WeakMap();
    const { reviewRows, summary } =
      rowCache && sameGame ? rowCache : resolveReviewRows(game.rows, game.clips, game.sourceVideos, game.packageRows);
    rowCache = { game, overlay, reviewRows, summary, rows: mergeOverlayIntoRows(reviewRows, overlay, mergedRowCache) };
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
