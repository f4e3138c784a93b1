import { describe, expect, it } from "vitest";
import { defaultWorkspaceSettings, normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import {
  aliasesWithoutName,
  archivedTeamCount,
  cleanName,
  hiddenOrganizationCount,
  makeSeasonCurrent,
  organizationDraft,
  saveOrganization,
  saveSeason,
  saveTeam,
  seasonsByTeam,
  shownOrganizations,
  splitAliases,
  teamDraft,
  type EditorResult,
  type TeamDraft,
} from "./teamsSeasons";

const wexmoor = { localOrganizationId: "org_wexmoor", displayName: "Wexmoor High School", aliases: ["Wexmoor High School"] };

function workspace(extra: Record<string, unknown> = {}): WorkspaceSettings {
  return normalizeWorkspaceSettings({ ...defaultWorkspaceSettings(), organizations: [wexmoor], ...extra });
}

function saved(result: EditorResult): WorkspaceSettings {
  if (result.kind !== "saved") throw new Error(`expected a save, got "${result.message}"`);
  return result.settings;
}

function newTeam(settings: WorkspaceSettings, changes: Partial<TeamDraft>): TeamDraft {
  return { ...teamDraft(settings, undefined, "org_wexmoor"), ...changes };
}

describe("text helpers", () => {
  it.each([
    ["  Wexmoor   High\tSchool ", "Wexmoor High School"],
    [" \n ", undefined],
    ["", undefined],
  ])("cleanName(%j)", (text, expected) => {
    expect(cleanName(text)).toBe(expected);
  });

  it("splits aliases at commas and line breaks and drops empty pieces", () => {
    expect(splitAliases("WHS, Wexmoor\r\nWolves,, \n")).toEqual(["WHS", "Wexmoor", "Wolves"]);
  });

  it("shows the stored aliases without repeats and without the record's own name", () => {
    expect(aliasesWithoutName({ displayName: " Wexmoor ", aliases: ["wexmoor", "WHS", "whs", "Wolves"] })).toEqual(["WHS", "Wolves"]);
  });
});

describe("what the category lists", () => {
  const settings = workspace({
    organizations: [
      wexmoor,
      { localOrganizationId: "org_old", displayName: "Old Club", aliases: [], archived: true },
      { localOrganizationId: "org_gone", displayName: "Gone Club", aliases: [], archived: true },
    ],
    teams: [
      { localTeamId: "team_a", localOrganizationId: "org_old", displayName: "Old A", aliases: [] },
      { localTeamId: "team_b", localOrganizationId: "org_gone", displayName: "Gone B", aliases: [], archived: true },
    ],
  });

  it("lists archived organisations only while they have an unarchived team, and counts the rest", () => {
    expect(shownOrganizations(settings).map((organization) => organization.localOrganizationId)).toEqual(["org_wexmoor", "org_old"]);
    expect(hiddenOrganizationCount(settings)).toBe(1);
    expect(archivedTeamCount(settings)).toBe(1);
  });

  it.each([
    [["2023", "2025", "2024"], ["2025", "2024", "2023"]],
    [["9", "10"], ["10", "9"]],
    [["2023-24", "2024-25"], ["2024-25", "2023-24"]],
  ])("orders the seasons %j latest first", (labels, expected) => {
    const seasons = labels.map((seasonLabel, index) => ({ localSeasonId: `season_${index}`, teamId: "team_a", seasonLabel }));
    const ordered = seasonsByTeam({ ...settings, seasons }).get("team_a") ?? [];
    expect(ordered.map((season) => season.seasonLabel)).toEqual(expected);
  });

  it("keeps seasons with equal labels in their stored order", () => {
    const seasons = ["x", "y", "z"].map((id) => ({ localSeasonId: `season_${id}`, teamId: "team_a", seasonLabel: "2024" }));
    const ordered = seasonsByTeam({ ...settings, seasons }).get("team_a") ?? [];
    expect(ordered.map((season) => season.localSeasonId)).toEqual(["season_x", "season_y", "season_z"]);
  });
});

describe("teamDraft", () => {
  const defaults = { sportProfileId: "basketball", level: "JV", ziziScope: "season", ziziSection: "otherVideo", playbackNavigationMode: "time" };
  const settings = workspace({
    defaults,
    teams: [{ localTeamId: "team_w", localOrganizationId: "org_wexmoor", displayName: "Wexmoor", aliases: ["Wexmoor", "WHS"], sportProfileId: "soccer" }],
    activeTeamId: "team_w",
  });

  it("fills a new team from the workspace defaults and the active team's organisation", () => {
    const draft = teamDraft(settings);
    expect(draft).toMatchObject({
      localOrganizationId: "org_wexmoor",
      displayName: "",
      sportProfileId: "basketball",
      level: "JV",
      aliasesText: "",
      defaultZiziTypeValue: "custom",
      defaultNavigationMode: "time",
    });
    expect(draft.localTeamId).toMatch(/^team_/);
  });

  it("takes the team's own values and the default level when the team has none", () => {
    expect(teamDraft(settings, settings.teams[0])).toEqual({
      localTeamId: "team_w",
      localOrganizationId: "org_wexmoor",
      displayName: "Wexmoor",
      sportProfileId: "soccer",
      level: "JV",
      aliasesText: "WHS",
      defaultZiziTypeValue: "",
      defaultNavigationMode: "",
    });
  });

  it("falls back to football, no level and no organisation in empty settings", () => {
    const draft = teamDraft(normalizeWorkspaceSettings({ ...defaultWorkspaceSettings(), organizations: [], localOrganizationId: "" }));
    expect(draft).toMatchObject({ sportProfileId: "football", level: "", defaultZiziTypeValue: "", defaultNavigationMode: "" });
  });
});

describe("saveOrganization", () => {
  it("requires a name", () => {
    expect(saveOrganization(workspace(), { ...organizationDraft(), displayName: "  " })).toEqual({
      kind: "invalid",
      message: "Organization / School name is required.",
    });
  });

  it("makes the only organisation the workspace organisation when there is no active team", () => {
    const empty = normalizeWorkspaceSettings({ ...defaultWorkspaceSettings(), organizations: [] });
    const draft = { ...organizationDraft(), displayName: " Wexmoor  High School ", aliasesText: "Wexmoor, WHS" };
    const result = saved(saveOrganization(empty, draft));
    expect(result.organizations).toEqual([
      { localOrganizationId: draft.localOrganizationId, displayName: "Wexmoor High School", aliases: ["Wexmoor High School", "WHS"] },
    ]);
    expect(result.localOrganizationId).toBe(draft.localOrganizationId);
    expect(result.workspace.organizationName).toBe("Wexmoor High School");
  });

  it("renames the active team's organisation in place and in the workspace; another organisation is appended quietly", () => {
    const settings = workspace({
      teams: [{ localTeamId: "team_w", localOrganizationId: "org_wexmoor", displayName: "Wexmoor", aliases: [] }],
      activeTeamId: "team_w",
    });
    const renamed = saved(saveOrganization(settings, { ...organizationDraft(settings.organizations[0]), displayName: "Wexmoor Academy" }));
    expect(renamed.organizations.map((organization) => organization.displayName)).toEqual(["Wexmoor Academy"]);
    expect(renamed.workspace.organizationName).toBe("Wexmoor Academy");

    const other = saved(saveOrganization(renamed, { ...organizationDraft(), displayName: "Lakeside Club" }));
    expect(other.organizations.map((organization) => organization.displayName)).toEqual(["Wexmoor Academy", "Lakeside Club"]);
    expect(other.workspace.organizationName).toBe("Wexmoor Academy");
    expect(other.localOrganizationId).toBe(renamed.localOrganizationId);
  });

  it("keeps the stored record's other members", () => {
    const settings = workspace({ organizations: [{ ...wexmoor, remoteOrganizationId: "remote-7" }] });
    const result = saved(saveOrganization(settings, { ...organizationDraft(settings.organizations[0]), aliasesText: "WHS" }));
    expect(result.organizations[0]).toMatchObject({ remoteOrganizationId: "remote-7", aliases: ["Wexmoor High School", "WHS"] });
  });
});

describe("saveTeam", () => {
  it.each([
    ["a blank name", { displayName: " " }, "Team name is required."],
    ["no organisation", { displayName: "Wexmoor", localOrganizationId: "" }, "Choose an Organization / School for this team."],
    ["an unknown organisation", { displayName: "Wexmoor", localOrganizationId: "org_nowhere" }, "Choose an Organization / School for this team."],
  ])("refuses %s", (_name, changes, message) => {
    const settings = workspace();
    expect(saveTeam(settings, newTeam(settings, changes))).toEqual({ kind: "invalid", message });
  });

  it("makes the first team active and carries its defaults into the workspace; a second team does not", () => {
    const settings = workspace();
    const first = saved(
      saveTeam(
        settings,
        newTeam(settings, {
          displayName: "Wexmoor",
          sportProfileId: "volleyball",
          level: "  ",
          aliasesText: "WHS, Wexmoor\nWolves",
          defaultZiziTypeValue: "event:scoutZizi",
          defaultNavigationMode: "clips",
        }),
      ),
    );
    const team = first.teams[0];
    expect(team).toMatchObject({ displayName: "Wexmoor", aliases: ["Wexmoor", "WHS", "Wolves"], defaultZiziScope: "event", defaultZiziSection: "scoutZizi" });
    expect("level" in team).toBe(false);
    expect(first.activeTeamId).toBe(team.localTeamId);
    expect(first.defaults).toMatchObject({
      teamName: "Wexmoor",
      sportProfileId: "volleyball",
      ziziScope: "event",
      ziziSection: "scoutZizi",
      playbackNavigationMode: "clips",
    });
    expect(teamDraft(first, team).aliasesText).toBe("WHS, Wolves");

    const second = saved(saveTeam(first, newTeam(first, { displayName: "Lakeside", sportProfileId: "soccer" })));
    expect(second.activeTeamId).toBe(team.localTeamId);
    expect(second.defaults.teamName).toBe("Wexmoor");
    expect(second.teams.map((entry) => entry.displayName)).toEqual(["Wexmoor", "Lakeside"]);
  });

  it("drops an alias that names the same school as the team", () => {
    const settings = workspace();
    const result = saved(saveTeam(settings, newTeam(settings, { displayName: "Wexmoor", aliasesText: "Wexmoor, Wexmoor High School, WHS" })));
    expect(result.teams[0].aliases).toEqual(["Wexmoor", "WHS"]);
  });

  it("keeps a stored film pair on custom, removes it on No default, and stores the default level", () => {
    const settings = workspace({
      defaults: { level: "Varsity" },
      teams: [
        {
          localTeamId: "team_w",
          localOrganizationId: "org_wexmoor",
          displayName: "Wexmoor",
          aliases: [],
          defaultZiziScope: "season",
          defaultZiziSection: "otherVideo",
          currentSeasonId: "season_x",
        },
      ],
      seasons: [{ localSeasonId: "season_x", teamId: "team_w", seasonLabel: "2025" }],
    });
    const draft = teamDraft(settings, settings.teams[0]);
    expect(draft.defaultZiziTypeValue).toBe("custom");
    const unchanged = saved(saveTeam(settings, draft)).teams[0];
    expect(unchanged).toMatchObject({ defaultZiziScope: "season", defaultZiziSection: "otherVideo", level: "Varsity", currentSeasonId: "season_x" });
    const cleared = saved(saveTeam(settings, { ...draft, defaultZiziTypeValue: "" })).teams[0];
    expect("defaultZiziScope" in cleared || "defaultZiziSection" in cleared).toBe(false);
  });

  it("saves a new team on custom without a film pair", () => {
    const settings = workspace({ defaults: { ziziScope: "needsMetadata", ziziSection: "needsMetadata" } });
    const draft = newTeam(settings, { displayName: "Wexmoor" });
    expect(draft.defaultZiziTypeValue).toBe("custom");
    const team = saved(saveTeam(settings, draft)).teams[0];
    expect("defaultZiziScope" in team || "defaultZiziSection" in team).toBe(false);
  });

  it("keeps a current season made while the editor was open", () => {
    const settings = workspace({
      teams: [{ localTeamId: "team_w", localOrganizationId: "org_wexmoor", displayName: "Wexmoor", aliases: [] }],
      seasons: [{ localSeasonId: "season_x", teamId: "team_w", seasonLabel: "2025" }],
    });
    const draft = teamDraft(settings, settings.teams[0]);
    const madeCurrent = makeSeasonCurrent(settings, "team_w", "season_x");
    expect(saved(saveTeam(madeCurrent, { ...draft, displayName: "Wexmoor Wolves" })).teams[0]).toMatchObject({
      displayName: "Wexmoor Wolves",
      currentSeasonId: "season_x",
      currentSeasonLabel: "2025",
    });
  });
});

describe("saveSeason", () => {
  const settings = workspace({
    teams: [
      { localTeamId: "team_w", localOrganizationId: "org_wexmoor", displayName: "Wexmoor", aliases: [] },
      { localTeamId: "team_l", localOrganizationId: "org_wexmoor", displayName: "Lakeside", aliases: [] },
    ],
    activeTeamId: "team_w",
  });

  it.each([
    ["an empty label", "   ", "Enter a season."],
    ["an en dash", "2024\u201325", "This team already has that season. Use Make Current below."],
    ["spaces around the label", "  2024-25 ", "This team already has that season. Use Make Current below."],
  ])("refuses %s", (_name, label, message) => {
    const withSeason = saved(saveSeason(settings, "team_w", "2024-25"));
    expect(saveSeason(withSeason, "team_w", label)).toEqual({ kind: "invalid", message });
  });

  it("makes the first season current and the workspace's season for the active team; a later one is only added", () => {
    const first = saved(saveSeason(settings, "team_w", "2024-25"));
    const team = first.teams.find((entry) => entry.localTeamId === "team_w");
    expect(team).toMatchObject({ currentSeasonLabel: "2024-25" });
    expect(first.defaults.seasonLabel).toBe("2024-25");

    const second = saved(saveSeason(first, "team_w", "2025-26"));
    expect(second.teams.find((entry) => entry.localTeamId === "team_w")?.currentSeasonLabel).toBe("2024-25");
    expect(second.seasons.filter((season) => season.teamId === "team_w")).toHaveLength(2);
  });

  it("leaves the workspace's season alone for a team that is not active", () => {
    const result = saved(saveSeason(settings, "team_l", "2025"));
    expect(result.teams.find((entry) => entry.localTeamId === "team_l")?.currentSeasonLabel).toBe("2025");
    expect(result.defaults.seasonLabel).toBeUndefined();
  });
});
