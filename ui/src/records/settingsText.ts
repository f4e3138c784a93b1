// Texts, keys and local ids of the workspace settings file.
import { fnv1a32Base36 } from "../primitives/fnv";
import { collapsedText, trimmedText, uuidV4 } from "./json";

export type LocalIdPrefix = "org" | "team" | "season";

/** A settings text: trimmed, inner white-space runs made one blank; undefined when blank or not a text. */
export function settingsText(value: unknown): string | undefined {
  return collapsedText(value);
}

/** A path member: trimmed only, so white space inside a path survives. */
export function settingsPath(value: unknown): string | undefined {
  return trimmedText(value);
}

/** A season label: a text (Unicode NFC) or a finite number, then the settings-text rule. */
export function seasonLabelText(value: unknown): string | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? settingsText(String(value)) : undefined;
  if (typeof value !== "string") return undefined;
  return settingsText(value.normalize("NFC"));
}

/** En and em dashes as "-", lower-cased: 2024–25 and 2024-25 are one season. */
export function seasonLabelKey(label: string): string {
  return label.replace(/[\u2013\u2014]/g, "-").toLowerCase();
}

/** Key for comparing organisation and team aliases: Lincoln, Lincoln HS and Lincoln High School agree. */
export function nameKey(value: string): string {
  return (settingsText(value) ?? "")
    .toLowerCase()
    .replace(/\b(?:high\s+school|h\.?\s*s\.?)\b/g, "")
    .replace(/&/g, "and")
    .replace(/[^a-z0-9]/g, "");
}

/** Names trimmed and collapsed, blanks dropped, duplicates by name key dropped (first wins). */
export function dedupeNames(names: readonly unknown[]): string[] {
  const result: string[] = [];
  const seen = new Set<string>();
  for (const name of names) {
    const text = settingsText(name);
    if (text === undefined) continue;
    const key = nameKey(text);
    if (seen.has(key)) continue;
    seen.add(key);
    result.push(text);
  }
  return result;
}

export function slugify(value: string): string {
  return value
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9_-]+/g, "-")
    .replace(/-{2,}/g, "-")
    .replace(/^[-_]+|[-_]+$/g, "")
    .slice(0, 80);
}

/** A stored id in its slug form when it carries the prefix and "_", else undefined. */
export function localIdOf(value: unknown, prefix: LocalIdPrefix): string | undefined {
  if (typeof value !== "string" || value.trim() === "") return undefined;
  const slug = slugify(value);
  return slug.startsWith(`${prefix}_`) ? slug : undefined;
}

/** The prefix, "_" and the base-36 32-bit FNV-1a of the prefix and the lower-cased parts joined by "|". */
export function derivedLocalId(prefix: LocalIdPrefix, parts: ReadonlyArray<string | number | undefined | null>): string {
  const texts = parts
    .map((part) => (typeof part === "number" ? String(part) : part))
    .map((part) => settingsText(part)?.toLowerCase())
    .filter((part): part is string => part !== undefined);
  return `${prefix}_${fnv1a32Base36([prefix, ...texts].join("|"))}`;
}

/** The prefix, "_" and the slug of a random version-4 UUID. */
export function newLocalId(prefix: LocalIdPrefix): string {
  return `${prefix}_${slugify(uuidV4())}`;
}

export const newOrganizationId = (): string => newLocalId("org");
export const newTeamId = (): string => newLocalId("team");
