import { describe, expect, it, vi } from "vitest";
import { normalizeWorkspaceSettings } from "../records/workspaceSettings";
import { assignZiziTeamAndSeason } from "./filmSeasons";
import { findTeam, findTeamSeasonByLabel, setTeamCurrentSeason } from "./organizations";

// Counts the normalising, keeping the real one.
vi.mock("../records/workspaceSettings", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../records/workspaceSettings")>();
  return { ...actual, normalizeWorkspaceSettings: vi.fn(actual.normalizeWorkspaceSettings) };
});

const stored = {
  localOrganizationId: "org_lincoln",
  organizations: [{ localOrganizationId: "org_lincoln", displayName: "Lincoln" }],
  teams: [
    { localTeamId: "team_eagles", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football" },
    { localTeamId: "team_hawks", localOrganizationId: "org_lincoln", displayName: "Hawks", sportProfileId: "football" },
  ],
  activeTeamId: "team_eagles",
  seasons: [{ localSeasonId: "season_e2024", teamId: "team_eagles", seasonLabel: "2024" }],
};

describe("workspace look-ups over one settings object", () => {
  it("normalise it once however many films are resolved, and give the answers of a fresh normalising", () => {
    const count = vi.mocked(normalizeWorkspaceSettings);
    const settings = structuredClone(stored) as never;
    count.mockClear();
    const resolved = ["Eagles vs Lions", "Hawks at Bears", "Eagles at Rams"].map((name) =>
      assignZiziTeamAndSeason(settings, { teamContext: { sourceName: name, sourcePath: `/film/2024/${name}` }, metadata: { seasonLabel: "2024" } }),
    );
    expect(findTeam(settings, "team_hawks")?.displayName).toBe("Hawks");
    expect(findTeamSeasonByLabel(settings, "team_eagles", "2024")?.localSeasonId).toBe("season_e2024");
    expect(count).toHaveBeenCalledTimes(1);

    // The same answers as with settings normalised anew for each film.
    const fresh = ["Eagles vs Lions", "Hawks at Bears", "Eagles at Rams"].map((name) =>
      assignZiziTeamAndSeason(structuredClone(stored) as never, { teamContext: { sourceName: name, sourcePath: `/film/2024/${name}` }, metadata: { seasonLabel: "2024" } }),
    );
    expect(resolved.map(({ metadata }) => metadata.localTeamId)).toEqual(["team_eagles", "team_hawks", "team_eagles"]);
    expect(resolved.map(({ metadata, status }) => ({ metadata, status }))).toEqual(fresh.map(({ metadata, status }) => ({ metadata, status })));
  });

  it("normalise a changed copy again, so a change is never missed", () => {
    const settings = normalizeWorkspaceSettings(structuredClone(stored));
    const moved = setTeamCurrentSeason(settings, "team_eagles", "season_e2024");
    const renamed = { ...moved, teams: moved.teams.map((team) => (team.localTeamId === "team_hawks" ? { ...team, displayName: "Falcons" } : team)) };
    expect(findTeam(settings, "team_hawks")?.displayName).toBe("Hawks");
    expect(findTeam(renamed, "team_hawks")?.displayName).toBe("Falcons");
  });
});
