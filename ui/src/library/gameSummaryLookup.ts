// Saved game summaries (the details of each game's data file the sidebar shows) and their
// look-up by path key.
import type { GameMetadata } from "../records/gameMetadata";
import { normalizePath } from "../primitives/paths";

export interface GameMetadataSummary {
  gameMetadata?: GameMetadata;
  sportProfileId?: string;
  playbackNavigationMode?: string;
}

/** Saved summaries by game path; looked up by path key. */
export type GameMetadataSummaries = ReadonlyMap<string, GameMetadataSummary> | Record<string, GameMetadataSummary>;

export function gameSummaryFor(summaries: GameMetadataSummaries | undefined, path: string): GameMetadataSummary | undefined {
  if (!summaries) return undefined;
  const key = normalizePath(path);
  if (summaries instanceof Map) {
    for (const [entryPath, summary] of summaries) if (normalizePath(entryPath) === key) return summary;
    return undefined;
  }
  for (const [entryPath, summary] of Object.entries(summaries as Record<string, GameMetadataSummary>)) {
    if (normalizePath(entryPath) === key) return summary;
  }
  return undefined;
}

/** Builds a lookup by path key once, for trees over many games. */
export function summaryIndex(summaries: GameMetadataSummaries | undefined): Map<string, GameMetadataSummary> {
  const index = new Map<string, GameMetadataSummary>();
  if (!summaries) return index;
  const entries = summaries instanceof Map ? [...summaries] : Object.entries(summaries);
  for (const [path, summary] of entries) {
    const key = normalizePath(path);
    if (!index.has(key)) index.set(key, summary);
  }
  return index;
}
