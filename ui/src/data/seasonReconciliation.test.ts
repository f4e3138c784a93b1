import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { gameIdForFolder, createGameOverlay } from "../records/gameData";
import { createGameDataStore, type GameDataStore } from "./gameDataStore";
import { createWorkspaceSettingsFileStore } from "./workspaceSettingsFile";
import { createSeasonReconciliation, type SeasonReconciliation } from "./seasonReconciliation";
import { installMemoryFs, type MemoryFs } from "./testing/memoryFs";
import { eaglesFootball, workspace } from "./testing/workspaceFixture";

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
