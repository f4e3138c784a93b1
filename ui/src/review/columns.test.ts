import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { breakdownExportColumns } from "../breakdown/csvExport";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import type { SportProfileId } from "../records/sportProfileId";
import { footballEditingFieldNames, reviewColumnList } from "./columnList";
import {
  columnVisibilityForSport,
  columnVisibilityStorageKey,
  emptyColumnVisibility,
  isColumnVisible,
  loadColumnVisibility,
  resetColumnVisibility,
  saveColumnVisibility,
  setColumnVisible,
  visibleColumns,
  type ColumnVisibilityPrefs,
} from "./columnVisibility";

beforeEach(() => localStorage.clear());
afterEach(() => localStorage.clear());

const prefs = (change: Partial<ColumnVisibilityPrefs> = {}): ColumnVisibilityPrefs => ({ ...emptyColumnVisibility(), ...change });

describe("loadColumnVisibility", () => {
  it.each<[string, string | null, ColumnVisibilityPrefs]>([
    ["nothing stored", null, prefs()],
    ["not JSON", "{hidden", prefs()],
    ["a list", "[]", prefs()],
    ["JSON null", "null", prefs()],
    [
      "the older form without profiles",
      '{"hiddenDefaultColumnNames":["ODK"]}',
      prefs({ hiddenDefaultColumnNames: ["odk"] }),
    ],
    [
      "lists made keys, without repeats, blanks or non-texts",
      '{"hiddenDefaultColumnNames":["Play Type","PLAYTYPE"," ",7,null,"GN/LS"],"visibleOptionalColumnNames":"DEF FRONT"}',
      prefs({ hiddenDefaultColumnNames: ["playtype", "gnls"] }),
    ],
    [
      "profiles of known sports whose value is an object",
      '{"profiles":{"soccer":{"visibleOptionalColumnNames":["Zone"]},"Soccer":{"hiddenDefaultColumnNames":["x"]},"hockey":{},"generic":[],"basketball":"x","__proto__":{"hiddenDefaultColumnNames":["a"]},"volleyball":{}}}',
      prefs({
        profiles: {
          soccer: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["zone"] },
          volleyball: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: [] },
        },
      }),
    ],
  ])("reads %s", (_label, stored, expected) => {
    if (stored !== null) localStorage.setItem(columnVisibilityStorageKey, stored);
    const loaded = loadColumnVisibility();
    expect(loaded).toEqual(expected);
    expect(Object.getPrototypeOf(loaded.profiles)).toBe(Object.prototype);
  });

  it("stores JSON text that reads back, and reset removes the key", () => {
    const value = setColumnVisible(setColumnVisible(prefs(), "Zone", true, "soccer"), "ODK", false, "football");
    saveColumnVisibility(value);
    expect(JSON.parse(localStorage.getItem(columnVisibilityStorageKey) ?? "")).toEqual({
      hiddenDefaultColumnNames: ["odk"],
      visibleOptionalColumnNames: [],
      profiles: {
        soccer: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["zone"] },
        football: { hiddenDefaultColumnNames: ["odk"], visibleOptionalColumnNames: [] },
      },
    });
    expect(loadColumnVisibility()).toEqual(value);
    expect(resetColumnVisibility()).toEqual(prefs());
    expect(localStorage.getItem(columnVisibilityStorageKey)).toBeNull();
  });

  it("tolerates storage that refuses every access", () => {
    const refusing = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
      removeItem: () => {
        throw new Error("SecurityError");
      },
    } as unknown as Storage;
    expect(loadColumnVisibility(refusing)).toEqual(prefs());
    expect(() => saveColumnVisibility(prefs(), refusing)).not.toThrow();
    expect(resetColumnVisibility(refusing)).toEqual(prefs());
    expect(loadColumnVisibility(null)).toEqual(prefs());
  });
});

