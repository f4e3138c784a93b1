// The sport profile ids as the data stores check them. The profiles themselves live with
// the breakdown code; this file only knows which ids exist.

export type SportProfileId = "football" | "soccer" | "basketball" | "volleyball" | "generic";

export const sportProfileIds: readonly SportProfileId[] = ["football", "soccer", "basketball", "volleyball", "generic"];

export const defaultSportProfileId: SportProfileId = "football";

/** True exactly when the value is a text equal to one of the ids (case-sensitive, untrimmed). */
export function isSportProfileId(value: unknown): value is SportProfileId {
  return typeof value === "string" && (sportProfileIds as readonly string[]).includes(value);
}

/** A stored sport id trimmed when it is a known one. */
export function knownSportProfileId(value: unknown): SportProfileId | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return isSportProfileId(text) ? text : undefined;
}
