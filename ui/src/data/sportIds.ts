// Sport ids as the data stores read them from saved files.
import { isSportProfileId, type SportProfileId } from "../breakdown/sportProfiles";

/** A stored sport id trimmed when it is a known one. */
export function knownSportProfileId(value: unknown): SportProfileId | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return isSportProfileId(text) ? text : undefined;
}