describe("shown columns", () => {
  const football = ["ODK", "DN", "PLAY TYPE", "DEF FRONT", "Notes"];
  const soccer = ["Period", "Event", "Zone", "Notes"];

  it.each<[string, ColumnVisibilityPrefs, SportProfileId, string[], string[]]>([
    ["football's defaults", prefs(), "football", football, ["ODK", "DN", "PLAY TYPE"]],
    ["an older stored hidden ODK for football", prefs({ hiddenDefaultColumnNames: ["odk"] }), "football", football, ["DN", "PLAY TYPE"]],
    ["the older lists do not apply to soccer", prefs({ hiddenDefaultColumnNames: ["period"] }), "soccer", soccer, ["Period", "Event"]],
    [
      "a football profile entry wins over the top-level lists",
      prefs({ hiddenDefaultColumnNames: ["odk"], profiles: { football: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["notes"] } } }),
      "football",
      football,
      ["ODK", "DN", "PLAY TYPE", "Notes"],
    ],
    [
      "every column hidden brings the defaults back",
      prefs({ hiddenDefaultColumnNames: ["odk", "dn", "playtype"] }),
      "football",
      football,
      ["ODK", "DN", "PLAY TYPE"],
    ],
    ["no defaults among them shows all", prefs(), "football", ["Notes", "Clip Name"], ["Notes", "Clip Name"]],
    ["a column known by another spelling", prefs({ visibleOptionalColumnNames: ["deffront"] }), "football", ["Def. Front", "odk"], ["Def. Front", "odk"]],
  ])("%s", (_label, value, sport, columns, expected) => {
    expect(visibleColumns(columns, value, sport)).toEqual(expected);
    expect(columns.filter((column) => isColumnVisible(column, value, sport)).length).toBeLessThanOrEqual(expected.length);
  });

  it.each<[string, ColumnVisibilityPrefs, string, boolean, SportProfileId, ColumnVisibilityPrefs]>([
    [
      "hiding a football default rewrites the top-level lists",
      prefs(),
      "PLAY TYPE",
      false,
      "football",
      prefs({
        hiddenDefaultColumnNames: ["playtype"],
        profiles: { football: { hiddenDefaultColumnNames: ["playtype"], visibleOptionalColumnNames: [] } },
      }),
    ],
    [
      "showing a football default again removes it from both lists",
      prefs({ hiddenDefaultColumnNames: ["odk"], visibleOptionalColumnNames: ["odk", "notes"] }),
      "ODK",
      true,
      "football",
      prefs({
        visibleOptionalColumnNames: ["notes"],
        profiles: { football: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["notes"] } },
      }),
    ],
    [
      "showing an optional soccer column leaves football's lists alone",
      prefs({ hiddenDefaultColumnNames: ["odk"] }),
      "Zone",
      true,
      "soccer",
      prefs({
        hiddenDefaultColumnNames: ["odk"],
        profiles: { soccer: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["zone"] } },
      }),
    ],
    [
      "showing an optional column removes it from the hidden list",
      prefs({ profiles: { soccer: { hiddenDefaultColumnNames: ["notes"], visibleOptionalColumnNames: [] } } }),
      "Notes",
      true,
      "soccer",
      prefs({ profiles: { soccer: { hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["notes"] } } }),
    ],
    [
      "hiding an optional column",
      prefs({ profiles: { generic: { hiddenDefaultColumnNames: ["x"], visibleOptionalColumnNames: ["zone", "y"] } } }),
      "ZONE",
      false,
      "generic",
      prefs({ profiles: { generic: { hiddenDefaultColumnNames: ["x"], visibleOptionalColumnNames: ["y"] } } }),
    ],
  ])("%s", (_label, before, column, visible, sport, expected) => {
    const after = setColumnVisible(before, column, visible, sport);
    expect(after).toEqual(expected);
    expect(isColumnVisible(column, after, sport)).toBe(visible);
  });

  it("keeps the other sports' entries and never changes the record it was given", () => {
    const before = prefs({ profiles: { soccer: { hiddenDefaultColumnNames: ["event"], visibleOptionalColumnNames: [] } } });
    const frozen = JSON.stringify(before);
    const after = setColumnVisible(before, "Zone", true, "basketball");
    expect(after.profiles.soccer).toEqual(before.profiles.soccer);
    expect(columnVisibilityForSport(after, "basketball")).toEqual({ hiddenDefaultColumnNames: [], visibleOptionalColumnNames: ["zone"] });
    expect(JSON.stringify(before)).toBe(frozen);
    expect(setColumnVisible(before, " - ", true, "soccer")).toBe(before);
  });
});

describe("the column list", () => {
  const overlay = (change: Partial<GameOverlay>): GameOverlay => ({ ...createGameOverlay("/g"), ...change });
  const game = { columns: ["PLAY #", "Result", "Custom", "odk", "DN"], playNumberColumn: "PLAY #", sourceVideos: [] };

  it("joins breakdown, source video, saved data and editable columns, each key once, in canonical order", () => {
    const withData = overlay({ clips: { "clip-1": { clipNumber: 1, notes: "n", fields: { Custom: "x", "Hustle ": "y" } } } });
    const columns = reviewColumnList({ ...game, sourceVideos: [{ name: "Full.mp4", path: "/g/Full.mp4" }] }, withData, "football");
    expect(columns).toEqual([
      "odk",
      "DN",
      "DIST",
      "PLAY TYPE",
      "Result",
      "GN/LS",
      "YARD LN",
      "HASH",
      "OFF FORM",
      "OFF PLAY",
      "DEF FRONT",
      "COVERAGE",
      "Custom",
      "SOURCE VIDEO",
      "ZIZI TYPE",
      "USER NOTES",
      "Hustle ",
    ]);
  });

  it("follows the sport for the editable fields and the order", () => {
    expect(reviewColumnList({ columns: ["Notes", "Event", "Extra"], playNumberColumn: null, sourceVideos: [] }, null, "soccer")).toEqual([
      "Period",
      "Time",
      "Team",
      "Phase",
      "Event",
      "Result",
      "Player",
      "Zone",
      "Restart",
      "Notes",
      "Extra",
    ]);
  });

  it("gives the CSV export the twelve football names whatever the sport", () => {
    expect(footballEditingFieldNames).toEqual(["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS", "YARD LN", "HASH", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE"]);
    expect(breakdownExportColumns(["PLAY #", "Event", "result"], "PLAY #", false, [])).toEqual([...footballEditingFieldNames.map((name) => (name === "RESULT" ? "result" : name)), "Event"]);
  });
});
