// Times and texts of the player: clock and counter texts, the virtual range of a row and the
// arithmetic that keeps the panel's timeline relative to it, and the media error texts.
import type { ReviewRow } from "../records/reviewRow";

/** The part of a source video that a virtual row plays. */
export interface VirtualRange {
  startSeconds: number;
  endSeconds: number;
  duration: number;
}

/** A finite positive time, else 0. */
export function validTime(seconds: unknown): number {
  return typeof seconds === "number" && Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
}

/** A finite positive duration, else 0 (not known). */
export function validDuration(seconds: unknown): number {
  return validTime(seconds);
}

/** Whole minutes and two-digit seconds ("62:05"); "0:00" for a time that is not finite or not positive. */
export function formatClock(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return "0:00";
  const whole = Math.floor(seconds);
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${minutes}:${String(rest).padStart(2, "0")}`;
}

/** "--:--" while no time is set. */
export function formatOptionalClock(seconds: number | null): string {
  return seconds === null ? "--:--" : formatClock(seconds);
}

/** "Clip 3 / 12", with "-" for an unknown position. */
export function clipCounterText(position: number | null, total: number): string {
  if (total === 0) return "Clip - / 0";
  if (position === null) return `Clip - / ${total}`;
  return `Clip ${position} / ${total}`;
}

/** The range a virtual row plays, or null for any other row or a range that is not well formed. */
export function virtualClipRange(row: Pick<ReviewRow, "rowKind" | "sourceStartSeconds" | "sourceEndSeconds"> | null | undefined): VirtualRange | null {
  if (!row || row.rowKind !== "virtual") return null;
  const start = row.sourceStartSeconds;
  const end = row.sourceEndSeconds;
  if (typeof start !== "number" || typeof end !== "number" || !Number.isFinite(start) || !Number.isFinite(end) || end <= start) {
    return null;
  }
  return { startSeconds: start, endSeconds: end, duration: end - start };
}

export function rangeStart(range: VirtualRange | null): number {
  return range ? range.startSeconds : 0;
}

/** The media time as the panel shows it: from the range start, held inside the range. */
export function timeWithinRange(time: number, range: VirtualRange | null): number {
  if (!range) return time;
  return Math.min(Math.max(time - range.startSeconds, 0), range.duration);
}

export function rangeDuration(duration: number, range: VirtualRange | null): number {
  return range ? range.duration : duration;
}

export function clampToRange(time: number, range: VirtualRange | null): number {
  if (!range) return time;
  return Math.min(Math.max(time, range.startSeconds), range.endSeconds);
}

/** The slider's maximum: the range (or media) duration when positive, else 0. */
export function progressMaxOf(duration: number, range: VirtualRange | null): number {
  const max = rangeDuration(duration, range);
  return Number.isFinite(max) && max > 0 ? max : 0;
}

/** The slider's value: the time within the range, at most the maximum; 0 without a maximum. */
export function progressValueOf(time: number, duration: number, range: VirtualRange | null): number {
  const max = progressMaxOf(duration, range);
  return max > 0 ? Math.min(timeWithinRange(time, range), max) : 0;
}

/** The media time a slider value stands for, or null for a value that is not a finite number. */
export function scrubTarget(value: number, range: VirtualRange | null): number | null {
  if (typeof value !== "number" || !Number.isFinite(value)) return null;
  return clampToRange(range ? range.startSeconds + value : value, range);
}

/** The row's clip number, else the fallback, else 1. */
export function displayClipNumber(row: Pick<ReviewRow, "clipNumber">, fallback?: number | null): number {
  return row.clipNumber ?? fallback ?? 1;
}

/** The sentence shown for a media element's error. */
export function videoErrorText(error: Pick<MediaError, "code"> | null | undefined): string {
  if (!error) return "Video failed to load, but the browser did not provide an error code.";
  switch (error.code) {
    case 1:
      return "Video load aborted.";
    case 2:
      return "Network or protocol error while loading video.";
    case 3:
      return "Video decode error. The MP4 codec may not be supported.";
    case 4:
      return "Video source not supported or blocked.";
    default:
      return "Unknown video error.";
  }
}
