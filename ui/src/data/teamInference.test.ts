import { describe, expect, it } from "vitest";
import { inferZiziTeam, matchesTeamFilter, matchupSides, teamNameKey, type TeamAssignment } from "./teamInference";
import { eaglesBasketball, eaglesFootball, workspace } from "./testing/workspaceFixture";
import type { WorkspaceSettings } from "../records/workspaceSettings";

describe("team inference", () => {
  it("keys team names without school, sport and level words", () => {
    expect(teamNameKey("Eagles Varsity Football")).toBe("eagles");
    expect(teamNameKey("03 - Lincoln HS.mp4")).toBe("lincoln");
    expect(matchupSides("2024-09-06 Eagles vs Lions")).toEqual(["20240906eagles", "lions"]);
    expect(matchupSides("Eagles at Lions.mp4")).toEqual(["eagles", "lions"]);
    expect(matchupSides("Eagles practice")).toEqual([]);
  });

  const cases: Array<[string, WorkspaceSettings, Record<string, unknown>, Partial<TeamAssignment>, { name?: string } ?]> = [
    [
      "an archived team named by id",
      workspace([{ ...eaglesFootball, archived: true }]),
      { localTeamId: "team_eagles_fb" },
      { status: "assigned", reason: "explicit-team-id", confidence: "explicit", localTeamId: "team_eagles_fb" },
    ],
    ["a vanished team id", workspace([eaglesFootball]), { localTeamId: "team_gone" }, { status: "unassigned", reason: "invalid-explicit-team-id" }],
    [
      "our team among two sports",
      workspace([eaglesFootball, eaglesBasketball]),
      { sportProfileId: "football", ourTeam: "Eagles" },
      { status: "assigned", reason: "our-team-match", confidence: "strong", localTeamId: "team_eagles_fb" },
    ],
    ["a sport no team plays", workspace([eaglesFootball, eaglesBasketball]), { sportProfileId: "volleyball", ourTeam: "Eagles" }, { status: "unassigned", reason: "sport-conflict" }],
    [
      "the JV level",
      workspace([
        { ...eaglesFootball, level: "Varsity" },
        { ...eaglesFootball, localTeamId: "team_eagles_jv", level: "JV" },
      ]),
      { ourTeam: "Eagles", level: "jv" },
      { status: "assigned", localTeamId: "team_eagles_jv" },
    ],
    [
      "a level no team has",
      workspace([
        { ...eaglesFootball, level: "Varsity" },
        { ...eaglesFootball, localTeamId: "team_eagles_jv", level: "JV" },
      ]),
      { ourTeam: "Eagles", level: "Freshman" },
      { status: "ambiguous", reason: "level-conflict" },
    ],
    [
      "two teams without a level",
      workspace([
        { ...eaglesFootball, level: "Varsity" },
        { ...eaglesFootball, localTeamId: "team_eagles_jv", level: "JV" },
      ]),
      { ourTeam: "Eagles" },
      { status: "ambiguous", reason: "ambiguous-team-match" },
    ],
    [
      "the matchup side of a folder",
      workspace([eaglesFootball, { localTeamId: "team_lions", displayName: "Lions", localOrganizationId: "org_central" }]),
      {},
      { status: "assigned", reason: "matchup-folder-match", localTeamId: "team_lions" },
      { name: "2024-09-06 Eagles vs Lions" },
    ],
    [
      "the organisation alone",
      workspace([eaglesFootball, { localTeamId: "team_lions", displayName: "Lions", localOrganizationId: "org_central" }]),
      { organizationName: " lincoln high-school " },
      { status: "assigned", reason: "organization-match", confidence: "moderate", localTeamId: "team_eagles_fb" },
    ],
    ["a one-letter organisation alias", workspace([eaglesFootball]), { organizationName: "L" }, { status: "unassigned", reason: "no-team-signal" }],
    ["a one-letter team alias", workspace([{ ...eaglesFootball, aliases: ["E"] }]), { ourTeam: "E" }, { status: "unassigned", reason: "no-team-signal" }],
  ];

  it.each(cases)("assigns %s", (_, settings, metadata, expected, folder) => {
    const input = { metadata, teams: settings.teams, organizations: settings.organizations, sourceName: folder?.name };
    expect(inferZiziTeam(input)).toMatchObject(expected);
    expect(inferZiziTeam(settings.teams, settings.organizations, metadata, null, folder?.name)).toEqual(inferZiziTeam(input));
  });

  it("filters the library by team", () => {
    const assigned: TeamAssignment = { status: "assigned", reason: "our-team-match", localTeamId: "team_a", confidence: "strong" };
    const unassigned: TeamAssignment = { status: "ambiguous", reason: "level-conflict", confidence: "none" };
    expect([matchesTeamFilter(assigned, "all"), matchesTeamFilter(unassigned, "unassigned"), matchesTeamFilter(assigned, "unassigned")]).toEqual([true, true, false]);
    expect([matchesTeamFilter(assigned, "active", "team_a"), matchesTeamFilter(assigned, "active", null), matchesTeamFilter(assigned, "team_a")]).toEqual([true, false, true]);
  });
});
