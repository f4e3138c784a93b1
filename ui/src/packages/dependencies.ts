// What the package builders use of the data stores, the breakdown formats and the
// export dialog's records. Everything the packages code needs from those modules comes
// through this one file, so it can be pointed at them once they are in place; until then
// it holds the record shapes the builders read and small local versions of the helpers.

// ---- records ---------------------------------------------------------------------

export interface ClipFile {
  name: string;
  path: string;
  clipNumber: number;
  angle: string;
}

export interface SourceVideo {
  name: string;
  path: string;
}

export type RowKind = "physical" | "sourceVideo" | "metadata" | "virtual";

export interface ClipUserData {
  clipNumber?: number;
  favorite?: boolean;
  notes?: string;
  tags?: string[];
  fields?: Record<string, string>;
}

export interface ReviewRow {
  id: string;
  rowKind: RowKind;
  clipNumber: number | null;
  playNumber: number | null;
  clipName: string;
  clipPath: string;
  clips: ClipFile[];
  hasMetadata: boolean;
  metadataRowIndex: number | null;
  status: "matched" | "unmatched";
  values: Record<string, string>;
  importedValues?: Record<string, string>;
  userData?: ClipUserData | null;
  sourceStartSeconds?: number;
  sourceEndSeconds?: number;
  sourceFilePath?: string;
  sourceFileName?: string;
}

export interface VirtualClip {
  id: string;
  sourceVideoId?: string;
  sourceFilePath: string;
  sourceRelativePath?: string;
  sourceFileName: string;
  startSeconds: number;
  endSeconds: number;
  name: string;
  displayClipNumber: number;
  createdAt: string;
  updatedAt: string;
  source: "manual";
}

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
  [key: string]: string | undefined;
}

export interface GameSettings {
  sportProfileId?: string;
  playbackNavigationMode?: string;
  hiddenClipIds?: string[];
}

export interface GameOverlay {
  gameFolderPath: string;
  gameMetadata?: GameMetadata;
  settings?: GameSettings;
  clips?: Record<string, ClipUserData>;
  virtualClips?: Record<string, VirtualClip>;
  updatedAt?: string;
}

/** The open film as every export builder takes it. */
export interface ZiziExportSource {
  folder: string;
  name: string;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  /** Review rows before the user's data is merged in. */
  rows: ReviewRow[];
  overlay: GameOverlay;
  metadata: GameMetadata;
}

// ---- breakdown formats -----------------------------------------------------------

export const appVersion = "1.0.1-beta.7";

export const sportProfileIds = ["football", "soccer", "basketball", "volleyball", "generic"] as const;

export function isSportProfileId(value: unknown): boolean {
  return typeof value === "string" && (sportProfileIds as readonly string[]).includes(value);
}

/** Lower case with everything but a-z, 0-9 and "#" removed. */
export function headerNameKey(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9#]/g, "");
}

export interface FieldDefinition {
  id: string;
  label: string;
  aliases?: string[];
  hudlExportLabel?: string;
  hudlAliases?: string[];
  legacyColumnNames?: string[];
}

const footballFields: FieldDefinition[] = [
  { id: "odk", label: "ODK", aliases: ["O/D/K", "O D K"], hudlExportLabel: "ODK", hudlAliases: ["O/D/K", "O D K"] },
  { id: "down", label: "DN", aliases: ["D/N", "Down"], hudlExportLabel: "Down", hudlAliases: ["Down"] },
  { id: "distance", label: "DIST", aliases: ["Distance"], hudlExportLabel: "Distance", hudlAliases: ["Distance"] },
  {
    id: "yardLine",
    label: "YARD LN",
    aliases: ["Yard Line", "Yardline"],
    hudlExportLabel: "Yard Line",
    hudlAliases: ["Yard Line", "Yardline", "Yard Ln"],
  },
  { id: "hash", label: "HASH", aliases: ["Hash Mark", "Hashmark"], hudlExportLabel: "Hash", hudlAliases: ["Hash Mark", "Hashmark"] },
  {
    id: "playType",
    label: "PLAY TYPE",
    aliases: ["Play Type", "PlayType", "Type"],
    hudlExportLabel: "Play Type",
    hudlAliases: ["PlayType", "Type"],
  },
  { id: "result", label: "RESULT", aliases: ["Play Result"], hudlExportLabel: "Result", hudlAliases: ["Play Result", "Outcome"] },
  {
    id: "gainLoss",
    label: "GN/LS",
    aliases: ["GN LS", "Gain/Loss", "Gain Loss", "Gain", "Yards"],
    hudlExportLabel: "Gain/Loss",
    hudlAliases: ["Gain Loss", "Gain", "Yards"],
  },
  {
    id: "offForm",
    label: "OFF FORM",
    aliases: ["Off Form", "Off Formation", "Offense Formation"],
    hudlExportLabel: "Offensive Formation",
    hudlAliases: ["Off Formation", "Offense Formation", "Formation"],
  },
  {
    id: "offPlay",
    label: "OFF PLAY",
    aliases: ["Off Play", "Offense Play", "Play"],
    hudlExportLabel: "Offensive Play",
    hudlAliases: ["Offense Play", "Play"],
  },
  {
    id: "defFront",
    label: "DEF FRONT",
    aliases: ["Def Front", "Defensive Front", "Front"],
    hudlExportLabel: "Defensive Front",
    hudlAliases: ["Def Front", "Defensive Front", "Front"],
  },
  { id: "coverage", label: "COVERAGE", aliases: ["Coverage", "Cov"], hudlExportLabel: "Coverage", hudlAliases: ["Cov"] },
];

