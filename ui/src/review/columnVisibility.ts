// Which breakdown columns the review table shows, chosen per sport and kept in this computer's
// local storage. Default columns of a sport show unless hidden; other columns show once chosen.
import { isDefaultColumn } from "../breakdown/footballFilters";
import { columnNameKey } from "../breakdown/sportProfiles";
import { isRecord, ownValue } from "../records/json";
import { isSportProfileId, sportProfileIds, type SportProfileId } from "../records/sportProfileId";
import { readStorageText, removeStorageItem, writeStorageText } from "../primitives/storage";

export const columnVisibilityStorageKey = "morvane.columnVisibility";

/** Two lists of column keys. */
export interface SportColumnVisibility {
  /** Default columns the user hid. */
  hiddenDefaultColumnNames: string[];
  /** Other columns the user showed. */
  visibleOptionalColumnNames: string[];
}

/** The top-level lists are football's, kept for values stored before there were profiles. */
export interface ColumnVisibilityPrefs extends SportColumnVisibility {
  profiles: Partial<Record<SportProfileId, SportColumnVisibility>>;
}

export function emptyColumnVisibility(): ColumnVisibilityPrefs {
  return { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: [], profiles: {} };
}

function keyList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const keys: string[] = [];
  for (const entry of value) {
    if (typeof entry !== "string") continue;
    const key = columnNameKey(entry);
    if (key !== "" && !keys.includes(key)) keys.push(key);
  }
  return keys;
}

function sportLists(value: unknown): SportColumnVisibility {
  return {
    hiddenDefaultColumnNames: keyList(ownValue(value, "hiddenDefaultColumnNames")),
    visibleOptionalColumnNames: keyList(ownValue(value, "visibleOptionalColumnNames")),
  };
}

/** A stored value by the tolerant rules; anything unreadable gives the empty value. */
export function normalizeColumnVisibility(value: unknown): ColumnVisibilityPrefs {
  if (!isRecord(value)) return emptyColumnVisibility();
  const storedProfiles = ownValue(value, "profiles");
  const profiles: ColumnVisibilityPrefs["profiles"] = {};
  if (isRecord(storedProfiles)) {
    for (const [sport, lists] of Object.entries(storedProfiles)) {
      if (isSportProfileId(sport) && isRecord(lists)) profiles[sport] = sportLists(lists);
    }
  }
  return { ...sportLists(value), profiles };
}

export function loadColumnVisibility(storage?: Storage | null): ColumnVisibilityPrefs {
  const text = readStorageText(columnVisibilityStorageKey, storage);
  if (text === null) return emptyColumnVisibility();
  try {
    return normalizeColumnVisibility(JSON.parse(text));
  } catch {
    return emptyColumnVisibility();
  }
}

/** Stores the value as JSON text; a refused write is ignored. */
export function saveColumnVisibility(prefs: ColumnVisibilityPrefs, storage?: Storage | null): void {
  const profiles: ColumnVisibilityPrefs["profiles"] = {};
  for (const sport of sportProfileIds) {
    const lists = prefs.profiles[sport];
    if (lists) profiles[sport] = lists;
  }
  writeStorageText(
    columnVisibilityStorageKey,
    JSON.stringify({
      hiddenDefaultColumnNames: prefs.hiddenDefaultColumnNames,
      visibleOptionalColumnNames: prefs.visibleOptionalColumnNames,
      profiles,
    }),
    storage,
  );
}

/** Forgets the choices of every sport. */
export function resetColumnVisibility(storage?: Storage | null): ColumnVisibilityPrefs {
  removeStorageItem(columnVisibilityStorageKey, storage);
  return emptyColumnVisibility();
}

/** The sport's lists; without an entry, football's top-level lists, or none for another sport. */
export function columnVisibilityForSport(prefs: ColumnVisibilityPrefs, sport: SportProfileId): SportColumnVisibility {
  const lists = prefs.profiles[sport];
  if (lists) return lists;
  if (sport === "football") {
    return { hiddenDefaultColumnNames: prefs.hiddenDefaultColumnNames, visibleOptionalColumnNames: prefs.visibleOptionalColumnNames };
  }
  return { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: [] };
}

export function isColumnVisible(column: string, prefs: ColumnVisibilityPrefs, sport: SportProfileId): boolean {
  const lists = columnVisibilityForSport(prefs, sport);
  const key = columnNameKey(column);
  return isDefaultColumn(column, sport) ? !lists.hiddenDefaultColumnNames.includes(key) : lists.visibleOptionalColumnNames.includes(key);
}

/**
 * The shown columns, in order. The header is never left empty: when every column is hidden the
 * sport's default columns among them show, and without any of those, all of them.
 */
export function visibleColumns(columns: readonly string[], prefs: ColumnVisibilityPrefs, sport: SportProfileId): string[] {
  const shown = columns.filter((column) => isColumnVisible(column, prefs, sport));
  if (shown.length > 0) return shown;
  const defaults = columns.filter((column) => isDefaultColumn(column, sport));
  return defaults.length > 0 ? defaults : columns.slice();
}

const withoutKey = (keys: readonly string[], key: string): string[] => keys.filter((entry) => entry !== key);
const withKey = (keys: readonly string[], key: string): string[] => (keys.includes(key) ? keys.slice() : [...keys, key]);

/** The preferences with one column shown or hidden for the sport; other sports keep theirs. */
export function setColumnVisible(prefs: ColumnVisibilityPrefs, column: string, visible: boolean, sport: SportProfileId): ColumnVisibilityPrefs {
  const key = columnNameKey(column);
  if (key === "") return prefs;
  const { hiddenDefaultColumnNames: hidden, visibleOptionalColumnNames: shown } = columnVisibilityForSport(prefs, sport);
  const lists: SportColumnVisibility = isDefaultColumn(column, sport)
    ? { hiddenDefaultColumnNames: visible ? withoutKey(hidden, key) : withKey(hidden, key), visibleOptionalColumnNames: withoutKey(shown, key) }
    : visible
      ? { hiddenDefaultColumnNames: withoutKey(hidden, key), visibleOptionalColumnNames: withKey(shown, key) }
      : { hiddenDefaultColumnNames: hidden.slice(), visibleOptionalColumnNames: withoutKey(shown, key) };
  const profiles = { ...prefs.profiles, [sport]: lists };
  return sport === "football" ? { ...lists, profiles } : { ...prefs, profiles };
}
