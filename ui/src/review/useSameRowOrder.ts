import { useRef } from "react";
import type { ReviewRow } from "../records/reviewRow";
import { hasSameRowOrder } from "./playableRows";

/**
 * The list given last time while the new one holds the same rows in the same order (see
 * hasSameRowOrder), else the new one: what is derived from the order need not be derived again
 * when one row's data changes.
 */
export function useSameRowOrder(rows: readonly ReviewRow[]): readonly ReviewRow[] {
  const kept = useRef(rows);
  if (!hasSameRowOrder(kept.current, rows)) kept.current = rows;
  return kept.current;
}
