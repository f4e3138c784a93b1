// A game's details (GameMetadata) and the film taxonomy: categories, scopes, sections
// and where a film belongs.
import { isPathLike } from "../primitives/paths";
import { collapsedText, isRecord, nowIso, ownValue, setOwn, trimmedText } from "./json";
import { knownSportProfileId, type SportProfileId } from "./sportProfileId";

export type HomeAwayNeutral = "home" | "away" | "neutral" | "unknown";
export type ZiziCategory =
  | "game"
  | "scrimmage"
  | "practice"
  | "clinicTeaching"
  | "presentation"
  | "cutupScout"
  | "otherVideo"
  | "unknown";
export type ZiziScope = "event" | "season" | "nonYear" | "needsMetadata";
export type ZiziSection =
  | "gameZizi"
  | "scoutZizi"
  | "seasonCutup"
  | "seasonScout"
  | "seasonTeachTape"
  | "practiceZizi"
  | "clinicZizi"
  | "teachingZizi"
  | "presentation"
  | "otherVideo"
  | "needsMetadata";
export type SourceMode = "linked" | "copied";
export type SourceDeviceType = "internal" | "external" | "removable" | "unknown";
export type SourceOrigin = "archiveAdd" | "manualAdd" | "schedule" | "pellaro" | "unknown";
/** The short category forms of detection and of the Add Game(s) cards. */
export type ContentType = "game" | "scrimmage" | "practice" | "clinic" | "presentation" | "cutup" | "other" | "unknown";

export interface GameMetadata {
  displayName?: string;
  sportProfileId?: SportProfileId;
  seasonLabel?: string;
  gameDate?: string;
  opponent?: string;
  eventName?: string;
  ourTeam?: string;
  organizationName?: string;
  localTeamId?: string;
  localOrganizationId?: string;
  localSeasonId?: string;
  level?: string;
  homeAwayNeutral?: HomeAwayNeutral;
  location?: string;
  ziziCategory?: ZiziCategory;
  ziziScope?: ZiziScope;
  ziziSection?: ZiziSection;
  parentEventKey?: string;
  parentEventTitle?: string;
  sourceMode?: SourceMode;
  sourceDeviceType?: SourceDeviceType;
  originalSourcePath?: string;
  activeSourcePath?: string;
  sourceOrigin?: SourceOrigin;
  scheduleEventId?: string;
  programTeamId?: string;
  seasonId?: string;
  opponentId?: string;
  notes?: string;
  createdAt?: string;
  updatedAt?: string;
}

/** A partial GameMetadata: null removes a member, a blank text keeps the stored one. */
export type GameMetadataPatch = { [K in keyof GameMetadata]?: GameMetadata[K] | null | string };

export const ziziCategories: readonly ZiziCategory[] = [
  "game",
  "scrimmage",
  "practice",
  "clinicTeaching",
  "presentation",
  "cutupScout",
  "otherVideo",
  "unknown",
];
export const ziziScopes: readonly ZiziScope[] = ["event", "season", "nonYear", "needsMetadata"];
export const ziziSections: readonly ZiziSection[] = [
  "gameZizi",
  "scoutZizi",
  "seasonCutup",
  "seasonScout",
  "seasonTeachTape",
  "practiceZizi",
  "clinicZizi",
  "teachingZizi",
  "presentation",
  "otherVideo",
  "needsMetadata",
];

const olderCategories: Record<string, ZiziCategory> = { clinic: "clinicTeaching", cutup: "cutupScout", other: "otherVideo" };
const olderSections: Record<string, ZiziSection> = {
  other: "otherVideo",
  clinic: "clinicZizi",
  clinicTeaching: "clinicZizi",
  cutup: "seasonScout",
  cutupScout: "seasonScout",
  unknown: "needsMetadata",
};

function enumValue<T extends string>(value: unknown, allowed: readonly T[], older: Record<string, T> = {}): T | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  if ((allowed as readonly string[]).includes(text)) return text as T;
  return Object.prototype.hasOwnProperty.call(older, text) ? older[text] : undefined;
}

