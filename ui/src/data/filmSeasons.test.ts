import { describe, expect, it } from "vitest";
import { assignZiziTeamAndSeason, portableMetadataForExport } from "./filmSeasons";
import { eaglesSeasons } from "./testing/workspaceFixture";

describe("seasons of films", () => {
  const base = eaglesSeasons();

  it.each([
    ["explicit", { seasonLabel: "2024-25" }, "resolved", false],
    ["explicit", { seasonLabel: "2026" }, "resolved", true],
    ["inferred", { seasonLabel: "2026" }, "needsConfirmation", false],
    ["current", { localSeasonId: "season_2023", seasonLabel: "2026" }, "resolved", false],
  ] as const)("resolves with signal %s and %j", (signal, details, status, created) => {
    const result = assignZiziTeamAndSeason(base, { metadata: { ourTeam: "Eagles", ...details }, seasonSignal: signal });
    expect([result.status, result.created]).toEqual([status, created]);
    expect(result.metadata.localTeamId).toBe("team_eagles_fb");
    if (signal === "current") expect(result.metadata).toMatchObject({ localSeasonId: "season_2023", seasonLabel: "2023" });
    if (created) expect(result.settings.seasons.map((season) => season.seasonLabel)).toContain("2026");
    else expect(result.settings).toBe(base);
  });

  it("looks a stated season up again when an explicit label disagrees with the stored id", () => {
    const result = assignZiziTeamAndSeason(base, { metadata: { ourTeam: "Eagles", localSeasonId: "season_2023", seasonLabel: "2024–25" } });
    expect(result.metadata).toMatchObject({ localSeasonId: "season_2024a", seasonLabel: "2024–25" });
    const unassigned = assignZiziTeamAndSeason(base, { metadata: { ourTeam: "Hawks", localSeasonId: "season_2023" } });
    expect(unassigned.status).toBe("unassigned");
    expect(unassigned.metadata.localSeasonId).toBeUndefined();
  });

  it("completes exported details from the workspace's names", () => {
    const details = { localTeamId: "team_eagles_fb", localSeasonId: "season_2024b", ourTeam: "Old name", organizationName: "Old org", level: "JV", localOrganizationId: "org_central" };
    expect(portableMetadataForExport(details, base)).toEqual({
      sportProfileId: "football",
      seasonLabel: "2024-25",
      ourTeam: "Eagles",
      organizationName: "Lincoln High School",
      level: "JV",
    });
  });
});
