// The entries of the hidden clips menu: one per physical clip hidden from the review.
import type { ReviewRow } from "../records/reviewRow";

export interface HiddenClipEntry {
  id: string;
  label: string;
  detail: string;
  /** The game's review row with that id (before the saved data are merged), when it still exists. */
  row: ReviewRow | null;
}

const clipIdPattern = /^clip-(\d+)$/;

function labelOf(id: string, row: ReviewRow | null): string {
  if (row?.clipNumber !== null && row?.clipNumber !== undefined) return `Clip ${row.clipNumber}`;
  const match = clipIdPattern.exec(id);
  return match ? `Clip ${Number.parseInt(match[1] as string, 10)}` : id;
}

function detailOf(row: ReviewRow | null): string {
  if (!row) return "Physical clip hidden from review";
  const parts = [
    row.playNumber !== null ? `PLAY # ${row.playNumber}` : "",
    row.clipName || row.clips[0]?.name || "",
    row.clips.length > 1 ? `${row.clips.length} angles` : "",
  ].filter((part) => part !== "");
  return parts.length > 0 ? parts.join(" · ") : "Physical clip hidden from review";
}

/** One entry per hidden id that begins "clip-", in stored order. */
export function hiddenClipEntries(hiddenClipIds: readonly string[], rows: readonly ReviewRow[]): HiddenClipEntry[] {
  const rowsById = new Map(rows.map((row) => [row.id, row] as const));
  return hiddenClipIds
    .filter((id) => id.startsWith("clip-"))
    .map((id) => {
      const row = rowsById.get(id) ?? null;
      return { id, label: labelOf(id, row), detail: detailOf(row), row };
    });
}