/** A stored category, older names mapped. */
export function normalizeZiziCategory(value: unknown): ZiziCategory | undefined {
  return enumValue(value, ziziCategories, olderCategories);
}

export function normalizeZiziScope(value: unknown): ZiziScope | undefined {
  return enumValue(value, ziziScopes);
}

/** A stored section, older names mapped. */
export function normalizeZiziSection(value: unknown): ZiziSection | undefined {
  return enumValue(value, ziziSections, olderSections);
}

type MemberRule = (value: unknown) => string | undefined;

const text: MemberRule = trimmedText;
const keyText: MemberRule = (value) => collapsedText(value)?.toLowerCase();
const titleText: MemberRule = collapsedText;
const oneOf =
  (...allowed: string[]): MemberRule =>
  (value) =>
    enumValue(value, allowed);

const metadataRules: ReadonlyArray<readonly [keyof GameMetadata, MemberRule]> = [
  ["displayName", text],
  ["sportProfileId", knownSportProfileId],
  ["seasonLabel", text],
  ["gameDate", text],
  ["opponent", text],
  ["eventName", text],
  ["ourTeam", text],
  ["organizationName", text],
  ["localTeamId", text],
  ["localOrganizationId", text],
  ["localSeasonId", text],
  ["level", text],
  ["homeAwayNeutral", oneOf("home", "away", "neutral", "unknown")],
  ["location", text],
  ["ziziCategory", normalizeZiziCategory],
  ["ziziScope", normalizeZiziScope],
  ["ziziSection", normalizeZiziSection],
  ["parentEventKey", keyText],
  ["parentEventTitle", titleText],
  ["sourceMode", oneOf("linked", "copied")],
  ["sourceDeviceType", oneOf("internal", "external", "removable", "unknown")],
  ["originalSourcePath", text],
  ["activeSourcePath", text],
  ["sourceOrigin", oneOf("archiveAdd", "manualAdd", "schedule", "pellaro", "unknown")],
  ["scheduleEventId", text],
  ["programTeamId", text],
  ["seasonId", text],
  ["opponentId", text],
  ["notes", text],
  ["createdAt", text],
  ["updatedAt", text],
];

/** The member names of GameMetadata in their saved order. */
export const gameMetadataKeys: readonly (keyof GameMetadata)[] = metadataRules.map(([key]) => key);

/**
 * Keeps the known members with valid values, in the saved order. Undefined when the value
 * is not an object or no member is left.
 */
export function normalizeGameMetadata(value: unknown): GameMetadata | undefined {
  if (!isRecord(value)) return undefined;
  const result: Record<string, string> = {};
  let count = 0;
  for (const [key, rule] of metadataRules) {
    const member = rule(ownValue(value, key));
    if (member !== undefined) {
      setOwn(result, key, member);
      count += 1;
    }
  }
  return count > 0 ? (result as GameMetadata) : undefined;
}

/** A record that carries a game's details: a game's saved data (`GameOverlay`). */
export interface WithGameMetadata {
  updatedAt: string;
  gameMetadata?: GameMetadata;
}

/** The overlay with its details merged with a patch; the overlay's `updatedAt` follows the details'. */
export function applyGameMetadataPatch<Overlay extends WithGameMetadata>(
  overlay: Overlay,
  patch: GameMetadataPatch | Record<string, unknown>,
): Overlay {
  const now = nowIso();
  const stored = normalizeGameMetadata(overlay.gameMetadata) ?? {};
  const merged: Record<string, unknown> = { ...stored };
  for (const [key, value] of Object.entries(patch)) {
    if (typeof value === "string" && value.trim() === "") continue;
    if (value === null || value === undefined) {
      if (value === null) delete merged[key];
      continue;
    }
    setOwn(merged, key, value);
  }
  const patchCreatedAt = ownValue(patch, "createdAt");
  merged.createdAt = trimmedText(patchCreatedAt) ?? stored.createdAt ?? now;
  const patchUpdatedAt = ownValue(patch, "updatedAt");
  if (typeof patchUpdatedAt === "string" && patchUpdatedAt.trim() !== "") merged.updatedAt = patchUpdatedAt;
  else if (typeof patchUpdatedAt === "string") merged.updatedAt = stored.updatedAt ?? now;
  else merged.updatedAt = now;
  const gameMetadata = normalizeGameMetadata(merged) ?? { updatedAt: now };
  return { ...overlay, updatedAt: gameMetadata.updatedAt ?? now, gameMetadata };
}

