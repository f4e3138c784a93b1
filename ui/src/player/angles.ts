// Camera angles: which angles a game has, which of them are enabled for playback (remembered per
// game on this computer), the order a row's clips play in, and the clip that plays for an angle.
import { compareAngles } from "../primitives/angleOrder";
import { compareNatural } from "../primitives/naturalOrder";
import { normalizePath } from "../primitives/paths";
import { readStorageText, writeStorageText } from "../primitives/storage";
import type { ClipFile } from "../records/clipFile";
import type { ReviewRow } from "../records/reviewRow";
import { enabledAnglesStorageKey } from "./constants";

/** The enabled angles as a set, or null when every clip counts as enabled. */
export type EnabledAngleSet = ReadonlySet<string> | null;

/** The distinct names in angle order. */
export function sortAngles(names: readonly string[]): string[] {
  return [...new Set(names)].sort(compareAngles);
}

export function anglesOfClips(clips: readonly Pick<ClipFile, "angle">[]): string[] {
  return sortAngles(clips.map((clip) => clip.angle));
}

/** "Angles", or "Angles: 2/3" (enabled among detected / detected). */
export function anglesButtonLabel(enabled: readonly string[], detected: readonly string[]): string {
  if (detected.length === 0) return "Angles";
  const detectedSet = new Set(detected);
  const count = new Set(enabled.filter((name) => detectedSet.has(name))).size;
  return `Angles: ${count}/${detected.length}`;
}

/** The stored map of game keys to entries; an empty object when it is missing or not a JSON object. */
export function loadEnabledAnglesMap(storage?: Storage | null): Record<string, unknown> {
  const text = readStorageText(enabledAnglesStorageKey, storage);
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** The texts of a stored list; anything that is not a list reads as empty, names that are not texts are skipped. */
function storedNames(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((name): name is string => typeof name === "string") : [];
}

function ownEntry(map: Record<string, unknown>, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(map, key) ? map[key] : undefined;
}

/**
 * The enabled angles of a game: the stored choice for its folder, with angles that appeared
 * since it was stored counting as enabled; every angle when nothing is stored; never none.
 */
export function enabledAnglesForGame(gameFolder: string, detected: readonly string[], storage?: Storage | null): string[] {
  const sorted = sortAngles(detected);
  if (sorted.length === 0) return [];
  const key = normalizePath(gameFolder);
  const entry = key === "" ? undefined : ownEntry(loadEnabledAnglesMap(storage), key);
  if (entry === undefined || entry === null || typeof entry !== "object") return sorted;
  let enabled: string[];
  let known: string[];
  if (Array.isArray(entry)) {
    enabled = storedNames(entry);
    known = sorted;
  } else {
    enabled = storedNames((entry as Record<string, unknown>).enabledAngles);
    known = storedNames((entry as Record<string, unknown>).detectedAngles);
  }
  const enabledSet = new Set(enabled);
  const knownSet = new Set(known);
  const result = sorted.filter((angle) => enabledSet.has(angle) || !knownSet.has(angle));
  return result.length > 0 ? result : [sorted[0] as string];
}

/** Stores a game's enabled and detected angles; failures are ignored. */
export function saveEnabledAngles(gameFolder: string, enabled: readonly string[], detected: readonly string[], storage?: Storage | null): void {
  const key = normalizePath(gameFolder);
  if (key === "") return;
  try {
    const map = loadEnabledAnglesMap(storage);
    const next: Record<string, unknown> = { ...map };
    // Defined as an own data property, so a key such as "__proto__" stays plain data.
    Object.defineProperty(next, key, {
      value: { enabledAngles: sortAngles(enabled), detectedAngles: sortAngles(detected) },
      enumerable: true,
      writable: true,
      configurable: true,
    });
    writeStorageText(enabledAnglesStorageKey, JSON.stringify(next), storage);
  } catch {
    // A full or unreadable store never stops playback.
  }
}

/** The enabled list after the angle's checkbox changed; the same list when the last enabled angle would go. */
export function toggledAngles(enabled: readonly string[], detected: readonly string[], angle: string): readonly string[] {
  if (enabled.includes(angle)) {
    if (enabled.length === 1) return enabled;
    return enabled.filter((name) => name !== angle);
  }
  const detectedSet = new Set(detected);
  return sortAngles([...enabled, angle].filter((name) => detectedSet.has(name)));
}

function compareClips(a: ClipFile, b: ClipFile): number {
  return compareAngles(a.angle, b.angle) || compareNatural(a.name, b.name);
}

/** A row's clips in play order: those of enabled angles, else only its first clip. */
export function orderedClipsForAngles(row: Pick<ReviewRow, "clips"> | null | undefined, enabled?: EnabledAngleSet): ClipFile[] {
  if (!row || row.clips.length === 0) return [];
  const sorted = [...row.clips].sort(compareClips);
  if (!enabled) return sorted;
  const chosen = sorted.filter((clip) => enabled.has(clip.angle));
  return chosen.length > 0 ? chosen : sorted.slice(0, 1);
}

/** The clip that plays for an angle: its first ordered clip of that angle, else the row's first ordered clip. */
export function clipForAngle(row: Pick<ReviewRow, "clips"> | null | undefined, angle: string, enabled?: EnabledAngleSet): ClipFile | null {
  const ordered = orderedClipsForAngles(row, enabled);
  const wanted = angle.trim();
  return (wanted !== "" ? ordered.find((clip) => clip.angle === wanted) : undefined) ?? ordered[0] ?? null;
}

export function firstClipForAngles(row: Pick<ReviewRow, "clips"> | null | undefined, enabled?: EnabledAngleSet): ClipFile | null {
  return orderedClipsForAngles(row, enabled)[0] ?? null;
}

export function lastClipForAngles(row: Pick<ReviewRow, "clips"> | null | undefined, enabled?: EnabledAngleSet): ClipFile | null {
  return orderedClipsForAngles(row, enabled).at(-1) ?? null;
}

export function firstAngleOfRow(row: Pick<ReviewRow, "clips"> | null | undefined, enabled?: EnabledAngleSet): string {
  return firstClipForAngles(row, enabled)?.angle ?? "";
}

export function lastAngleOfRow(row: Pick<ReviewRow, "clips"> | null | undefined, enabled?: EnabledAngleSet): string {
  return lastClipForAngles(row, enabled)?.angle ?? "";
}

/** The angle itself when one of the row's ordered clips has it, else the row's first angle; "" without clips. */
export function effectiveAngleForRow(row: Pick<ReviewRow, "clips"> | null | undefined, angle: string, enabled?: EnabledAngleSet): string {
  const ordered = orderedClipsForAngles(row, enabled);
  if (ordered.length === 0) return "";
  if (angle !== "" && ordered.some((clip) => clip.angle === angle)) return angle;
  return ordered[0]?.angle ?? "";
}

/** The angle shown on the angle menu's trigger. */
export function playingAngle(clip: Pick<ClipFile, "angle"> | null | undefined, detected: readonly string[]): string {
  if (clip && clip.angle !== "") return clip.angle;
  return detected[0] ?? "";
}

/** The set form of an enabled list. */
export function enabledAngleSet(enabled: readonly string[]): ReadonlySet<string> {
  return new Set(enabled);
}
