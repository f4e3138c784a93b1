// Small review rows for the tests of the review rules.
import type { ReviewRow, RowKind } from "../records/reviewRow";

/** A matched physical row "clip-<n>" with one clip file, changed by `change`. */
export function reviewRow(id: string, change: Partial<ReviewRow> = {}): ReviewRow {
  const number = /^clip-(\d+)$/.exec(id);
  const clipNumber = number ? Number(number[1]) : null;
  const rowKind: RowKind = id.startsWith("virtual-") ? "virtual" : id.startsWith("metadata-") ? "metadata" : "physical";
  const name = `Clip ${clipNumber ?? id}.mp4`;
  return {
    id,
    rowKind,
    clipNumber,
    playNumber: null,
    clipName: name,
    clipPath: `/film/${name}`,
    clips: rowKind === "metadata" ? [] : [{ name, path: `/film/${name}`, clipNumber: clipNumber ?? 1, angle: "Unknown" }],
    hasMetadata: false,
    metadataRowIndex: null,
    status: rowKind === "metadata" ? "unmatched" : "matched",
    values: {},
    ...change,
  };
}