const plainFields = (labels: string[]): FieldDefinition[] =>
  labels.map((label) => ({ id: label.replace(/\s+/g, "").replace(/^./, (c) => c.toLowerCase()), label }));

const profileFields: Record<string, FieldDefinition[]> = {
  football: footballFields,
  soccer: plainFields(["Period", "Time", "Team", "Phase", "Event", "Result", "Player", "Zone", "Restart", "Notes"]),
  basketball: plainFields([
    "Period",
    "Time",
    "Team",
    "Possession",
    "Action",
    "Result",
    "Player",
    "Defense",
    "Shot Type",
    "Court Area",
    "Notes",
  ]),
  volleyball: plainFields(["Set", "Rotation", "Phase", "Skill", "Result", "Player", "Zone", "Serve Receive", "Attack Type", "Notes"]),
  generic: plainFields(["Category", "Event", "Result", "Player", "Notes"]),
};

/** The profile's first field one of whose names has the column's key. */
export function matchProfileField(
  sportProfileId: string,
  columnName: string,
  includeHudlNames: boolean,
): FieldDefinition | undefined {
  const key = headerNameKey(columnName);
  if (!key) return undefined;
  const fields = profileFields[isSportProfileId(sportProfileId) ? sportProfileId : "football"];
  return fields.find((field) => {
    const names = [field.label, ...(field.aliases ?? []), ...(field.legacyColumnNames ?? [])];
    if (includeHudlNames) {
      if (field.hudlExportLabel) names.push(field.hudlExportLabel);
      names.push(...(field.hudlAliases ?? []));
    }
    return names.some((name) => headerNameKey(name) === key);
  });
}

export function fieldCsvLabel(field: FieldDefinition, flavour: "hudl" | "tessa"): string {
  return flavour === "hudl" ? (field.hudlExportLabel ?? field.label) : field.label;
}

/** One CSV line: cells holding a quote, comma, CR or LF are quoted with inner quotes doubled. */
export function csvLine(cells: ReadonlyArray<string | number | null | undefined>): string {
  return cells
    .map((cell) => {
      const text = cell === null || cell === undefined ? "" : String(cell);
      return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
    })
    .join(",");
}

// ---- data stores -----------------------------------------------------------------

/** Path comparison key: trimmed, trailing separators removed, "\" to "/", lower case. */
export function normalizeGamePath(path: string): string {
  return path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
}

const textMembers = [
  "displayName",
  "seasonLabel",
  "gameDate",
  "opponent",
  "eventName",
  "ourTeam",
  "organizationName",
  "localTeamId",
  "localOrganizationId",
  "localSeasonId",
  "level",
  "location",
  "originalSourcePath",
  "activeSourcePath",
  "scheduleEventId",
  "programTeamId",
  "seasonId",
  "opponentId",
  "notes",
  "createdAt",
  "updatedAt",
];
const categoryValues: Record<string, string> = {
  game: "game",
  scrimmage: "scrimmage",
  practice: "practice",
  clinicTeaching: "clinicTeaching",
  presentation: "presentation",
  cutupScout: "cutupScout",
  otherVideo: "otherVideo",
  unknown: "unknown",
  clinic: "clinicTeaching",
  cutup: "cutupScout",
  other: "otherVideo",
};
const scopeValues = ["event", "season", "nonYear", "needsMetadata"];
const sectionValues: Record<string, string> = {
  gameZizi: "gameZizi",
  scoutZizi: "scoutZizi",
  seasonCutup: "seasonCutup",
  seasonScout: "seasonScout",
  seasonTeachTape: "seasonTeachTape",
  practiceZizi: "practiceZizi",
  clinicZizi: "clinicZizi",
  teachingZizi: "teachingZizi",
  presentation: "presentation",
  otherVideo: "otherVideo",
  needsMetadata: "needsMetadata",
  other: "otherVideo",
  clinic: "clinicZizi",
  clinicTeaching: "clinicZizi",
  cutup: "seasonScout",
  cutupScout: "seasonScout",
  unknown: "needsMetadata",
};
const enumMembers: Record<string, (value: string) => string | undefined> = {
  sportProfileId: (value) => (isSportProfileId(value) ? value : undefined),
  homeAwayNeutral: (value) => (["home", "away", "neutral", "unknown"].includes(value) ? value : undefined),
  ziziCategory: (value) => (Object.hasOwn(categoryValues, value) ? categoryValues[value] : undefined),
  ziziScope: (value) => (scopeValues.includes(value) ? value : undefined),
  ziziSection: (value) => (Object.hasOwn(sectionValues, value) ? sectionValues[value] : undefined),
  sourceMode: (value) => (["linked", "copied"].includes(value) ? value : undefined),
  sourceDeviceType: (value) => (["internal", "external", "removable", "unknown"].includes(value) ? value : undefined),
  sourceOrigin: (value) =>
    ["archiveAdd", "manualAdd", "schedule", "pellaro", "unknown"].includes(value) ? value : undefined,
};

