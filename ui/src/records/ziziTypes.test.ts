import { describe, expect, it } from "vitest";
import { filmZiziTypeOptions, ziziTypeOptions } from "./ziziTypes";

const defaultRows = [
  ["event:gameZizi", "Game Zizi"],
  ["event:scoutZizi", "Scout Zizi"],
  ["season:seasonCutup", "Season Cutup"],
  ["season:seasonScout", "Season Scout"],
  ["season:seasonTeachTape", "Teach Tape"],
  ["season:practiceZizi", "Practice Zizi"],
  ["nonYear:clinicZizi", "Clinic Zizi"],
  ["nonYear:teachingZizi", "Teaching Zizi"],
  ["nonYear:presentation", "Presentation"],
  ["nonYear:otherVideo", "Other Video"],
];

describe("film types", () => {
  it("offers defaults the ten placed types and a film's form also Needs Metadata, each value naming its own scope and section", () => {
    expect(ziziTypeOptions.map((option) => [option.value, option.label])).toEqual(defaultRows);
    expect(filmZiziTypeOptions.map((option) => [option.value, option.label])).toEqual([
      ...defaultRows,
      ["needsMetadata:needsMetadata", "Needs Metadata"],
    ]);
    for (const option of filmZiziTypeOptions) expect(option.value).toBe(`${option.ziziScope}:${option.ziziSection}`);
  });
});
