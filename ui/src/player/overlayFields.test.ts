import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import { summaryFieldsOfProfile } from "../breakdown/sportProfiles";
import { playerOverlayFields } from "./overlayFields";

const fieldsAsText = (fields: { label: string; value: string }[]) => fields.map((field) => `${field.label}=${field.value}`);

describe("the details bar's fields", () => {
  it("shows football's six fields from any of their column spellings", () => {
    const row = reviewRow("clip-4", {
      playNumber: 12,
      values: { "o/d/k": "O", Down: "3", distance: " 7 ", PlayType: "Pass", "Play Result": "Complete", "Gain Loss": "9" },
    });
    expect(fieldsAsText(playerOverlayFields(row, "football"))).toEqual([
      "PLAY #=12",
      "ODK=O",
      "DN & DIST=3 / 7",
      "PLAY TYPE=Pass",
      "RESULT=Complete",
      "GN/LS=9",
    ]);
  });

  it.each([
    [{ DN: "3" }, "3 / -"],
    [{ DIST: "10" }, "- / 10"],
    [{ DN: " ", DIST: "" }, "-"],
    [{}, "-"],
  ])("joins down and distance %j as %s", (values, text) => {
    const field = playerOverlayFields(reviewRow("clip-1", { values }), "football").find((entry) => entry.label === "DN & DIST");
    expect(field?.value).toBe(text);
  });

  it("reads every value as - without a row, and an unknown sport as football", () => {
    expect(playerOverlayFields(null, "football").every((field) => field.value === "-")).toBe(true);
    expect(playerOverlayFields(null, "curling").map((field) => field.label)[0]).toBe("PLAY #");
  });

  it("shows at most six of another sport's summary fields, in the profile's order", () => {
    const expected = summaryFieldsOfProfile("basketball").slice(0, 6);
    const row = reviewRow("clip-2", { values: { [expected[0]!.label]: "Made" } });
    const fields = playerOverlayFields(row, "basketball");
    expect(fields.length).toBeLessThanOrEqual(6);
    expect(fields.map((field) => field.label)).toEqual(expected.map((field) => field.label));
    expect(fields[0]?.value).toBe("Made");
    expect(fields.slice(1).every((field) => field.value === "-")).toBe(true);
  });
});
