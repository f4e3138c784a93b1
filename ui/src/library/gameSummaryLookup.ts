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

// Each summaries map or record indexed once: the sidebar works its tree out again at each change
// of the open game, and every pass over a large library looks its summaries up in the same index.
const indexes = new WeakMap<object, Map<string, GameMetadataSummary>>();

// The one index of no summaries, so that what is worked out per index holds without them too.
const noSummaryIndex = new Map<string, GameMetadataSummary>();

/** A lookup by path key, built once per summaries map or record, for trees over many games. */
export function summaryIndex(summaries: GameMetadataSummaries | undefined): Map<string, GameMetadataSummary> {
  if (!summaries) return noSummaryIndex;
  const known = indexes.get(summaries);
  if (known) return known;
  const index = new Map<string, GameMetadataSummary>();
  const entries = summaries instanceof Map ? [...summaries] : Object.entries(summaries);
  for (const [path, summary] of entries) {
    const key = normalizePath(path);
    if (!index.has(key)) index.set(key, summary);
  }
  indexes.set(summaries, index);
  return index;
}

// The path key of each listed game record, worked out once.
const pathKeys = new WeakMap<{ path: string }, string>();

/** The comparison key of a listed game's path (`normalizePath`), kept per game record. */
export function gamePathKey(game: { path: string }): string {
  let key = pathKeys.get(game);
  if (key === undefined) {
    key = normalizePath(game.path);
    pathKeys.set(game, key);
  }
  return key;
}
