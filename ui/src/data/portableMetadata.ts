// The details a film package carries (PortableMetadata) and how saved details are made from
// them. The package code owns the manifest; this is the part the data stores need.
import { normalizeGameMetadata, type GameMetadata } from "./gameMetadata";
import { ownValue } from "./records";

export const portableMetadataKeys = [
  "displayName",
  "sportProfileId",
  "seasonLabel",
  "gameDate",
  "opponent",
  "eventName",
  "ourTeam",
  "organizationName",
  "level",
  "homeAwayNeutral",
  "location",
  "ziziCategory",
  "ziziScope",
  "ziziSection",
  "parentEventTitle",
] as const;

export type PortableMetadataKey = (typeof portableMetadataKeys)[number];
export type PortableMetadata = Partial<Record<PortableMetadataKey, string>>;

/**
 * A text that looks like a local path: a file URL, a drive-letter path, two backslashes in a
 * row (UNC), or an absolute path beginning with "/".
 */
export function isPathLikeText(text: string): boolean {
  return (
    /file:\/\//i.test(text) ||
    /(?:^|[^a-z])[a-z]:[/\\]/i.test(text) ||
    /\\\\/.test(text) ||
    /(?:^|[\s"'=(])\/[^\s/]/.test(text)
  );
}

/** The portable members whose values are texts that are not path-like, normalised; {} when none. */
export function gameMetadataFromPackage(value: unknown): GameMetadata {
  const kept: Record<string, string> = {};
  for (const key of portableMetadataKeys) {
    const member = ownValue(value, key);
    if (typeof member === "string" && !isPathLikeText(member)) kept[key] = member;
  }
  return normalizeGameMetadata(kept) ?? {};
}

/** The one film of a film package as the data stores read it. */
export interface PackageZiziLike {
  metadata: unknown;
  virtualClips: readonly unknown[];
  virtualFields: Record<string, Record<string, string>>;
}
