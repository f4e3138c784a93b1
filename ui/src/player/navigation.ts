// Moving through the open game's rows and through time: the row a move lands on, the
// neighbouring row of a time jump, and the arithmetic of jumps that run on into the next or
// previous clip.
import type { SeekPosition } from "../records/openGame";

export type { SeekPosition } from "../records/openGame";

/** Where a time jump lands: a time in the current clip, or the rest carried into a neighbouring row. */
export type TimeSeekPlan =
  | { kind: "set"; time: number }
  | { kind: "carry"; direction: 1 | -1; seconds: number; position: SeekPosition };

/** A time jump waiting for its row's clip to load. */
export interface PendingTimeSeek {
  rowId: string;
  position: SeekPosition;
  seconds: number;
}

export type Direction = 1 | -1;

/** The mathematical modulo: never negative for a positive length. */
function wrapIndex(index: number, length: number): number {
  return ((index % length) + length) % length;
}

/**
 * The row a move of one step lands on: the first (forward) or last (back) row when the selected
 * row is not listed; wrapping around the ends when allowed; null when there is nowhere to go.
 */
export function navigateRowTarget<T extends { id: string }>(rows: readonly T[], selectedRowId: string, direction: Direction, allowWrap = true): T | null {
  if (rows.length === 0) return null;
  const index = rows.findIndex((row) => row.id === selectedRowId);
  if (index === -1) return (direction > 0 ? rows[0] : rows[rows.length - 1]) ?? null;
  const next = index + direction;
  if (!allowWrap && (next < 0 || next >= rows.length)) return null;
  return rows[wrapIndex(next, rows.length)] ?? null;
}

/** The neighbouring row of a time jump; never wraps. */
export function adjacentRow<T extends { id: string }>(rows: readonly T[], selectedRowId: string, direction: Direction): T | null {
  if (rows.length === 0) return null;
  const index = rows.findIndex((row) => row.id === selectedRowId);
  if (index === -1) return (direction > 0 ? rows[0] : rows[rows.length - 1]) ?? null;
  return rows[index + direction] ?? null;
}

/**
 * A jump of s seconds from time t in a clip of duration d (0 when not known): within the clip, or
 * the rest carried on. An unknown duration keeps the jump inside the clip, never below 0.
 */
export function jumpPlan(time: number, duration: number, seconds: number): TimeSeekPlan {
  if (duration <= 0) return { kind: "set", time: Math.max(0, time + seconds) };
  const target = time + seconds;
  if (target > duration) return { kind: "carry", direction: 1, seconds: target - duration, position: "absolute" };
  if (target < 0) return { kind: "carry", direction: -1, seconds: Math.abs(target), position: "from-end" };
  return { kind: "set", time: target };
}

/** Where a carried jump with nowhere to go stops: the clip's end going forward, its start going back. */
export function uncarriedTime(plan: Extract<TimeSeekPlan, { kind: "carry" }>, duration: number): number {
  return plan.direction > 0 ? duration : 0;
}

/**
 * A pending jump applied once its clip's duration d (> 0) is known: the time to set, or the rest
 * carried further when the seconds exceed the clip.
 */
export function pendingSeekPlan(seek: Pick<PendingTimeSeek, "position" | "seconds">, duration: number): TimeSeekPlan {
  const hold = (time: number) => Math.min(Math.max(time, 0), duration);
  switch (seek.position) {
    case "absolute":
      return seek.seconds > duration
        ? { kind: "carry", direction: 1, seconds: seek.seconds - duration, position: "absolute" }
        : { kind: "set", time: hold(seek.seconds) };
    case "from-end":
      return seek.seconds > duration
        ? { kind: "carry", direction: -1, seconds: seek.seconds - duration, position: "from-end" }
        : { kind: "set", time: hold(duration - seek.seconds) };
    default: {
      const unknownPosition: never = seek.position;
      return unknownPosition;
    }
  }
}

/** The time a pending jump sets when its carry finds no row: held to the clip. */
export function heldSeekTime(seek: Pick<PendingTimeSeek, "position" | "seconds">, duration: number): number {
  const time = seek.position === "absolute" ? seek.seconds : duration - seek.seconds;
  return Math.min(Math.max(time, 0), duration);
}

/** The clip that follows the playing one while looping: the next in order, the first after the last. */
export function nextLoopClip<T extends { path: string }>(ordered: readonly T[], playingPath: string): T | null {
  if (ordered.length === 0) return null;
  const index = ordered.findIndex((clip) => clip.path === playingPath);
  if (index === -1 || index === ordered.length - 1) return ordered[0] ?? null;
  return ordered[index + 1] ?? null;
}

/** The neighbouring clip of the same row in play order, or null at either end. */
export function neighbouringClip<T extends { path: string }>(ordered: readonly T[], playingPath: string, direction: Direction): T | null {
  const index = ordered.findIndex((clip) => clip.path === playingPath);
  if (index === -1) return null;
  return ordered[index + direction] ?? null;
}
