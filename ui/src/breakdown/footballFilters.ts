// Football quick filters and play classification, canonical column order and default columns.
// Columns are found by their column key and cells are tested for words, because breakdowns spell
// both in many ways.
import { columnNameKey, fieldColumnNames, profileFieldForColumn, sportProfileFor } from "./sportProfiles";

export type QuickFilterKey = "odk" | "down" | "playType" | "result" | "gainLoss";

export type QuickFilterState = Record<QuickFilterKey, string[]>;

export interface QuickFilterOption {
  value: string;
  label: string;
}

export interface QuickFilterGroup {
  key: QuickFilterKey;
  options: readonly QuickFilterOption[];
}

/** The groups in order, with their options in menu order. */
export const quickFilterGroups: readonly QuickFilterGroup[] = [
  {
    key: "odk",
    options: [
      { value: "offense", label: "Offense" },
      { value: "defense", label: "Defense" },
      { value: "kicking", label: "Kicking/ST" },
    ],
  },
  {
    key: "down",
    options: [
      { value: "1", label: "1st" },
      { value: "2", label: "2nd" },
      { value: "3", label: "3rd" },
      { value: "4", label: "4th" },
    ],
  },
  {
    key: "playType",
    options: [
      { value: "run", label: "Run" },
      { value: "pass", label: "Pass" },
      { value: "kick", label: "Kick" },
      { value: "punt", label: "Punt" },
      { value: "penalty-other", label: "Penalty/Other" },
    ],
  },
  {
    key: "result",
    options: [
      { value: "positive", label: "Positive" },
      { value: "negative-no-gain", label: "Neg/No Gain" },
      { value: "turnover", label: "Turnover" },
      { value: "score", label: "Score" },
    ],
  },
  {
    key: "gainLoss",
    options: [
      { value: "positive", label: "Positive gain" },
      { value: "negative-no-gain", label: "Negative / no gain" },
      { value: "explosive", label: "Explosive" },
    ],
  },
];

const quickFilterKeys: readonly QuickFilterKey[] = quickFilterGroups.map((group) => group.key);

export function createEmptyQuickFilters(): QuickFilterState {
  return { odk: [], down: [], playType: [], result: [], gainLoss: [] };
}

/** Removes the value from the group's list when present, else appends it. */
export function toggleQuickFilter(state: QuickFilterState, key: QuickFilterKey, value: string): QuickFilterState {
  const list = state[key];
  const next = list.includes(value) ? list.filter((entry) => entry !== value) : [...list, value];
  return { ...state, [key]: next };
}

export function hasActiveQuickFilters(state: QuickFilterState): boolean {
  return quickFilterKeys.some((key) => state[key].length > 0);
}

export function shownClipsText(shown: number, total: number): string {
  return `${shown} of ${total} clips shown`;
}

// ---- Reading and testing cell text ----

/** Trimmed, lower-cased, each run of white space turned into one space. */
export function normalizeFilterText(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, " ");
}

/** Whether the word stands alone in the normalised text, between characters other than a-z and 0-9 or its ends. */
export function hasWord(normalized: string, word: string): boolean {
  return normalized.split(/[^a-z0-9]+/).includes(word);
}

function keySet(names: readonly string[]): ReadonlySet<string> {
  return new Set(names.map(columnNameKey).filter((key) => key !== ""));
}

function valueForKeys(values: Readonly<Record<string, string>>, keys: ReadonlySet<string>): string {
  for (const name of Object.keys(values)) {
    if (!keys.has(columnNameKey(name))) continue;
    const value = String(values[name] ?? "").trim();
    return value === "-" ? "" : value;
  }
  return "";
}

/**
 * The row's value for a list of column names: the first of the row's values, in the row's order,
 * whose name has the key of one of the names; trimmed; "-" and a missing entry give the empty text.
 */
export function rowValueFor(values: Readonly<Record<string, string>>, names: readonly string[]): string {
  return valueForKeys(values, keySet(names));
}

