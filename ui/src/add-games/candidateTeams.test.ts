import { describe, expect, it } from "vitest";
import { normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import { buildAddGameCard, type AddGameCard } from "./cards";
import { mergeCandidateSeason, resolveCandidateTeamAndSeason } from "./candidateTeams";

function workspace(teams: Array<Record<string, unknown>>, extra: Record<string, unknown> = {}): WorkspaceSettings {
  return normalizeWorkspaceSettings({
    localOrganizationId: "org_lincoln",
    organizations: [{ localOrganizationId: "org_lincoln", displayName: "Lincoln" }],
    teams,
    seasons: [
      { localSeasonId: "season_e2023", teamId: "team_eagles", seasonLabel: "2023" },
      { localSeasonId: "season_e2024", teamId: "team_eagles", seasonLabel: "2024" },
    ],
    ...extra,
  });
}
const eagles = { localTeamId: "team_eagles", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football", currentSeasonId: "season_e2024" };

function card(folder: string, details: Partial<AddGameCard["detectedMetadata"]> = {}): AddGameCard {
  const built = buildAddGameCard({ folderPath: `/film/${folder}`, rootPath: "/film", files: [{ name: "Clip 001.mp4", path: `/film/${folder}/Clip 001.mp4` }] });
  return { ...built, detectedMetadata: { ...built.detectedMetadata, ...details } };
}

describe("resolveCandidateTeamAndSeason", () => {
  it("trusts the season of the folder's saved details whatever the folder name says", () => {
    const resolved = resolveCandidateTeamAndSeason(card("2024/Week 1 vs Central"), workspace([eagles]), { seasonLabel: "2023" });
    expect(resolved).toMatchObject({ trustedSeasonLabel: "2023", seasonSignal: "explicit" });
    expect(resolved.trustedSeasonId).toBeUndefined();
    expect(resolved.detectedMetadata.seasonLabel).toBe("2023");
  });

  it("gives a card without any team signal the active team and its current season", () => {
    const resolved = resolveCandidateTeamAndSeason(card("Monday"), workspace([eagles], { activeTeamId: "team_eagles" }), null);
    expect(resolved.seasonSignal).toBe("current");
    expect(resolved.detectedMetadata).toMatchObject({
      teamName: "Eagles",
      organizationName: "Lincoln",
      localTeamId: "team_eagles",
      localOrganizationId: "org_lincoln",
      sportProfileId: "football",
      seasonLabel: "2024",
      localSeasonId: "season_e2024",
    });
    expect(resolved.trustedSeasonLabel).toBeUndefined();
  });

  it("leaves a card that names another team without a team", () => {
    const resolved = resolveCandidateTeamAndSeason(card("Monday", { teamName: "Lions" }), workspace([eagles], { activeTeamId: "team_eagles" }));
    expect(resolved.detectedMetadata.teamName).toBe("Lions");
    expect(resolved.detectedMetadata.localTeamId).toBeUndefined();
    expect(resolved.detectedMetadata.localSeasonId).toBeUndefined();
  });

  it("finds the team from the matchup and its season by the detected label, creating nothing", () => {
    const settings = workspace([eagles]);
    const resolved = resolveCandidateTeamAndSeason(card("2023/Eagles vs Lions", { sportProfileId: "football" }), settings);
    expect(resolved.seasonSignal).toBe("inferred");
    expect(resolved.detectedMetadata).toMatchObject({ localTeamId: "team_eagles", seasonLabel: "2023", localSeasonId: "season_e2023", opponent: "Lions", homeAwayNeutral: "home" });
    const unknownSeason = resolveCandidateTeamAndSeason(card("2019/Eagles vs Lions"), settings);
    expect(unknownSeason.detectedMetadata).toMatchObject({ seasonLabel: "2019", localTeamId: "team_eagles" });
    expect(unknownSeason.detectedMetadata.localSeasonId).toBeUndefined();
    expect(settings.seasons).toHaveLength(2);
  });

  it("trusts a package's season and leaves its details otherwise as packaged", () => {
    const built = buildAddGameCard({
      folderPath: "/film/Pkg",
      rootPath: "/film",
      portableMetadata: { displayName: "Scout", seasonLabel: "2022", ourTeam: "Eagles" },
      files: [{ name: "Clip 001.mp4", path: "/film/Pkg/Clip 001.mp4" }],
    });
    const resolved = resolveCandidateTeamAndSeason(built, workspace([eagles], { activeTeamId: "team_eagles" }));
    expect(resolved).toMatchObject({ trustedSeasonLabel: "2022", seasonSignal: "explicit" });
    expect(resolved.detectedMetadata).toMatchObject({ teamName: "Eagles", localTeamId: "team_eagles", seasonLabel: "2022" });
    expect(resolved.detectedMetadata.level).toBeUndefined();
  });
});

describe("mergeCandidateSeason", () => {
  const details = { seasonLabel: "2024", localSeasonId: "season_x", opponent: "North" };
  it.each([
    ["a trusted label and id win", { trustedSeasonLabel: "2023", trustedSeasonId: "season_t", seasonSignal: "explicit" as const }, { seasonLabel: "2023", localSeasonId: "season_t" }],
    ["a trusted label without id drops the id", { trustedSeasonLabel: "2023", seasonSignal: "explicit" as const }, { seasonLabel: "2023" }],
    ["a confirmed season is looked up again by label", { seasonSignal: "confirmed" as const }, { seasonLabel: "2024" }],
    ["an inferred season keeps the details' id", { seasonSignal: "inferred" as const }, { seasonLabel: "2024", localSeasonId: "season_x" }],
  ])("%s", (_, cardSeason, expected) => {
    const given = { ...card("Game"), ...cardSeason };
    expect(mergeCandidateSeason(given, details)).toEqual({ opponent: "North", ...expected });
  });
});
