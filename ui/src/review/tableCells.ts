// What the review table shows for a row: a cell's value and whether the user changed it, the
// row's coach note, and the accessible name of a row in the cross-game lists.
import { columnNameKey } from "../breakdown/sportProfiles";
import { hasOwn, ownValue } from "../records/json";
import type { ReviewRow } from "../records/reviewRow";

/** A row of the cross-game lists (favourites, saved playlists) beside its review row. */
export interface CrossGameRow {
  /** The clip reference key of the item; selection compares it. */
  key: string;
  gameName: string;
  gamePath: string;
  clipSequence: number | null;
  sportProfileId: string;
  unavailable: boolean;
}

/** An action the root component adds at the end of a row's actions menu. */
export interface PlaylistAction {
  label: string;
  run: () => void;
  disabled?: boolean;
}

/** What the actions menu asks the root component to do on a clip's own game; anything but "note" removes. */
export type RowAction = "note" | "remove";

/** An action the root component hands to one row's actions menu. */
export interface RowActionRequest {
  action: string;
  onHandled: () => void;
}

/** The row's value for the exact column name, or the empty text. */
export function cellValue(row: Pick<ReviewRow, "values">, column: string): string {
  const value = ownValue(row.values, column);
  return typeof value === "string" ? value : "";
}

/**
 * The value shown in the cross-game lists, whose columns join several games: the exact name's
 * value, else that of the first column with the same column key.
 */
export function crossGameCellValue(row: Pick<ReviewRow, "values">, column: string): string {
  if (hasOwn(row.values, column)) return cellValue(row, column);
  const key = columnNameKey(column);
  if (!key) return "";
  const match = Object.keys(row.values).find((name) => columnNameKey(name) === key);
  return match === undefined ? "" : cellValue(row, match);
}

/** True when the user's data carry a value for exactly this column name. */
export function isLocallyEdited(row: Pick<ReviewRow, "userData">, column: string): boolean {
  const fields = row.userData?.fields;
  return fields !== undefined && hasOwn(fields, column);
}

/** The row's saved coach note, or the empty text. */
export function savedNoteOf(row: Pick<ReviewRow, "userData">): string {
  return row.userData?.notes ?? "";
}

export function isFavoriteRow(row: Pick<ReviewRow, "userData">): boolean {
  return row.userData?.favorite === true;
}

/** "<game name>: Clip <n> · Play <play number>", n being "unavailable" without a clip sequence. */
export function crossGameRowName(item: Pick<CrossGameRow, "gameName" | "clipSequence">, playNumber: number | null): string {
  const clip = item.clipSequence === null ? "unavailable" : String(item.clipSequence);
  return `${item.gameName}: Clip ${clip}${playNumber === null ? "" : ` · Play ${playNumber}`}`;
}
