// The id of a sport profile as records store it; the profiles themselves live with the breakdown.

export type SportProfileId = "football" | "soccer" | "basketball" | "volleyball" | "generic";

export const defaultSportProfileId: SportProfileId = "football";

/** The sport ids in table order; every list of sports shows them in this order. */
export const sportProfileIds: readonly SportProfileId[] = ["football", "soccer", "basketball", "volleyball", "generic"];

/** Each sport's name as the page shows it (the sport profiles' labels). */
export const sportProfileLabels: Readonly<Record<SportProfileId, string>> = {
  football: "Football",
  soccer: "Soccer",
  basketball: "Basketball",
  volleyball: "Volleyball",
  generic: "Generic",
};

/** True exactly when the value is a text equal to one of the five ids (case-sensitive, untrimmed). */
export function isSportProfileId(value: unknown): value is SportProfileId {
  return typeof value === "string" && (sportProfileIds as readonly string[]).includes(value);
}

/** A stored sport id trimmed when it is a known one. */
export function knownSportProfileId(value: unknown): SportProfileId | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return isSportProfileId(text) ? text : undefined;
}