// ---- Taxonomy ----

export interface ZiziScopeOption {
  id: ZiziScope;
  label: string;
  help: string;
}

export interface ZiziSectionOption {
  id: ZiziSection;
  label: string;
}

export interface ZiziPlacement {
  ziziScope: ZiziScope;
  ziziSection: ZiziSection;
}

export interface ZiziFilmPlacement extends ZiziPlacement {
  parentEventKey?: string;
  parentEventTitle?: string;
}

export const ziziScopeOptions: readonly ZiziScopeOption[] = [
  { id: "event", label: "Game/Event Zizi", help: "Tied to a specific game, scrimmage, opponent, or event." },
  { id: "season", label: "Season Zizi", help: "Tied to a season, but not one specific game." },
  { id: "nonYear", label: "Non-Year-Specific Zizi", help: "Clinic, teaching, reference, or other film not tied to a season." },
  { id: "needsMetadata", label: "Needs Metadata", help: "Use this when the film needs more detail before it can be organized." },
];

const sectionsByScope: Record<ZiziScope, readonly ZiziSectionOption[]> = {
  event: [
    { id: "gameZizi", label: "Game Zizi" },
    { id: "scoutZizi", label: "Scout Zizi" },
  ],
  season: [
    { id: "seasonCutup", label: "Season Cutup" },
    { id: "seasonScout", label: "Season Scout" },
    { id: "seasonTeachTape", label: "Season Teach Tape" },
    { id: "practiceZizi", label: "Practice Zizi" },
    { id: "otherVideo", label: "Other Season Zizi" },
  ],
  nonYear: [
    { id: "clinicZizi", label: "Clinic Zizi" },
    { id: "teachingZizi", label: "Teaching Zizi" },
    { id: "presentation", label: "Presentation" },
    { id: "otherVideo", label: "Other Video" },
  ],
  needsMetadata: [{ id: "needsMetadata", label: "Needs Metadata" }],
};

const defaultSectionOfScope: Record<ZiziScope, ZiziSection> = {
  event: "gameZizi",
  season: "seasonCutup",
  nonYear: "teachingZizi",
  needsMetadata: "needsMetadata",
};

/** The section of a saved film's category (a missing category files as otherVideo). */
export function ziziSectionForCategory(category: ZiziCategory | undefined): ZiziSection {
  switch (category) {
    case "game":
    case "scrimmage":
      return "gameZizi";
    case "practice":
      return "practiceZizi";
    case "cutupScout":
      return "seasonScout";
    case "clinicTeaching":
      return "teachingZizi";
    case "presentation":
      return "presentation";
    case "unknown":
      return "needsMetadata";
    case "otherVideo":
    case undefined:
      return "otherVideo";
    default: {
      const unknownCategory: never = category;
      return unknownCategory;
    }
  }
}

/** The scope that a section belongs to when no scope is stored. */
export function ziziScopeForSection(section: ZiziSection): ZiziScope {
  switch (section) {
    case "gameZizi":
    case "scoutZizi":
      return "event";
    case "seasonCutup":
    case "seasonScout":
    case "seasonTeachTape":
    case "practiceZizi":
      return "season";
    case "clinicZizi":
    case "teachingZizi":
    case "presentation":
    case "otherVideo":
      return "nonYear";
    case "needsMetadata":
      return "needsMetadata";
    default: {
      const unknownSection: never = section;
      return unknownSection;
    }
  }
}

function isScope(value: unknown): value is ZiziScope {
  return typeof value === "string" && (ziziScopes as readonly string[]).includes(value);
}