/** A game's details holding only known members with valid values; undefined when none is left. */
export function normalizeGameMetadata(value: unknown): GameMetadata | undefined {
  if (!value || typeof value !== "object" || Array.isArray(value)) return undefined;
  const source = value as Record<string, unknown>;
  const result: GameMetadata = {};
  for (const [key, raw] of Object.entries(source)) {
    if (typeof raw !== "string") continue;
    const trimmed = raw.trim();
    if (!trimmed) continue;
    if (textMembers.includes(key)) result[key] = trimmed;
    else if (key === "parentEventTitle") result[key] = trimmed.replace(/\s+/g, " ");
    else if (key === "parentEventKey") result[key] = trimmed.replace(/\s+/g, " ").toLowerCase();
    else if (Object.hasOwn(enumMembers, key)) {
      const normalized = enumMembers[key](trimmed);
      if (normalized !== undefined) result[key] = normalized;
    }
  }
  return Object.keys(result).length > 0 ? result : undefined;
}

const naturalOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function timeText(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

function mergedValues(imported: Record<string, string>, userData: ClipUserData | null | undefined): Record<string, string> {
  if (!userData) return { ...imported };
  const values: Record<string, string> = { ...imported, ...(userData.fields ?? {}) };
  if (userData.favorite) values["USER FAVORITE"] = "Yes";
  if (userData.notes) values["USER NOTES"] = userData.notes;
  if (userData.tags && userData.tags.length > 0) values["USER TAGS"] = userData.tags.join(", ");
  return values;
}

/** The review rows with the user's data laid over them and the virtual clips appended. */
export function mergeOverlayIntoRows(rows: ReviewRow[], overlay: GameOverlay | null | undefined): ReviewRow[] {
  if (!overlay) return rows;
  const hidden = new Set(overlay.settings?.hiddenClipIds ?? []);
  const clips = overlay.clips ?? {};
  const merged = rows
    .filter((row) => !(row.rowKind === "physical" && hidden.has(row.id)))
    .map((row) => {
      const byNumber = row.clipNumber === null ? undefined : clips[`clip-${Math.trunc(row.clipNumber)}`];
      const userData = row.id ? (clips[row.id] ?? byNumber ?? null) : null;
      return { ...row, importedValues: { ...row.values }, userData, values: mergedValues(row.values, userData) };
    });
  const virtualClips = Object.values(overlay.virtualClips ?? {}).sort(
    (a, b) =>
      naturalOrder.compare(a.sourceFileName, b.sourceFileName) ||
      a.startSeconds - b.startSeconds ||
      naturalOrder.compare(a.name, b.name),
  );
  for (const clip of virtualClips) {
    const importedValues = {
      "CLIP NAME": clip.name,
      "SOURCE VIDEO": clip.sourceFileName,
      "TIME RANGE": `${timeText(clip.startSeconds)} - ${timeText(clip.endSeconds)}`,
    };
    const userData = clips[clip.id] ?? null;
    merged.push({
      id: clip.id,
      rowKind: "virtual",
      clipNumber: null,
      playNumber: null,
      clipName: clip.name,
      clipPath: clip.sourceFilePath,
      clips: [{ name: clip.name, path: clip.sourceFilePath, clipNumber: clip.displayClipNumber, angle: "Virtual" }],
      hasMetadata: true,
      metadataRowIndex: null,
      status: "matched",
      importedValues,
      userData,
      values: mergedValues(importedValues, userData),
      sourceStartSeconds: clip.startSeconds,
      sourceEndSeconds: clip.endSeconds,
      sourceFilePath: clip.sourceFilePath,
      sourceFileName: clip.sourceFileName,
    });
  }
  return merged;
}
