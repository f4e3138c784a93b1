import { describe, expect, it } from "vitest";
import { defaultTeamContext } from "./treeDetection";
import { matchesTeamFilter } from "../data/teamInference";

describe("team context and filter", () => {
  it("reads the default team context from the settings", () => {
    expect(defaultTeamContext({ defaults: { teamName: " " }, workspace: { defaultTeamName: "Larkfen", organizationName: " North " } })).toEqual({
      defaultTeamName: "Larkfen",
      defaultOrganizationName: "North",
    });
    expect(defaultTeamContext(null)).toEqual({});
  });

  it.each([
    ["all", { status: "unassigned" }, true],
    ["unassigned", { status: "unassigned" }, true],
    ["unassigned", { status: "assigned", localTeamId: "t1" }, false],
    ["active", { status: "assigned", localTeamId: "t1" }, true],
    ["active", { status: "assigned", localTeamId: "t2" }, false],
    ["t2", { status: "assigned", localTeamId: "t2" }, true],
  ])("%s passes %j: %s", (filter, assignment, expected) => {
    expect(matchesTeamFilter(assignment, filter, "t1")).toBe(expected);
  });
});