/** Placement of a category in the forms; reads the short detected forms too. */
export function ziziPlacementForCategory(category: string | null | undefined): ZiziPlacement {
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

export function ziziScopeHelp(scope: string | null | undefined): string {
  const option = ziziScopeOptions.find((candidate) => candidate.id === scope) ?? ziziScopeOptions[3];
  return option.help;
}

/** The sections of a scope with their labels; with no scope, those of needsMetadata. */
export function ziziSectionsOfScope(scope: string | null | undefined): readonly ZiziSectionOption[] {
  return isScope(scope) ? sectionsByScope[scope] : sectionsByScope.needsMetadata;
}

export function ziziSectionLabel(section: string | null | undefined, scope?: string | null): string {
  if (isScope(scope)) {
    const own = sectionsByScope[scope].find((option) => option.id === section);
    if (own) return own.label;
  }
  for (const candidate of ziziScopes) {
    const found = sectionsByScope[candidate].find((option) => option.id === section);
    if (found) return found.label;
  }
  return "Needs Metadata";
}

/** The section when the scope lists it, else the scope's default section. */
export function ziziSectionForScope(scope: string | null | undefined, section?: string | null): ZiziSection {
  const effectiveScope: ZiziScope = isScope(scope) ? scope : "needsMetadata";
  const listed = sectionsByScope[effectiveScope].find((option) => option.id === section);
  return listed ? listed.id : defaultSectionOfScope[effectiveScope];
}

function scopeLists(scope: ZiziScope, section: unknown): boolean {
  return sectionsByScope[scope].some((option) => option.id === section);
}

// The members that a film's placement and its event's key and title read: the library places
// every listed game, so only these are normalised, once per game.
const placementMembers: ReadonlySet<keyof GameMetadata> = new Set<keyof GameMetadata>([
  "ziziCategory",
  "ziziScope",
  "ziziSection",
  "parentEventKey",
  "parentEventTitle",
  "scheduleEventId",
  "opponent",
  "gameDate",
  "sportProfileId",
  "seasonLabel",
  "ourTeam",
  "organizationName",
  "level",
  "homeAwayNeutral",
  "eventName",
  "displayName",
]);
const placementRules = metadataRules.filter(([key]) => placementMembers.has(key));

function placementDetails(value: unknown): GameMetadata {
  if (!isRecord(value)) return {};
  const result: Record<string, string> = {};
  for (const [key, rule] of placementRules) {
    const member = rule(ownValue(value, key));
    if (member !== undefined) setOwn(result, key, member);
  }
  return result as GameMetadata;
}

/** Where a saved film belongs; used to group the library. */
export function ziziPlacementOf(details: unknown): ZiziFilmPlacement {
  const metadata = placementDetails(details);
  const ziziSection = metadata.ziziSection ?? ziziSectionForCategory(metadata.ziziCategory);
  const ziziScope = metadata.ziziScope ?? ziziScopeForSection(ziziSection);
  const placement: ZiziFilmPlacement = { ziziScope, ziziSection };
  if (ziziScope === "event") {
    const key = parentEventKeyOf(metadata);
    if (key !== undefined) placement.parentEventKey = key;
    const title = parentEventTitleOf(metadata);
    if (title !== undefined) placement.parentEventTitle = title;
  }
  return placement;
}

export function ziziPlacementForForm(details: Partial<Record<"ziziCategory" | "ziziScope" | "ziziSection", unknown>> | null | undefined): ZiziPlacement {
  const category = details?.ziziCategory;
  const fromCategory = ziziPlacementForCategory(typeof category === "string" ? category : undefined);
  const ziziScope = isScope(details?.ziziScope) ? details.ziziScope : fromCategory.ziziScope;
  const section = details?.ziziSection;
  const ziziSection = scopeLists(ziziScope, section)
    ? (section as ZiziSection)
    : ziziSectionForScope(ziziScope, fromCategory.ziziSection);
  return { ziziScope, ziziSection };
}

export function ziziPlacementAfterCategoryChange(
  current: { ziziCategory?: string | null; ziziScope?: string | null; ziziSection?: string | null },
  newCategory: string | null | undefined,
): ZiziPlacement {
  const before = ziziPlacementForCategory(current.ziziCategory);
  const after = ziziPlacementForCategory(newCategory);
  const currentScope = isScope(current.ziziScope) ? current.ziziScope : undefined;
  const ziziScope = currentScope === undefined || currentScope === before.ziziScope ? after.ziziScope : currentScope;
  const section = current.ziziSection;
  const ziziSection =
    !section || section === before.ziziSection || !scopeLists(ziziScope, section)
      ? ziziSectionForScope(ziziScope, after.ziziSection)
      : (section as ZiziSection);
  return { ziziScope, ziziSection };
}

// ---- Parent event ----

function keyForm(value: string): string {
  return value.trim().replace(/\s+/g, " ").toLowerCase();
}

/** An opponent name cleaned for event keys and titles; undefined when nothing is left. */
export function eventOpponentName(value: string | null | undefined): string | undefined {
  if (typeof value !== "string") return undefined;
  let name = value.trim().replace(/\s+/g, " ");
  name = name.replace(/\.[a-z0-9]{1,5}$/i, "");
  name = name.replace(/^\s*(?:game\s*)?\d{1,3}[\s._-]+/i, "");
  name = name.replace(/\b(?:high\s+school|h\.?\s*s\.?)\b/gi, "");
  name = name.replace(/\b(?:film|game|clips?|breakdown|neutral|home|away)\b/gi, "");
  name = name.replace(/\([^)]*\)/g, "").replace(/\[[^\]]*]/g, "");
  name = name.replace(/\s+/g, " ").trim();
  name = name.replace(/^[\s-]+|[\s-]+$/g, "");
  return name === "" ? undefined : name;
}

