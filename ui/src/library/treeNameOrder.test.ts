import { describe, expect, it } from "vitest";
import { compareNumbersNewestFirst, compareTreeNames } from "./treeNameOrder";

describe("tree name order", () => {
  it.each([
    ["2024-25", "2023-24", -1],
    ["Week 10", "Week 9", -1],
    ["2024", "2024-25", 1],
    ["Week 1", "Week 1", 0],
    ["Alpha", "Week 2", 0],
  ])("%s vs %s", (a, b, sign) => {
    expect(Math.sign(compareNumbersNewestFirst(a, b))).toBe(sign);
  });

  it("falls back to natural order without numbers", () => {
    expect(["beta", "Alpha", "gamma"].sort(compareTreeNames)).toEqual(["Alpha", "beta", "gamma"]);
    expect(["Needs Metadata", "2023-24", "2024-25"].sort(compareTreeNames)).toEqual([
      "2024-25",
      "2023-24",
      "Needs Metadata",
    ]);
  });
});
