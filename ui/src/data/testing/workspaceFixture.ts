// Small workspaces of the Lincoln Eagles for the tests of teams, seasons and films.
import { normalizeWorkspaceSettings, type WorkspaceSettings } from "../../records/workspaceSettings";

export function workspace(teams: Array<Record<string, unknown>>, extra: Record<string, unknown> = {}): WorkspaceSettings {
  return normalizeWorkspaceSettings({
    localOrganizationId: "org_lincoln",
    organizations: [
      { localOrganizationId: "org_lincoln", displayName: "Lincoln High School", aliases: ["L"] },
      { localOrganizationId: "org_central", displayName: "Central" },
    ],
    teams,
    ...extra,
  });
}

export const eaglesFootball = { localTeamId: "team_eagles_fb", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football" };
export const eaglesBasketball = { localTeamId: "team_eagles_bb", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "basketball" };

/** Eagles football with a season of 2023 and one season of 2024-25 stored twice under two ids. */
export function eaglesSeasons(): WorkspaceSettings {
  return workspace([eaglesFootball], {
    seasons: [
      { localSeasonId: "season_2023", teamId: "team_eagles_fb", seasonLabel: "2023" },
      { localSeasonId: "season_2024a", teamId: "team_eagles_fb", seasonLabel: "2024-25" },
      { localSeasonId: "season_2024b", teamId: "team_eagles_fb", seasonLabel: "2024–25" },
    ],
  });
}
