// Small list helpers of the per-game playlists (cutups): the rows of a playlist, where the
// selected row stands in it, what is selected next after a removal, and the texts of the bar.
// The choice after a removed table row (`idAfterRemoval`) lives with the review's row removal.
import type { GameOverlay, GamePlaylist } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import { isPlayableRow } from "../review/playableRows";

/** The playlist's clip ids in order, each replaced by the playable row with that id; ids without one are left out. */
export function gamePlaylistRows<T extends ReviewRow>(playlist: Pick<GamePlaylist, "clipIds">, rows: readonly T[]): T[] {
  const playable = new Map<string, T>();
  for (const row of rows) if (isPlayableRow(row) && !playable.has(row.id)) playable.set(row.id, row);
  const result: T[] = [];
  for (const id of playlist.clipIds) {
    const row = playable.get(id);
    if (row) result.push(row);
  }
  return result;
}

/** The 1-based position of the row id among the playlist's clip ids, or null. */
export function gamePlaylistPosition(playlist: Pick<GamePlaylist, "clipIds"> | null | undefined, rowId: string): number | null {
  if (!playlist || rowId === "") return null;
  const index = playlist.clipIds.indexOf(rowId);
  return index < 0 ? null : index + 1;
}

/**
 * The first id at or after the index (clamped to the list) that one of the rows has, else the
 * nearest one before it; empty when the list is empty or no id names a row.
 */
export function nextSelectableId(ids: readonly string[], rows: readonly { id: string }[], index: number): string {
  if (ids.length === 0) return "";
  const known = new Set(rows.map((row) => row.id));
  const start = Math.min(Math.max(Number.isFinite(index) ? Math.trunc(index) : 0, 0), ids.length - 1);
  for (let position = start; position < ids.length; position += 1) {
    if (known.has(ids[position] as string)) return ids[position] as string;
  }
  for (let position = start - 1; position >= 0; position -= 1) {
    if (known.has(ids[position] as string)) return ids[position] as string;
  }
  return "";
}

export const noClipSelectedLabel = "No clip selected";

/**
 * The bar's name of the selected row: "Clip <n>" with n its position in the navigation list,
 * else among the playable rows, else its clip number, else "-"; "No clip selected" without a row.
 */
export function selectedClipLabel(input: {
  selectedRowId: string;
  navigationRows: readonly { id: string }[];
  playableRows: readonly { id: string }[];
  rows: readonly Pick<ReviewRow, "id" | "clipNumber">[];
}): string {
  const { selectedRowId } = input;
  if (selectedRowId === "") return noClipSelectedLabel;
  const inNavigation = input.navigationRows.findIndex((row) => row.id === selectedRowId);
  if (inNavigation >= 0) return `Clip ${inNavigation + 1}`;
  const inPlayable = input.playableRows.findIndex((row) => row.id === selectedRowId);
  if (inPlayable >= 0) return `Clip ${inPlayable + 1}`;
  const row = input.rows.find((candidate) => candidate.id === selectedRowId);
  return `Clip ${row?.clipNumber ?? "-"}`;
}

/** "Playlist <n>", n the number of the game's playlists plus one. */
export function defaultGamePlaylistName(overlay: Pick<GameOverlay, "playlists"> | null | undefined): string {
  return `Playlist ${(overlay?.playlists.length ?? 0) + 1}`;
}

/** The message after saving the ticked clips as a playlist. */
export function playlistSavedWithText(count: number): string {
  return `Playlist saved with ${count} ${count === 1 ? "clip" : "clips"}.`;
}
