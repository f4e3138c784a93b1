// Clips or Time: how the arrows and Previous/Next move. A game's saved choice wins; otherwise a
// folder of long source videos, or one with few clip numbers, plays in Time mode, and the clip
// lengths seen while playing may turn the mode.
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { GameOverlay, NavigationMode } from "../records/gameData";
import { longVideoMaxClipCount, longVideoSeconds, timeModeAverageSeconds, timeModeMaxClipCount } from "./constants";

export type { NavigationMode } from "../records/gameData";

/** "time" for 1 to 4 distinct clip numbers, else "clips". */
export function guessNavigationMode(clips: readonly Pick<ClipFile, "clipNumber">[]): NavigationMode {
  const count = new Set(clips.map((clip) => clip.clipNumber)).size;
  return count >= 1 && count <= timeModeMaxClipCount ? "time" : "clips";
}

/** The saved mode of a game's data, or undefined. */
export function savedNavigationMode(overlay: Pick<GameOverlay, "settings"> | null | undefined): NavigationMode | undefined {
  return overlay?.settings.playbackNavigationMode;
}

/** The mode a game opens in. */
export function resolveNavigationMode(
  overlay: Pick<GameOverlay, "settings"> | null | undefined,
  clips: readonly Pick<ClipFile, "clipNumber">[],
  sourceVideos: readonly SourceVideo[],
): NavigationMode {
  const saved = savedNavigationMode(overlay);
  if (saved) return saved;
  if (clips.length === 0 && sourceVideos.length > 0) return "time";
  return guessNavigationMode(clips);
}

/** The mode the clip lengths seen so far suggest, over the game's playable rows. */
export function navigationModeFromDurations(rows: readonly { id: string }[], durations: ReadonlyMap<string, number>): NavigationMode {
  if (rows.length >= 1 && rows.length <= timeModeMaxClipCount) return "time";
  const known = rows
    .map((row) => durations.get(row.id))
    .filter((seconds): seconds is number => typeof seconds === "number" && Number.isFinite(seconds) && seconds > 0);
  if (rows.length <= longVideoMaxClipCount && known.some((seconds) => seconds >= longVideoSeconds)) return "time";
  if (rows.length > 0 && known.length === rows.length) {
    const average = known.reduce((sum, seconds) => sum + seconds, 0) / known.length;
    if (average >= timeModeAverageSeconds) return "time";
  }
  return "clips";
}
