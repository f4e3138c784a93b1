// Sport profiles: the breakdown fields each sport knows, how spreadsheets may name them,
// and the column key by which every column name in the program is compared.
import { isSportProfileId, sportProfileLabels, type SportProfileId } from "../records/sportProfileId";

export type FieldType = "select" | "text" | "time";

export interface FieldDefinition {
  /** Camel-case id, unique within its profile. */
  id: string;
  /** Display label; also the canonical column name of the field. */
  label: string;
  type: FieldType;
  /** The choices of a "select" field, in menu order. */
  options?: readonly string[];
  /** Other column names that stand for the field. */
  aliases?: readonly string[];
  /** Label of the field's own-flavour CSV column when it differs from `label`. */
  csvLabel?: string;
  /** Column label in the Hudl-compatible CSV. */
  hudlExportLabel?: string;
  /** Further column names used only when matching Hudl-style headers. */
  hudlAliases?: readonly string[];
  /** Column names of older breakdowns. */
  legacyColumnNames?: readonly string[];
}

export interface SportProfile {
  id: SportProfileId;
  label: string;
  /** Canonical column order for every sport but football. */
  fields: readonly FieldDefinition[];
  defaultVisibleFieldIds: readonly string[];
  editableFieldIds: readonly string[];
  summaryFieldIds: readonly string[];
}

/** The own flavour ("tessa", the default) and the Hudl-compatible football flavour of the CSV export. */
export type CsvExportPreset = "tessa" | "hudl-football";

/** A CSV flavour as `fieldCsvLabel` understands it: "hudl" is the clip folder's name for the Hudl labels. */
export type CsvFlavour = CsvExportPreset | "hudl";

export const appVersion = "1.0.1-beta.7";

const footballFields: readonly FieldDefinition[] = [
  {
    id: "odk",
    label: "ODK",
    type: "select",
    options: ["O", "D", "K"],
    aliases: ["O/D/K", "O D K"],
    hudlExportLabel: "ODK",
    hudlAliases: ["O/D/K", "O D K"],
    legacyColumnNames: ["ODK", "O/D/K", "O D K"],
  },
  {
    id: "down",
    label: "DN",
    type: "select",
    options: ["1", "2", "3", "4"],
    aliases: ["D/N", "Down"],
    hudlExportLabel: "Down",
    hudlAliases: ["Down"],
    legacyColumnNames: ["DN", "D/N", "Down"],
  },
  {
    id: "distance",
    label: "DIST",
    type: "text",
    aliases: ["Distance"],
    hudlExportLabel: "Distance",
    hudlAliases: ["Distance"],
    legacyColumnNames: ["DIST", "Distance"],
  },
  {
    id: "yardLine",
    label: "YARD LN",
    type: "text",
    aliases: ["Yard Line", "Yardline"],
    hudlExportLabel: "Yard Line",
    hudlAliases: ["Yard Line", "Yardline", "Yard Ln"],
    legacyColumnNames: ["YARD LN", "Yard Line", "Yardline"],
  },
  {
    id: "hash",
    label: "HASH",
    type: "select",
    options: ["L", "M", "R"],
    aliases: ["Hash Mark", "Hashmark"],
    hudlExportLabel: "Hash",
    hudlAliases: ["Hash Mark", "Hashmark"],
    legacyColumnNames: ["HASH", "Hash Mark", "Hashmark"],
  },
  {
    id: "playType",
    label: "PLAY TYPE",
    type: "text",
    aliases: ["Play Type", "PlayType", "Type"],
    hudlExportLabel: "Play Type",
    hudlAliases: ["PlayType", "Type"],
    legacyColumnNames: ["PLAY TYPE", "Play Type", "PlayType", "Type"],
  },
  {
    id: "result",
    label: "RESULT",
    type: "text",
    aliases: ["Play Result"],
    hudlExportLabel: "Result",
    hudlAliases: ["Play Result", "Outcome"],
    legacyColumnNames: ["RESULT", "Play Result"],
  },
  {
    id: "gainLoss",
    label: "GN/LS",
    type: "text",
    aliases: ["GN LS", "Gain/Loss", "Gain Loss", "Gain", "Yards"],
    hudlExportLabel: "Gain/Loss",
    hudlAliases: ["Gain Loss", "Gain", "Yards"],
    legacyColumnNames: ["GN/LS", "GN LS", "Gain/Loss", "Gain Loss", "Gain", "Yards"],
  },
  {
    id: "offForm",
    label: "OFF FORM",
    type: "text",
    aliases: ["Off Form", "Off Formation", "Offense Formation"],
    hudlExportLabel: "Offensive Formation",
    hudlAliases: ["Off Formation", "Offense Formation", "Formation"],
    legacyColumnNames: ["OFF FORM", "Off Form", "Off Formation", "Offense Formation"],
  },
  {
    id: "offPlay",
    label: "OFF PLAY",
    type: "text",
    aliases: ["Off Play", "Offense Play", "Play"],
    hudlExportLabel: "Offensive Play",
    hudlAliases: ["Offense Play", "Play"],
    legacyColumnNames: ["OFF PLAY", "Off Play", "Offense Play", "Play"],
  },
  {
    id: "defFront",
    label: "DEF FRONT",
    type: "text",
    aliases: ["Def Front", "Defensive Front", "Front"],
    hudlExportLabel: "Defensive Front",
    hudlAliases: ["Def Front", "Defensive Front", "Front"],
    legacyColumnNames: ["DEF FRONT", "Def Front", "Defensive Front", "Front"],
  },
  {
    id: "coverage",
    label: "COVERAGE",
    type: "text",
    aliases: ["Coverage", "Cov"],
    hudlExportLabel: "Coverage",
    hudlAliases: ["Cov"],
    legacyColumnNames: ["COVERAGE", "Coverage", "Cov"],
  },
];

