// Which rows the review table shows and which rows next, previous and removal follow: the base
// rows (the active per-game playlist or the whole game), narrowed by the search text and the
// quick filters; and how the selection follows when they narrow.
import { searchReviewRows } from "../breakdown/breakdownImport";
import { applyQuickFilters, hasActiveQuickFilters, type QuickFilterState } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { playableRows } from "./playableRows";

/** The active per-game playlist's rows when one is active, else every merged row of the game. */
export function tableBaseRows<T extends ReviewRow>(gameRows: readonly T[], playlistRows: readonly T[] | null): readonly T[] {
  return playlistRows ?? gameRows;
}

/** The base rows that match the search text and pass the quick filters, in order. */
export function shownTableRows<T extends ReviewRow>(baseRows: readonly T[], searchText: string, quickFilters: QuickFilterState): T[] {
  return applyQuickFilters(searchReviewRows(baseRows, searchText), quickFilters);
}

/** A search text that is not blank, or any selected quick filter value. */
export function isTableFilterActive(searchText: string, quickFilters: QuickFilterState): boolean {
  return searchText.trim() !== "" || hasActiveQuickFilters(quickFilters);
}

/**
 * The rows next and previous follow: the shown playable rows while a filter is active, else the
 * active playlist's rows, else the game's playable rows.
 */
export function navigationRows<T extends ReviewRow>(input: {
  shownRows: readonly T[];
  filterActive: boolean;
  playlistRows: readonly T[] | null;
  gameRows: readonly T[];
}): T[] {
  if (input.filterActive) return playableRows(input.shownRows);
  if (input.playlistRows) return input.playlistRows.slice();
  return playableRows(input.gameRows);
}

export type SelectionChange = { kind: "keep" } | { kind: "select"; rowId: string } | { kind: "clear" };

/**
 * How the selection follows the filters and the active playlist (outside the Favorites and saved
 * playlist views): a selected row that is not among the navigation rows gives way to the first of
 * them; with none left the selection is cleared only while a playlist is active.
 */
export function selectionFollowingFilters(input: {
  filterActive: boolean;
  playlistActive: boolean;
  navigationRowIds: readonly string[];
  selectedRowId: string;
}): SelectionChange {
  if (!input.filterActive && !input.playlistActive) return { kind: "keep" };
  const first = input.navigationRowIds[0];
  if (first === undefined) return input.playlistActive && input.selectedRowId !== "" ? { kind: "clear" } : { kind: "keep" };
  return input.navigationRowIds.includes(input.selectedRowId) ? { kind: "keep" } : { kind: "select", rowId: first };
}
