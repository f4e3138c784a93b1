import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { createGameOverlay } from "../records/gameData";
import { tourSteps } from "../tour/tourSteps";
import { composeAppServices, guidedTourStepCount } from "./services";

describe("the composed stores", () => {
  let fs: MemoryFs;
  beforeEach(() => {
    fs = installMemoryFs();
  });
  afterEach(() => fs.uninstall());

  it("share one game data store and one settings file between the data, the snapshots and the export", async () => {
    const services = composeAppServices();
    await services.gameData.saveGameOverlay({ ...createGameOverlay("/film/Game 1"), gameMetadata: { ourTeam: "Eagles", seasonLabel: "2024" } });
    await services.settingsFile.updateWorkspaceSettings({ workspace: { organizationName: "Larkfen" } });

    expect(await services.takeAutomaticSnapshot("beforeResetLibraries")).toBe(true);
    const [snapshot] = fs.filesIn(fs.appPath("metadata-snapshots"));
    const written = JSON.parse(fs.fileText(snapshot)!);
    expect(written.gameOverlays.map((overlay: { gameFolderPath: string }) => overlay.gameFolderPath)).toEqual(["/film/Game 1"]);
    expect(written.workspaceSettings.workspace.organizationName).toBe("Larkfen");

    const exportServices = await services.loadExportServices();
    expect(await services.loadExportServices()).toBe(exportServices);
    await expect(exportServices.resolve("gone")).rejects.toThrow("This saved playlist is no longer available.");
  });

  it("takes the start-up snapshot once per composition", async () => {
    const first = composeAppServices();
    await first.gameData.saveGameOverlay(createGameOverlay("/film/Game 1"));
    await first.takeAutomaticSnapshot("startup");
    await first.takeAutomaticSnapshot("startup");
    expect(fs.filesIn(fs.appPath("metadata-snapshots"))).toHaveLength(1);
    await new Promise((resolve) => setTimeout(resolve, 5));
    await composeAppServices().takeAutomaticSnapshot("startup");
    expect(fs.filesIn(fs.appPath("metadata-snapshots"))).toHaveLength(2);
  });
});

describe("the guided tour's step count", () => {
  it("is the number of the tour's steps", () => {
    expect(guidedTourStepCount).toBe(tourSteps.length);
  });
});