const text = (id: string, label: string): FieldDefinition => ({ id, label, type: "text" });
const time = (id: string, label: string): FieldDefinition => ({ id, label, type: "time" });
const select = (id: string, label: string, options: readonly string[]): FieldDefinition => ({
  id,
  label,
  type: "select",
  options,
});

const soccerFields: readonly FieldDefinition[] = [
  text("period", "Period"),
  time("time", "Time"),
  text("team", "Team"),
  select("phase", "Phase", ["Attack", "Defense", "Transition", "Set Piece"]),
  select("event", "Event", ["Shot", "Chance", "Turnover", "Press", "Buildout", "Cross", "Corner", "Free Kick"]),
  select("result", "Result", ["Positive", "Negative", "Goal", "Save", "Out", "Foul"]),
  text("player", "Player"),
  select("zone", "Zone", ["Defensive Third", "Middle Third", "Attacking Third", "Box"]),
  select("restart", "Restart", ["Corner", "Free Kick", "Throw In", "Goal Kick", "Kickoff", "Penalty"]),
  text("notes", "Notes"),
];

const basketballFields: readonly FieldDefinition[] = [
  text("period", "Period"),
  time("time", "Time"),
  text("team", "Team"),
  select("possession", "Possession", ["Offense", "Defense", "Transition", "ATO", "BLOB", "SLOB"]),
  select("action", "Action", ["PnR", "Post", "Iso", "Cut", "Screen", "Closeout", "Rebound", "Turnover"]),
  select("result", "Result", ["Make", "Miss", "Foul", "Turnover", "Stop", "Score"]),
  text("player", "Player"),
  select("defense", "Defense", ["Man", "Zone", "Press", "Switch", "Drop", "Hedge"]),
  select("shotType", "Shot Type", ["Layup", "Jumper", "Three", "Free Throw", "Putback"]),
  select("courtArea", "Court Area", ["Rim", "Paint", "Midrange", "Corner 3", "Wing 3", "Top"]),
  text("notes", "Notes"),
];

const volleyballFields: readonly FieldDefinition[] = [
  text("set", "Set"),
  text("rotation", "Rotation"),
  select("phase", "Phase", ["Serve", "Receive", "Transition", "Defense", "Free Ball"]),
  select("skill", "Skill", ["Serve", "Pass", "Set", "Attack", "Block", "Dig", "Cover"]),
  select("result", "Result", ["Point", "Error", "Continue", "Ace", "Kill", "Block"]),
  text("player", "Player"),
  select("zone", "Zone", ["1", "2", "3", "4", "5", "6"]),
  select("serveReceive", "Serve Receive", ["0", "1", "2", "3"]),
  select("attackType", "Attack Type", ["Outside", "Middle", "Right Side", "Back Row", "Tip", "Roll"]),
  text("notes", "Notes"),
];

