// Listed games as the library scan gives them, for tests.
import type { GameMetadata } from "../records/gameMetadata";
import type { GameMetadataSummary } from "./gameSummaryLookup";
import { parentSegmentsOf, type LibraryGame } from "./scan";

/** A game folder at `relativePath` under `rootPath`, with three clips and no breakdown. */
export function listedGame(rootPath: string, relativePath: string, extra: Partial<LibraryGame> = {}): LibraryGame {
  const name = relativePath.split("/").pop()!;
  return {
    name,
    path: `${rootPath}/${relativePath}`,
    rootPath,
    relativePath,
    parentSegments: parentSegmentsOf(relativePath),
    clipCount: 3,
    breakdownCount: 0,
    status: "clips-only",
    ...extra,
  };
}


// Saved details as stored, which may still carry older forms (such as the category "cutup").
export const savedSummary = (metadata: Record<string, string>): GameMetadataSummary => ({ gameMetadata: metadata as GameMetadata });
