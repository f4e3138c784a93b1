// Which row is selected after the selected row is hidden or deleted.

/**
 * The id that stands at the removed row's place once it is gone from the list: the next one, the
 * last one when the removed row was last, the first one when the id was not in the list, and the
 * empty text when nothing is left.
 */
export function idAfterRemoval(rowId: string, rows: readonly { id: string }[]): string {
  const index = rows.findIndex((row) => row.id === rowId);
  if (index < 0) return rows[0]?.id ?? "";
  const rest = rows.filter((_, position) => position !== index);
  return rest[Math.min(index, rest.length - 1)]?.id ?? "";
}

/**
 * The next selection after removing the selected row: within the navigation rows; within the
 * game's playable rows instead when nothing is left there and either the active playlist was
 * emptied or neither a playlist nor a filter narrows the table. Empty when nothing is left.
 */
export function selectionAfterRemoval(input: {
  rowId: string;
  navigationRows: readonly { id: string }[];
  gamePlayableRows: readonly { id: string }[];
  filterActive: boolean;
  playlistActive: boolean;
  playlistEmptied: boolean;
}): string {
  const next = idAfterRemoval(input.rowId, input.navigationRows);
  if (next !== "") return next;
  if (input.playlistEmptied || (!input.playlistActive && !input.filterActive)) return idAfterRemoval(input.rowId, input.gamePlayableRows);
  return "";
}