const odkKeys = keySet(["ODK", "O/D/K", "O D K"]);
const downKeys = keySet(["DN", "D/N", "Down"]);
const playTypeKeys = keySet(["Play Type", "PLAY TYPE", "PlayType", "Type"]);
const playTypeOnlyKeys = keySet(["PLAY TYPE", "Play Type", "PlayType"]);
const offPlayKeys = keySet(["OFF PLAY", "Off Play", "Offense Play", "Play"]);
const resultKeys = keySet(["Result", "Play Result"]);
const gainKeys = keySet(["GN/LS", "GN LS", "Gain/Loss", "Gain Loss", "Gain", "Yards"]);

function joinedText(values: Readonly<Record<string, string>>, groups: readonly ReadonlySet<string>[]): string {
  return normalizeFilterText(groups.map((keys) => valueForKeys(values, keys)).join(" "));
}

export type PlayType = "run" | "pass" | "kick" | "punt" | "penalty-other";

/** The row's down, 1 to 4, or null: the first of the characters 1-4 in its down value. */
export function downOfRow(values: Readonly<Record<string, string>>): number | null {
  const found = /[1-4]/.exec(valueForKeys(values, downKeys));
  return found ? Number(found[0]) : null;
}

/** The row's play type from its play type, offensive play and result texts; null when all are empty. */
export function playTypeOfRow(values: Readonly<Record<string, string>>): PlayType | null {
  const text = joinedText(values, [playTypeKeys, offPlayKeys, resultKeys]);
  if (text === "") return null;
  const any = (...words: string[]) => words.some((word) => hasWord(text, word));
  if (any("punt")) return "punt";
  if (any("penalty", "flag")) return "penalty-other";
  if (any("pass", "screen", "sack")) return "pass";
  if (any("run", "rush", "draw", "sweep")) return "run";
  if (any("kick", "kickoff", "fg", "pat", "ko") || text.includes("field goal") || text.includes("extra point")) {
    return "kick";
  }
  return "penalty-other";
}

/** The row's gain in whole yards, or null when its gain value holds no number. */
export function gainOfRow(values: Readonly<Record<string, string>>): number | null {
  const text = valueForKeys(values, gainKeys).replace(/[\u2212\u2013\u2014]/g, "-");
  const found = /[-+]?[0-9]+/.exec(text);
  return found ? Number.parseInt(found[0], 10) : null;
}

function resultText(values: Readonly<Record<string, string>>): string {
  return joinedText(values, [resultKeys, playTypeOnlyKeys, offPlayKeys]);
}

/** Whether a result text (normalised) passes a result option. */
export function resultTextPasses(text: string, option: string): boolean {
  if (text === "") return false;
  const any = (...words: string[]) => words.some((word) => hasWord(text, word));
  switch (option) {
    case "positive":
      return any("gain", "complete", "return");
    case "negative-no-gain":
      return text.includes("no gain") || any("loss", "sack", "incomplete");
    case "turnover":
      return any("turnover", "interception", "int", "fumble", "picked");
    case "score":
      return any("touchdown", "td", "score", "safety") || text.includes("fg good") || text.includes("field goal good");
    default:
      return false;
  }
}

function odkPasses(values: Readonly<Record<string, string>>, option: string): boolean {
  const text = normalizeFilterText(valueForKeys(values, odkKeys));
  if (text === "") return false;
  switch (option) {
    case "offense":
      return text === "o" || text.includes("off");
    case "defense":
      return text === "d" || text.includes("def");
    case "kicking":
      return text === "k" || text === "st" || text.includes("kick") || text.includes("special");
    default:
      return false;
  }
}

function gainPasses(values: Readonly<Record<string, string>>, option: string): boolean {
  const gain = gainOfRow(values);
  if (gain === null) return false;
  switch (option) {
    case "positive":
      return gain > 0;
    case "negative-no-gain":
      return gain <= 0;
    case "explosive":
      return gain >= 10;
    default:
      return false;
  }
}

/** Whether a row's values pass one option of one group. */
export function rowPassesQuickFilter(
  values: Readonly<Record<string, string>>,
  key: QuickFilterKey,
  option: string,
): boolean {
  switch (key) {
    case "odk":
      return odkPasses(values, option);
    case "down": {
      const down = downOfRow(values);
      return down !== null && String(down) === option;
    }
    case "playType":
      return playTypeOfRow(values) === option;
    case "result":
      return resultTextPasses(resultText(values), option);
    case "gainLoss":
      return gainPasses(values, option);
    default: {
      const unknownKey: never = key;
      return unknownKey;
    }
  }
}

