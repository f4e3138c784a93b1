/** Natural order of names for the user's locale: digit runs compare as numbers, case and accents ignored. */
export const naturalCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
