/** Natural order of names for the user's locale: digit runs compare as numbers, case and accents ignored. */
export const naturalCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** Compares two names in natural order. */
export function compareNatural(a: string, b: string): number {
  return naturalCollator.compare(a, b);
}
