import { appVersion, columnNameKey, defaultVisibleFieldLabels, editableFieldLabelsOfProfile, fieldColumnNames, fieldColumnNameVariants, fieldCsvLabel, headerNameKey, matchProfileField, profileFieldById, profileFieldForColumn, sportProfileFor, sportProfiles, summaryFieldsOfProfile } from "./sportProfiles";
import { isSportProfileId, sportProfileIds } from "../records/sportProfileId";

describe("sport profiles", () => {
  it("lists the five sports in table order with their labels", () => {
    expect(sportProfiles.map((profile) => [profile.id, profile.label])).toEqual([
      ["football", "Football"],
      ["soccer", "Soccer"],
      ["basketball", "Basketball"],
      ["volleyball", "Volleyball"],
      ["generic", "Generic"],
    ]);
    expect(sportProfileIds).toEqual(["football", "soccer", "basketball", "volleyball", "generic"]);
    expect(appVersion).toBe("1.0.1-beta.7");
  });

  it.each([[""], ["Football"], ["hockey"], [undefined], [null], [7]])(
    "resolves %j to football and does not take it for a sport id",
    (value) => {
      expect(sportProfileFor(value).id).toBe("football");
      expect(isSportProfileId(value)).toBe(false);
    },
  );

  it("knows each id exactly as written", () => {
    for (const id of sportProfileIds) {
      expect(isSportProfileId(id)).toBe(true);
      expect(sportProfileFor(id).id).toBe(id);
    }
    expect(isSportProfileId(" soccer")).toBe(false);
  });

  it("gives field lists by sport", () => {
    expect(editableFieldLabelsOfProfile("football")).toEqual([
      "ODK", "DN", "DIST", "YARD LN", "HASH", "PLAY TYPE", "RESULT", "GN/LS", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE",
    ]);
    expect(defaultVisibleFieldLabels("football")).toEqual([
      "ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS", "YARD LN", "HASH", "OFF FORM", "OFF PLAY",
    ]);
    expect(summaryFieldsOfProfile("generic").map((field) => field.label)).toEqual([
      "Category", "Event", "Result", "Player",
    ]);
    expect(summaryFieldsOfProfile("unknown").map((field) => field.id)).toEqual([
      "odk", "down", "distance", "playType", "result", "gainLoss", "offForm", "offPlay", "defFront", "coverage",
    ]);
    expect(editableFieldLabelsOfProfile("volleyball")).toEqual([
      "Set", "Rotation", "Phase", "Skill", "Result", "Player", "Zone", "Serve Receive", "Attack Type", "Notes",
    ]);
    expect(profileFieldById("basketball", "shotType")?.options).toEqual(["Layup", "Jumper", "Three", "Free Throw", "Putback"]);
    expect(profileFieldById("nope", "down")?.label).toBe("DN");
    expect(profileFieldById("soccer", "down")).toBeNull();
  });

  it("lists a field's column names once each, Hudl names only when asked", () => {
    const yardLine = profileFieldById("football", "yardLine")!;
    expect(fieldColumnNames(yardLine)).toEqual(["YARD LN", "Yard Line", "Yardline"]);
    expect(fieldColumnNameVariants(yardLine, true)).toEqual(["YARD LN", "Yard Line", "Yardline", "Yard Ln"]);
    const result = profileFieldById("football", "result")!;
    expect(fieldColumnNameVariants(result, true)).toEqual(["RESULT", "Play Result", "Result", "Outcome"]);
  });
});

describe("column key", () => {
  it.each([
    ["PLAY #", "play#"],
    ["Gain/Loss", "gainloss"],
    ["O D K", "odk"],
    ["Clip #", "clip#"],
    ["Clip Number", "clipnumber"],
    ["Café", "caf"],
    ["#", "#"],
    [" - - ", ""],
    ["Ünits 2", "nits2"],
  ])("%j has the key %j", (name, key) => {
    expect(columnNameKey(name)).toBe(key);
    expect(headerNameKey(name)).toBe(key);
  });
});

describe("matching a column to a profile field", () => {
  it.each([
    ["football", "Down", false, "down"],
    ["football", "D/N", false, "down"],
    ["football", "dn", false, "down"],
    ["football", "Type", false, "playType"],
    ["football", "Play", false, "offPlay"],
    ["football", "Front", false, "defFront"],
    ["football", "Gain", false, "gainLoss"],
    ["football", "Yards", false, "gainLoss"],
    ["football", "Yard Ln", false, "yardLine"],
    ["football", "Outcome", false, null],
    ["football", "Outcome", true, "result"],
    ["football", "Formation", false, null],
    ["football", "Formation", true, "offForm"],
    ["football", "#", true, null],
    ["football", " - ", true, null],
    ["soccer", "Play Type", false, null],
    ["soccer", "Play Type", true, null],
    ["soccer", "result", false, "result"],
    ["unknown sport", "Hash Mark", false, "hash"],
  ] as const)("%s column %j (Hudl names %s) gives %s", (sport, column, hudl, fieldId) => {
    expect(matchProfileField(sport, column, hudl)?.id ?? null).toBe(fieldId);
    if (!hudl) expect(profileFieldForColumn(sport, column)?.id ?? null).toBe(fieldId);
  });

  it("labels fields per CSV flavour", () => {
    const down = profileFieldById("football", "down")!;
    expect(fieldCsvLabel(down, "tessa")).toBe("DN");
    expect(fieldCsvLabel(down, "hudl-football")).toBe("Down");
    expect(fieldCsvLabel(down, "hudl")).toBe("Down");
    expect(fieldCsvLabel(profileFieldById("soccer", "result")!, "hudl")).toBe("Result");
  });
});
