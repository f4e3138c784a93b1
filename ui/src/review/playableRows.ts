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
