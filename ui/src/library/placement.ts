// Game details as the library tree reads them, and where a film belongs (scope and section).
// The data stores own these records; the library keeps the few rules it needs beside them.

export type ZiziScope = "event" | "season" | "nonYear" | "needsMetadata";

export interface GameMetadata {
  displayName?: string;
  eventName?: string;
  sportProfileId?: string;
  seasonLabel?: string;
  localSeasonId?: string;
  gameDate?: string;
  opponent?: string;
  ourTeam?: string;
  organizationName?: string;
  localTeamId?: string;
  localOrganizationId?: string;
  level?: string;
  location?: string;
  homeAwayNeutral?: string;
  ziziCategory?: string;
  ziziScope?: string;
  ziziSection?: string;
  parentEventKey?: string;
  parentEventTitle?: string;
  scheduleEventId?: string;
  [member: string]: unknown;
}

export interface ZiziPlacement {
  ziziScope: ZiziScope;
  ziziSection: string;
  parentEventKey?: string;
  parentEventTitle?: string;
}

export const sportProfileLabels: Record<string, string> = {
  football: "Football",
  soccer: "Soccer",
  basketball: "Basketball",
  volleyball: "Volleyball",
  generic: "Generic",
};
export const librarySportOrder = ["football", "soccer", "basketball", "volleyball", "generic"];

export function isSportProfileId(value: unknown): value is string {
  return typeof value === "string" && Object.hasOwn(sportProfileLabels, value);
}

export const sectionsByScope: Record<ZiziScope, string[]> = {
  event: ["gameZizi", "scoutZizi"],
  season: ["seasonCutup", "seasonScout", "seasonTeachTape", "practiceZizi", "otherVideo"],
  nonYear: ["clinicZizi", "teachingZizi", "presentation", "otherVideo"],
  needsMetadata: ["needsMetadata"],
};
const defaultSectionByScope: Record<ZiziScope, string> = {
  event: "gameZizi",
  season: "seasonCutup",
  nonYear: "teachingZizi",
  needsMetadata: "needsMetadata",
};
const sectionLabelsByScope: Record<ZiziScope, Record<string, string>> = {
  event: { gameZizi: "Game Zizi", scoutZizi: "Scout Zizi" },
  season: {
    seasonCutup: "Season Cutup",
    seasonScout: "Season Scout",
    seasonTeachTape: "Season Teach Tape",
    practiceZizi: "Practice Zizi",
    otherVideo: "Other Season Zizi",
  },
  nonYear: { clinicZizi: "Clinic Zizi", teachingZizi: "Teaching Zizi", presentation: "Presentation", otherVideo: "Other Video" },
  needsMetadata: { needsMetadata: "Needs Metadata" },
};

export function isZiziScope(value: unknown): value is ZiziScope {
  return value === "event" || value === "season" || value === "nonYear" || value === "needsMetadata";
}

export function ziziPlacementForCategory(category: string | undefined): ZiziPlacement {
  switch (category) {
    case "game":
    case "scrimmage":
      return { ziziScope: "event", ziziSection: "gameZizi" };
    case "practice":
      return { ziziScope: "season", ziziSection: "practiceZizi" };
    case "cutup":
    case "cutupScout":
      return { ziziScope: "season", ziziSection: "seasonScout" };
    case "clinic":
      return { ziziScope: "nonYear", ziziSection: "clinicZizi" };
    case "clinicTeaching":
      return { ziziScope: "nonYear", ziziSection: "teachingZizi" };
    case "presentation":
      return { ziziScope: "nonYear", ziziSection: "presentation" };
    case "other":
    case "otherVideo":
      return { ziziScope: "nonYear", ziziSection: "otherVideo" };
    default:
      return { ziziScope: "needsMetadata", ziziSection: "needsMetadata" };
  }
}

export function ziziSectionForScope(scope: ZiziScope, section: string | undefined): string {
  return section && sectionsByScope[scope].includes(section) ? section : defaultSectionByScope[scope];
}

export function ziziSectionLabel(section: string, scope: string): string {
  if (isZiziScope(scope) && sectionLabelsByScope[scope][section]) return sectionLabelsByScope[scope][section];
  for (const labels of Object.values(sectionLabelsByScope)) {
    if (labels[section]) return labels[section];
  }
  return "Needs Metadata";
}

const trimmed = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

export function parentEventTitle(metadata: GameMetadata): string | undefined {
  const stored = trimmed(metadata.parentEventTitle);
  if (stored) return stored;
  const opponent = trimmed(metadata.opponent);
  if (opponent) return `${metadata.homeAwayNeutral === "away" ? "@ " : "vs "}${opponent}`;
  return trimmed(metadata.eventName) || trimmed(metadata.displayName) || undefined;
}

export function parentEventKey(metadata: GameMetadata): string | undefined {
  const stored = trimmed(metadata.parentEventKey);
  if (stored) return stored;
  const scheduleId = trimmed(metadata.scheduleEventId);
  if (scheduleId) return `schedule:${scheduleId}`;
  const opponent = trimmed(metadata.opponent);
  const dateOrTitle = trimmed(metadata.gameDate) || trimmed(metadata.parentEventTitle);
  if (!opponent || !dateOrTitle) return undefined;
  return [
    trimmed(metadata.sportProfileId) || "football",
    trimmed(metadata.seasonLabel),
    trimmed(metadata.ourTeam) || trimmed(metadata.organizationName),
    trimmed(metadata.level),
    dateOrTitle,
    opponent,
  ].join("|");
}

export function ziziPlacementOf(metadata: GameMetadata): ZiziPlacement {
  const fromCategory = ziziPlacementForCategory(trimmed(metadata.ziziCategory) || undefined);
  const storedSection = trimmed(metadata.ziziSection);
  const knownSection = Object.values(sectionsByScope).some((sections) => sections.includes(storedSection));
  const section = knownSection ? storedSection : fromCategory.ziziSection;
  let scope: ZiziScope;
  if (isZiziScope(metadata.ziziScope)) scope = metadata.ziziScope;
  else if (sectionsByScope[fromCategory.ziziScope].includes(section)) scope = fromCategory.ziziScope;
  else scope = (Object.keys(sectionsByScope) as ZiziScope[]).find((key) => sectionsByScope[key].includes(section))!;
  const placement: ZiziPlacement = { ziziScope: scope, ziziSection: ziziSectionForScope(scope, section) };
  if (scope === "event") {
    const key = parentEventKey(metadata);
    const title = parentEventTitle(metadata);
    if (key) placement.parentEventKey = key;
    if (title) placement.parentEventTitle = title;
  }
  return placement;
}