const genericFields: readonly FieldDefinition[] = [
  text("category", "Category"),
  text("event", "Event"),
  text("result", "Result"),
  text("player", "Player"),
  text("notes", "Notes"),
];

const idsOf = (fields: readonly FieldDefinition[]): string[] => fields.map((field) => field.id);

/** The five profiles in table order; every list of sports shows them in this order. */
export const sportProfiles: readonly SportProfile[] = [
  {
    id: "football",
    label: sportProfileLabels.football,
    fields: footballFields,
    defaultVisibleFieldIds: [
      "odk",
      "down",
      "distance",
      "playType",
      "result",
      "gainLoss",
      "yardLine",
      "hash",
      "offForm",
      "offPlay",
    ],
    editableFieldIds: idsOf(footballFields),
    summaryFieldIds: [
      "odk",
      "down",
      "distance",
      "playType",
      "result",
      "gainLoss",
      "offForm",
      "offPlay",
      "defFront",
      "coverage",
    ],
  },
  {
    id: "soccer",
    label: sportProfileLabels.soccer,
    fields: soccerFields,
    defaultVisibleFieldIds: ["period", "time", "team", "phase", "event", "result", "player"],
    editableFieldIds: idsOf(soccerFields),
    summaryFieldIds: ["period", "time", "team", "phase", "event", "result", "player", "zone", "restart"],
  },
  {
    id: "basketball",
    label: sportProfileLabels.basketball,
    fields: basketballFields,
    defaultVisibleFieldIds: ["period", "time", "team", "possession", "action", "result", "player"],
    editableFieldIds: idsOf(basketballFields),
    summaryFieldIds: [
      "period",
      "time",
      "team",
      "possession",
      "action",
      "result",
      "player",
      "defense",
      "shotType",
      "courtArea",
    ],
  },
  {
    id: "volleyball",
    label: sportProfileLabels.volleyball,
    fields: volleyballFields,
    defaultVisibleFieldIds: ["set", "rotation", "phase", "skill", "result", "player"],
    editableFieldIds: idsOf(volleyballFields),
    summaryFieldIds: ["set", "rotation", "phase", "skill", "result", "player", "zone", "serveReceive", "attackType"],
  },
  {
    id: "generic",
    label: sportProfileLabels.generic,
    fields: genericFields,
    defaultVisibleFieldIds: ["category", "event", "result", "player", "notes"],
    editableFieldIds: idsOf(genericFields),
    summaryFieldIds: ["category", "event", "result", "player"],
  },
];

/** The profile of the id; the football profile for a missing or unknown id. */
export function sportProfileFor(id?: unknown): SportProfile {
  const found = isSportProfileId(id) ? sportProfiles.find((profile) => profile.id === id) : undefined;
  return found ?? (sportProfiles[0] as SportProfile);
}

/** The field of the resolved profile with that id, or null. */
export function profileFieldById(sportId: unknown, fieldId: string): FieldDefinition | null {
  return sportProfileFor(sportId).fields.find((field) => field.id === fieldId) ?? null;
}

function fieldsNamed(profile: SportProfile, ids: readonly string[]): FieldDefinition[] {
  const fields: FieldDefinition[] = [];
  for (const id of ids) {
    const field = profile.fields.find((candidate) => candidate.id === id);
    if (field) fields.push(field);
  }
  return fields;
}

/** Labels of the sport's default visible fields, in `defaultVisibleFieldIds` order. */
export function defaultVisibleFieldLabels(sportId: unknown): string[] {
  const profile = sportProfileFor(sportId);
  return fieldsNamed(profile, profile.defaultVisibleFieldIds).map((field) => field.label);
}

