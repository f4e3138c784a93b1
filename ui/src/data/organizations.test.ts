import { describe, expect, it } from "vitest";
import { activeTeam, ensureTeamSeason, findTeam, findTeamSeasonById, importDefaultsForTeam, setActiveTeam, setTeamCurrentSeason } from "./organizations";
import { derivedLocalId } from "../records/settingsText";
import { eaglesBasketball, eaglesFootball, eaglesSeasons, workspace } from "./testing/workspaceFixture";
import type { WorkspaceSettings } from "../records/workspaceSettings";

describe("seasons of teams", () => {
  const base = eaglesSeasons();

  it("finds seasons by merged ids and adds missing ones once", () => {
    expect(findTeamSeasonById(base, "team_eagles_fb", "season_2024b")?.localSeasonId).toBe("season_2024a");
    expect(findTeamSeasonById(base, "team_eagles_fb", "")).toBeUndefined();
    const same = ensureTeamSeason(base, "team_eagles_fb", "2023");
    expect([same.created, same.settings]).toEqual([false, base]);
    const added = ensureTeamSeason(base, "Team_Eagles_FB", " 2025 ");
    expect(added.created).toBe(true);
    expect(added.season).toEqual({ localSeasonId: derivedLocalId("season", ["team_eagles_fb", "2025"]), teamId: "team_eagles_fb", seasonLabel: "2025" });
    expect(() => ensureTeamSeason(base, "team_gone", "2025")).toThrow("Choose a team and enter a season.");
    expect(() => ensureTeamSeason(base, "team_eagles_fb", " ")).toThrow("Choose a team and enter a season.");
  });

  it("sets the current season and copies it into the defaults of the active team", () => {
    const active = setActiveTeam(base, base.teams[0]);
    const next = setTeamCurrentSeason(active, "team_eagles_fb", "season_2024b");
    expect(findTeam(next, "team_eagles_fb")).toMatchObject({ currentSeasonId: "season_2024a", currentSeasonLabel: "2024-25" });
    expect(next.defaults.seasonLabel).toBe("2024-25");
    expect(() => setTeamCurrentSeason(base, "team_eagles_fb", "season_other")).toThrow("Choose a season belonging to this team.");
  });

  it("makes a team active with its organisation and defaults", () => {
    const withLevel = setActiveTeam(base, { ...base.teams[0], level: "Varsity" });
    const settings = setActiveTeam(
      { ...withLevel, teams: [{ ...base.teams[0], defaultNavigationMode: "time" }] } as WorkspaceSettings,
      { ...base.teams[0], defaultNavigationMode: "time" },
    );
    expect(settings.activeTeamId).toBe("team_eagles_fb");
    expect(settings.workspace.organizationName).toBe("Lincoln High School");
    expect(settings.defaults).toEqual({ sportProfileId: "football", teamName: "Eagles", playbackNavigationMode: "time" });
    expect(withLevel.defaults.level).toBe("Varsity");
    expect(setActiveTeam(base, { displayName: " " })).toBe(base);
    expect(activeTeam(workspace([{ ...eaglesFootball, archived: true }, eaglesBasketball], { activeTeamId: "team_eagles_fb" }))?.localTeamId).toBe("team_eagles_bb");
    expect(activeTeam(null)).toBeUndefined();
  });

  it("suggests a team's defaults, or the workspace's without a team", () => {
    const settings = setTeamCurrentSeason(base, "team_eagles_fb", "season_2023");
    expect(importDefaultsForTeam(settings, settings.teams[0])).toEqual({
      sportProfileId: "football",
      teamName: "Eagles",
      organizationName: "Lincoln High School",
      localTeamId: "team_eagles_fb",
      localOrganizationId: "org_lincoln",
      localSeasonId: "season_2023",
      seasonLabel: "2023",
    });
    expect(importDefaultsForTeam(settings, null)).toEqual({ sportProfileId: "football" });
  });
});
