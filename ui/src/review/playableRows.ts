// Which review rows can be played, and the clip sequence and clip label the table shows for them.
import type { ReviewRow } from "../records/reviewRow";

/** A row can be played (favourited, ticked, edited) when it is matched and has at least one clip. */
export function isPlayableRow(row: Pick<ReviewRow, "status" | "clips">): boolean {
  return row.status === "matched" && row.clips.length > 0;
}

/** The playable rows, in order. */
export function playableRows<T extends ReviewRow>(rows: readonly T[]): T[] {
  return rows.filter(isPlayableRow);
}

/**
 * Row id to clip sequence: the 1-based position of each playable row among the playable rows of
 * the game, in the merged row order. Rows that cannot be played have no sequence.
 */
export function clipSequenceByRowId(rows: readonly ReviewRow[]): Map<string, number> {
  const sequence = new Map<string, number>();
  for (const row of rows) if (isPlayableRow(row)) sequence.set(row.id, sequence.size + 1);
  return sequence;
}

/** "clip <n>": the row's clip sequence, else its clip number, else "-". */
export function clipLabel(row: Pick<ReviewRow, "id" | "clipNumber">, sequenceByRowId: ReadonlyMap<string, number>): string {
  const number = sequenceByRowId.get(row.id) ?? row.clipNumber;
  return `clip ${number ?? "-"}`;
}

/**
 * Whether two row lists hold the same rows in the same order, each as playable as before; the
 * rows' own data (favourite, note, values) may differ. What is derived from the order alone (the
 * clip sequence, the playable ids) holds for both.
 */
export function hasSameRowOrder(rows: readonly ReviewRow[], others: readonly ReviewRow[]): boolean {
  if (rows === others) return true;
  if (rows.length !== others.length) return false;
  for (let index = 0; index < rows.length; index += 1) {
    const row = rows[index]!;
    const other = others[index]!;
    if (row !== other && (row.id !== other.id || isPlayableRow(row) !== isPlayableRow(other))) return false;
  }
  return true;
}