/** The rows that pass every group with a selection (any selected option of a group), in order. */
export function applyQuickFilters<T extends { values: Readonly<Record<string, string>> }>(
  rows: readonly T[],
  state: QuickFilterState,
): T[] {
  const active = quickFilterKeys.filter((key) => state[key].length > 0);
  if (active.length === 0) return rows.slice();
  return rows.filter((row) =>
    active.every((key) => state[key].some((option) => rowPassesQuickFilter(row.values, key, option))),
  );
}

// ---- Columns ----

const footballFilterByKey: Readonly<Record<string, QuickFilterKey>> = {
  odk: "odk",
  dn: "down",
  down: "down",
  playtype: "playType",
  type: "playType",
  result: "result",
  playresult: "result",
  gnls: "gainLoss",
  gainloss: "gainLoss",
  gain: "gainLoss",
  yards: "gainLoss",
};

/** The quick filter group a column header offers, or null. */
export function quickFilterForColumn(columnName: string, sportId: unknown): QuickFilterKey | null {
  const profile = sportProfileFor(sportId);
  if (profile.id === "football") {
    const key = columnNameKey(columnName);
    return Object.hasOwn(footballFilterByKey, key) ? (footballFilterByKey[key] as QuickFilterKey) : null;
  }
  return profileFieldForColumn(profile.id, columnName)?.id === "result" ? "result" : null;
}

const footballCanonicalKeys: readonly (readonly string[])[] = [
  ["odk"],
  ["dn", "down"],
  ["dist", "distance"],
  ["playtype", "type"],
  ["result", "playresult"],
  ["gnls", "gainloss", "gain", "yards"],
  ["yardln", "yardline"],
  ["hash", "hashmark"],
  ["offform", "offformation", "offenseformation"],
  ["offplay", "offenseplay"],
  ["deffront", "defensivefront", "front"],
  ["coverage", "cov"],
];

const footballIndexByKey = new Map<string, number>(
  footballCanonicalKeys.flatMap((keys, index) => keys.map((key) => [key, index] as const)),
);

/** The column's place in the sport's canonical order, or null. */
export function canonicalColumnIndex(columnName: string, sportId: unknown = "football"): number | null {
  const profile = sportProfileFor(sportId);
  if (profile.id === "football") return footballIndexByKey.get(columnNameKey(columnName)) ?? null;
  const field = profileFieldForColumn(profile.id, columnName);
  return field ? profile.fields.indexOf(field) : null;
}

/** Columns with a canonical index first, by index (stable), then the others in their order. */
export function sortColumnsCanonically(columnNames: readonly string[], sportId: unknown = "football"): string[] {
  return columnNames
    .map((name, position) => ({ name, position, index: canonicalColumnIndex(name, sportId) }))
    .sort((left, right) => {
      if (left.index !== null && right.index !== null) return left.index - right.index || left.position - right.position;
      if (left.index !== null) return -1;
      if (right.index !== null) return 1;
      return left.position - right.position;
    })
    .map((entry) => entry.name);
}

const footballDefaultKeys = new Set([
  "odk",
  "dn",
  "dist",
  "playtype",
  "result",
  "gnls",
  "yardln",
  "hash",
  "offform",
  "offplay",
  "down",
  "distance",
  "playresult",
  "gainloss",
  "yardline",
  "hashmark",
  "offformation",
  "offenseformation",
  "offenseplay",
]);

/** Whether the column is one of the sport's default columns. */
export function isDefaultColumn(columnName: string, sportId: unknown = "football"): boolean {
  const profile = sportProfileFor(sportId);
  const key = columnNameKey(columnName);
  if (profile.id === "football") return footballDefaultKeys.has(key);
  if (key === "") return false;
  return profile.defaultVisibleFieldIds.some((fieldId) => {
    const field = profile.fields.find((candidate) => candidate.id === fieldId);
    return field ? fieldColumnNames(field).some((name) => columnNameKey(name) === key) : false;
  });
}