/** Labels of the sport's editable fields, in `editableFieldIds` order. */
export function editableFieldLabelsOfProfile(sportId: unknown): string[] {
  const profile = sportProfileFor(sportId);
  return fieldsNamed(profile, profile.editableFieldIds).map((field) => field.label);
}

/** The fields summarised beside the video. */
export function summaryFieldsOfProfile(sportId: unknown): FieldDefinition[] {
  const profile = sportProfileFor(sportId);
  let fields = fieldsNamed(profile, profile.summaryFieldIds);
  if (profile.summaryFieldIds.length === 0) fields = fieldsNamed(profile, profile.defaultVisibleFieldIds);
  if (fields.length === 0) fields = profile.fields.slice(0, 6);
  return fields;
}

function pushDistinct(target: string[], names: readonly string[] | undefined): void {
  for (const name of names ?? []) if (!target.includes(name)) target.push(name);
}

/** Every column name that stands for the field: label, CSV label, aliases, legacy names; each text once. */
export function fieldColumnNames(field: FieldDefinition): string[] {
  const names: string[] = [];
  pushDistinct(names, [field.label]);
  if (field.csvLabel !== undefined) pushDistinct(names, [field.csvLabel]);
  pushDistinct(names, field.aliases);
  pushDistinct(names, field.legacyColumnNames);
  return names;
}

/** `fieldColumnNames`, with the Hudl export label and Hudl aliases appended when asked for. */
export function fieldColumnNameVariants(field: FieldDefinition, includeHudl: boolean): string[] {
  const names = fieldColumnNames(field);
  if (includeHudl) {
    if (field.hudlExportLabel !== undefined) pushDistinct(names, [field.hudlExportLabel]);
    pushDistinct(names, field.hudlAliases);
  }
  return names;
}

/**
 * The column key: lower-cased, then every character other than a-z, 0-9 and "#" removed.
 * Two column names stand for the same column when their keys are equal and not empty.
 */
export function columnNameKey(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9#]/g, "");
}

/** The names with each column key once (the first spelling stays) and names without a key dropped. */
export function dedupeColumnNames(names: readonly string[]): string[] {
  const seenKeys = new Set<string>();
  const kept: string[] = [];
  for (const name of names) {
    const key = columnNameKey(name);
    if (key === "" || seenKeys.has(key)) continue;
    seenKeys.add(key);
    kept.push(name);
  }
  return kept;
}

/** The column key under the name the library and package code use for it. */
export const headerNameKey = columnNameKey;

const variantKeyCache = new Map<string, readonly (readonly [FieldDefinition, ReadonlySet<string>])[]>();

function fieldKeySets(profile: SportProfile, includeHudl: boolean) {
  const cacheKey = `${profile.id}:${includeHudl ? 1 : 0}`;
  let sets = variantKeyCache.get(cacheKey);
  if (!sets) {
    sets = profile.fields.map(
      (field) => [field, new Set(fieldColumnNameVariants(field, includeHudl).map(columnNameKey))] as const,
    );
    variantKeyCache.set(cacheKey, sets);
  }
  return sets;
}

/**
 * The first field of the sport's profile (unknown ids mean football) one of whose names has the
 * column's key; null when the key is empty or nothing matches.
 */
export function matchProfileField(
  sportId: unknown,
  columnName: string,
  includeHudl = false,
): FieldDefinition | null {
  const key = columnNameKey(columnName);
  if (key === "") return null;
  for (const [field, keys] of fieldKeySets(sportProfileFor(sportId), includeHudl)) {
    if (keys.has(key)) return field;
  }
  return null;
}

/** `matchProfileField` without the Hudl names. */
export function profileFieldForColumn(sportId: unknown, columnName: string): FieldDefinition | null {
  return matchProfileField(sportId, columnName, false);
}

/** True for the Hudl-compatible flavours ("hudl-football" of the export, "hudl" of the clip folder). */
export function isHudlFlavour(flavour: string): boolean {
  return flavour === "hudl" || flavour === "hudl-football";
}

/** The column label of a field in a CSV flavour. */
export function fieldCsvLabel(field: FieldDefinition, flavour: string): string {
  if (isHudlFlavour(flavour) && field.hudlExportLabel) return field.hudlExportLabel;
  return field.csvLabel || field.label;
}
