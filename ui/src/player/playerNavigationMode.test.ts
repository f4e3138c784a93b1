import { describe, expect, it } from "vitest";
import { settle } from "../review/reviewTestGame";
import { navigationModeSaveWarning } from "./playerNavigationMode";
import { createTestPlayer, oneAngleFiles, openTestPlayer, playerTestHooks, testFolder, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
const warn = playerTestHooks(() => p);

const state = () => p.player.getSnapshot();

async function openGame(files: readonly string[], options: Parameters<typeof createTestPlayer>[0] = {}) {
  p = await openTestPlayer(files, options);
}

describe("the navigation mode", () => {
  it("saves a hand choice in the game's data file and shows a failed save's warning", async () => {
    await openGame(oneAngleFiles(6));
    p.player.changeNavigationMode("time");
    await settle();
    expect(p.t.stored(testFolder)?.settings.playbackNavigationMode).toBe("time");
    p.t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("/game-data/") ? "Permission denied (os error 13)" : undefined));
    p.player.changeNavigationMode("clips");
    await settle();
    expect(state().navigationMode).toBe("clips");
    expect(p.t.review.getSnapshot().overlayWarning).toBe(navigationModeSaveWarning);
    expect(warn).toHaveBeenCalledWith("Navigation mode save error", { gameFolder: testFolder, message: expect.stringContaining("os error 13") });
  });

  it("turns to Time when a long clip plays among few rows, unless the mode is fixed", async () => {
    await openGame(oneAngleFiles(6));
    expect(state().navigationMode).toBe("clips");
    p.video.loadMetadata(360);
    expect(state().navigationMode).toBe("time");
    p.player.changeNavigationMode("clips");
    p.player.navigateRow(1);
    p.render();
    p.video.loadMetadata(400);
    expect(state().navigationMode).toBe("clips");
  });
});

describe("the navigation mode around playlist playback", () => {
  it("plays Favorites in Clips mode without saving, then returns to the game's own mode", async () => {
    await openGame(oneAngleFiles(2));
    expect(state().navigationMode).toBe("time");
    p.video.loadMetadata(10);
    p.player.startPlaylistPlayback();
    expect(state()).toMatchObject({ navigationMode: "clips", playbackStatus: "Paused" });
    expect(p.video.paused).toBe(true);
    p.player.restoreGameNavigationMode();
    expect(state().navigationMode).toBe("time");
    expect(p.t.stored(testFolder)?.settings.playbackNavigationMode).toBeUndefined();
  });
});
