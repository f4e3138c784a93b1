// The film types and team levels that every form offers: the Add Game(s) review, Edit Zizi
// Details and the Workspace Settings dialog read them from here.
import type { ZiziScope, ZiziSection } from "./gameMetadata";

/** A film type's value: '<scope>:<section>'. */
export type ZiziTypeValue = `${ZiziScope}:${ZiziSection}`;

export interface ZiziTypeOption {
  value: ZiziTypeValue;
  label: string;
  ziziScope: ZiziScope;
  ziziSection: ZiziSection;
}

function ziziType(ziziScope: ZiziScope, ziziSection: ZiziSection, label: string): ZiziTypeOption {
  return { value: `${ziziScope}:${ziziSection}`, label, ziziScope, ziziSection };
}

/** The film types a default can name, in menu order; the season scope's other video has no row. */
export const ziziTypeOptions: readonly ZiziTypeOption[] = [
  ziziType("event", "gameZizi", "Game Zizi"),
  ziziType("event", "scoutZizi", "Scout Zizi"),
  ziziType("season", "seasonCutup", "Season Cutup"),
  ziziType("season", "seasonScout", "Season Scout"),
  ziziType("season", "seasonTeachTape", "Teach Tape"),
  ziziType("season", "practiceZizi", "Practice Zizi"),
  ziziType("nonYear", "clinicZizi", "Clinic Zizi"),
  ziziType("nonYear", "teachingZizi", "Teaching Zizi"),
  ziziType("nonYear", "presentation", "Presentation"),
  ziziType("nonYear", "otherVideo", "Other Video"),
];

/** The film types of a film's own details form: those above, then Needs Metadata. */
export const filmZiziTypeOptions: readonly ZiziTypeOption[] = [
  ...ziziTypeOptions,
  ziziType("needsMetadata", "needsMetadata", "Needs Metadata"),
];

/** The value naming a scope and section, whether or not a film type row has that pair. */
export function ziziTypePairValue(scope: string, section: string): string {
  return `${scope}:${section}`;
}

/** The team levels offered as suggestions of a free-text Level field. */
export const levelSuggestions: readonly string[] = ["Varsity", "JV", "Freshman", "C Team", "B Team"];
