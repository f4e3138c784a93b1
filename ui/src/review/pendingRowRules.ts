// STAND-IN: the row rules below belong to the review rules (their rows group) and are written
// here only until that group lands; then this file goes and the imports point at theirs.
import type { ReviewRow } from "../records/reviewRow";

/**
 * The id that stands at the removed row's index in the list without it; the last one when the
 * removed row was last, the first one when it is not in the list, empty when nothing is left.
 */
export function idAfterRemoval(rowId: string, rows: readonly Pick<ReviewRow, "id">[]): string {
  const index = rows.findIndex((row) => row.id === rowId);
  const rest = rows.filter((row) => row.id !== rowId);
  if (rest.length === 0) return "";
  if (index < 0) return (rest[0] as Pick<ReviewRow, "id">).id;
  return (rest[Math.min(index, rest.length - 1)] as Pick<ReviewRow, "id">).id;
}

export interface HiddenClipEntry {
  id: string;
  row: ReviewRow | null;
}

/** The hidden clips menu's entries (label and detail left to the review rules). */
export function hiddenClipEntries(hiddenClipIds: readonly string[], rows: readonly ReviewRow[]): HiddenClipEntry[] {
  return hiddenClipIds
    .filter((id) => id.startsWith("clip-"))
    .map((id) => ({ id, row: rows.find((row) => row.id === id) ?? null }));
}