/** The key of the event a film belongs to, or undefined. */
export function deriveParentEventKey(details: unknown): string | undefined {
  return parentEventKeyOf(placementDetails(details));
}

function parentEventKeyOf(metadata: GameMetadata): string | undefined {
  if (metadata.parentEventKey) return metadata.parentEventKey;
  if (metadata.scheduleEventId) return keyForm(`schedule:${metadata.scheduleEventId}`);
  const opponentName = eventOpponentName(metadata.opponent);
  if (opponentName === undefined) return undefined;
  const opponent = keyForm(opponentName);
  const date = metadata.gameDate ? keyForm(metadata.gameDate) : "";
  const title = metadata.parentEventTitle ? keyForm(metadata.parentEventTitle) : "";
  if (date === "" && title === "") return undefined;
  const parts = [
    metadata.sportProfileId ?? "football",
    metadata.seasonLabel,
    metadata.ourTeam ?? metadata.organizationName,
    metadata.level,
    date !== "" ? date : title,
    opponent,
  ]
    .map((part) => (part === undefined ? "" : keyForm(part)))
    .filter((part) => part !== "");
  return keyForm(parts.join("|"));
}

/** The title of the event a film belongs to, or undefined. */
export function deriveParentEventTitle(details: unknown): string | undefined {
  return parentEventTitleOf(placementDetails(details));
}

function parentEventTitleOf(metadata: GameMetadata): string | undefined {
  const collapse = (value: string) => value.trim().replace(/\s+/g, " ");
  if (metadata.parentEventTitle) return collapse(metadata.parentEventTitle);
  const opponent = eventOpponentName(metadata.opponent);
  if (opponent !== undefined) return collapse(`${metadata.homeAwayNeutral === "away" ? "@ " : "vs "}${opponent}`);
  if (metadata.eventName) return collapse(metadata.eventName);
  if (metadata.displayName) return collapse(metadata.displayName);
  return undefined;
}

/** Same as deriveParentEventKey, under the name other parts of the page use. */
export const parentEventKey = deriveParentEventKey;
/** Same as deriveParentEventTitle, under the name other parts of the page use. */
export const parentEventTitle = deriveParentEventTitle;

// ---- Details as a film package carries them ----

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

/** The details a package carries: the portable members that are texts and not local paths, normalised. */
export function gameMetadataFromPackage(value: unknown): GameMetadata {
  if (!value || typeof value !== "object" || Array.isArray(value)) return {};
  const source = value as Record<string, unknown>;
  const picked: Record<string, string> = {};
  for (const key of portableMetadataKeys) {
    const member = Object.hasOwn(source, key) ? source[key] : undefined;
    if (typeof member === "string" && !isPathLike(member)) picked[key] = member;
  }
  return normalizeGameMetadata(picked) ?? {};
}
