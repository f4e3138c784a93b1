import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { gameIdForFolder, createGameOverlay } from "../records/gameData";
import { createGameDataStore, type GameDataStore } from "./gameDataStore";
import { createWorkspaceSettingsFileStore } from "./workspaceSettingsFile";
import { activeTeam, assignZiziTeamAndSeason, ensureTeamSeason, findTeam, findTeamSeasonById, importDefaultsForTeam, inferZiziTeam, matchesTeamFilter, matchupSides, portableMetadataForExport, createSeasonReconciliation, setActiveTeam, type SeasonReconciliation, setTeamCurrentSeason, teamNameKey, type TeamAssignment } from "./organizations";
import { derivedLocalId } from "../records/settingsText";
import { installMemoryFs, type MemoryFs } from "./testing/memoryFs";
import { normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";

function workspace(teams: Array<Record<string, unknown>>, extra: Record<string, unknown> = {}): WorkspaceSettings {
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

const eaglesFootball = { localTeamId: "team_eagles_fb", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football" };
const eaglesBasketball = { localTeamId: "team_eagles_bb", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "basketball" };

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

describe("seasons of teams", () => {
  const base = workspace([eaglesFootball], {
    seasons: [
      { localSeasonId: "season_2023", teamId: "team_eagles_fb", seasonLabel: "2023" },
      { localSeasonId: "season_2024a", teamId: "team_eagles_fb", seasonLabel: "2024-25" },
      { localSeasonId: "season_2024b", teamId: "team_eagles_fb", seasonLabel: "2024–25" },
    ],
  });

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

describe("reconciling seasons through the settings file", () => {
  let fs: MemoryFs;
  let settingsFile: string;
  let gameData: GameDataStore;
  let seasons: SeasonReconciliation;
  beforeEach(() => {
    fs = installMemoryFs();
    gameData = createGameDataStore(fs.fileSystem);
    seasons = createSeasonReconciliation({ gameData, settingsFile: createWorkspaceSettingsFileStore(fs.fileSystem) });
    settingsFile = fs.appPath("workspace-settings/settings.json");
    fs.putFile(settingsFile, JSON.stringify(workspace([eaglesFootball])));
  });
  afterEach(() => {
    fs.uninstall();
    vi.restoreAllMocks();
  });

  it("adds the seasons named by saved games and writes nothing when none is new", async () => {
    const game = createGameOverlay("/film/Game 1");
    await gameData.saveGameOverlay({ ...game, gameMetadata: { ourTeam: "Eagles", seasonLabel: "2024" } });
    await gameData.saveGameOverlay({ ...createGameOverlay("/film/Game 2"), gameMetadata: { ourTeam: "Nobody", seasonLabel: "2030" } });
    const settings = await seasons.reconcileAllGameSeasons();
    expect(settings.seasons.map((season) => season.seasonLabel)).toEqual(["2024"]);
    const written = fs.fileText(settingsFile);
    await seasons.reconcileAllGameSeasons();
    expect(fs.fileText(settingsFile)).toBe(written);
    expect((await gameData.loadGameOverlay("/film/Game 1")).gameMetadata?.localTeamId).toBeUndefined();
  });

  it("resolves a film's season in one chain call", async () => {
    const { metadata, settings } = await seasons.reconcileZiziSeason({ ourTeam: "Eagles", seasonLabel: "2025" });
    expect(metadata).toMatchObject({ localTeamId: "team_eagles_fb", localSeasonId: settings.seasons[0].localSeasonId, seasonLabel: "2025" });
    fs.putFile(settingsFile, "{ damaged");
    await expect(seasons.reconcileZiziSeason({ ourTeam: "Eagles" })).rejects.toThrow("Could not load workspace settings");
  });

  it("opens a film package once from the package and later from its saved file", async () => {
    const packageFilm = {
      metadata: { displayName: "Week 1", ourTeam: "Eagles", seasonLabel: "2024", sportProfileId: "football", localTeamId: "team_x" },
      virtualClips: [
        { id: "virtual-1", sourceFilePath: "/p/full.mp4", sourceFileName: "full.mp4", startSeconds: 1, endSeconds: 4, displayClipNumber: 3 },
        { id: "virtual-2", sourceFilePath: "/p/full.mp4", sourceFileName: "full.mp4", startSeconds: 5, endSeconds: 9 },
      ],
      virtualFields: { "virtual-1": { DN: "2" } },
    };
    const opened = await seasons.openGameOverlay("/film/package", packageFilm);
    expect(opened.gameMetadata).toMatchObject({ displayName: "Week 1", localTeamId: "team_eagles_fb", seasonLabel: "2024" });
    expect(opened.settings).toEqual({ sportProfileId: "football" });
    expect(Object.keys(opened.virtualClips)).toEqual(["virtual-1", "virtual-2"]);
    expect(opened.clips).toEqual({ "virtual-1": { clipNumber: 3, fields: { DN: "2" } } });
    expect(fs.fileText(fs.appPath(`game-data/${gameIdForFolder("/film/package")}.json`))).toBeDefined();
    expect(JSON.parse(fs.fileText(settingsFile) ?? "").seasons.map((season: { seasonLabel: string }) => season.seasonLabel)).toEqual(["2024"]);
    const again = await seasons.openGameOverlay("/film/package", packageFilm);
    expect(again).toEqual(opened);
  });

  it("returns the stored record unsaved when reconciliation fails", async () => {
    await gameData.saveGameOverlay({ ...createGameOverlay("/film/g"), gameMetadata: { ourTeam: "Eagles" } });
    fs.putFile(settingsFile, "{ damaged");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const overlay = await seasons.openGameOverlay("/film/g");
    expect(overlay.gameMetadata).toEqual({ ourTeam: "Eagles" });
    expect(warn).toHaveBeenCalledWith("Zizi season reconciliation deferred", expect.anything());
  });
});
