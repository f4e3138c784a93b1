// One value of a review row by a list of column names, as the player's details show it.
import { rowValueFor } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";

/**
 * The trimmed value of the row's first entry whose column key is the key of one of the names;
 * "-" when there is none or it is blank.
 */
export function rowValueForColumns(row: Pick<ReviewRow, "values">, names: readonly string[]): string {
  return rowValueFor(row.values, names) || "-";
}
