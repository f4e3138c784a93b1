import { describe, expect, it } from "vitest";
import { gameOverlayJsonText } from "../records/gameData";
import { deferred, putGame } from "../review/reviewTestGame";
import { virtualClipSaveWarning } from "./playerVirtualClips";
import { createTestPlayer, oneAngleFiles, openTestPlayer, playerTestHooks, testFolder, twoAngleFiles, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
const warn = playerTestHooks(() => p);

const state = () => p.player.getSnapshot();
const selectedRowId = () => p.t.review.getSnapshot().selectedRowId;

async function openGame(files: readonly string[], options: Parameters<typeof createTestPlayer>[0] = {}) {
  p = await openTestPlayer(files, options);
}

describe("saving a virtual clip", () => {
  async function markOnSourceVideo() {
    await openGame(["Game Film.mp4", ...oneAngleFiles(2)]);
    p.t.review.selectRowForPlayback(p.t.review.rowSets().rows.find((row) => row.rowKind === "sourceVideo")!.id, false);
    p.render();
    p.video.loadMetadata(3600);
    p.video.reach(65.4);
    p.player.markVirtualClipIn();
    p.video.reach(130);
    p.player.markVirtualClipOut();
  }

  it("stores the marked range, selects the new row and plays it", async () => {
    await markOnSourceVideo();
    const sourceRowId = selectedRowId();
    await p.player.saveVirtualClip();
    p.render();
    expect(p.snapshot).toHaveBeenCalledWith("beforeMetadataChange");
    const stored = Object.values(p.t.stored(testFolder)!.virtualClips);
    expect(stored).toEqual([
      expect.objectContaining({
        sourceVideoId: sourceRowId,
        sourceFilePath: `${testFolder}/Game Film.mp4`,
        sourceRelativePath: "Game Film.mp4",
        sourceFileName: "Game Film.mp4",
        startSeconds: 65.4,
        endSeconds: 130,
        name: "Virtual 1:05-2:10",
        source: "manual",
      }),
    ]);
    expect(selectedRowId()).toBe(stored[0]!.id);
    expect(state()).toMatchObject({ virtualClipStatus: "Clip saved.", virtualClipMarkIn: null, virtualClipMarkOut: null, selectedAngle: "Virtual" });
    p.video.loadMetadata(3600);
    expect(p.video.calls.at(-1)).toBe("play@65.4x1");
  });

  it("says so when the recovery snapshot could not be written, and still saves", async () => {
    await markOnSourceVideo();
    p.snapshot.mockResolvedValueOnce(false);
    await p.player.saveVirtualClip();
    expect(state().virtualClipStatus).toBe("Clip saved. Automatic recovery snapshot could not be created.");
    expect(Object.keys(p.t.stored(testFolder)?.virtualClips ?? {})).toHaveLength(1);
  });

  it("keeps the new row and the marks when the write fails", async () => {
    await markOnSourceVideo();
    const before = p.t.storedText(testFolder);
    p.t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("/game-data/") ? "Is a directory (os error 21)" : undefined));
    await p.player.saveVirtualClip();
    expect(state()).toMatchObject({ virtualClipStatus: "Save failed.", virtualClipMarkIn: 65.4, virtualClipMarkOut: 130 });
    expect(p.t.review.getSnapshot().overlayWarning).toBe(virtualClipSaveWarning);
    expect(p.t.review.rowSets().rows.some((row) => row.rowKind === "virtual")).toBe(true);
    expect(p.t.storedText(testFolder)).toBe(before);
    expect(warn).toHaveBeenCalledWith("Virtual clip save error", {
      gameFolder: testFolder,
      sourceFilePath: `${testFolder}/Game Film.mp4`,
      message: expect.stringContaining("os error 21"),
    });
  });

  it.each([
    ["no marks", null, null, "Set Mark In and Mark Out first."],
    ["marks under a second apart", 10, 10.8, "Clip must be at least 1 second."],
  ])("refuses %s", async (_name, markIn, markOut, text) => {
    await markOnSourceVideo();
    p.player.clearVirtualClipMarks();
    if (markIn !== null) {
      p.video.reach(markIn);
      p.player.markVirtualClipIn();
      p.video.reach(markOut as number);
      p.player.markVirtualClipOut();
    }
    await p.player.saveVirtualClip();
    expect(state().virtualClipStatus).toBe(text);
    expect(gameOverlayJsonText).toBeDefined();
  });
});

describe("marks belong to one video", () => {
  const otherGame = "/film/Other Game";

  async function markInOnFirstRow() {
    await openGame(twoAngleFiles(2));
    p.video.loadMetadata(20);
    p.video.reach(2);
    p.player.markVirtualClipIn();
    expect(state().virtualClipMarkIn).toBe(2);
  }

  it.each<[string, () => Promise<void>]>([
    ["another row by a click", async () => p.t.review.selectRow(p.row("clip-2"))],
    ["another row by a Right tap", async () => void p.player.navigateRow(1)],
    ["another angle of the row", async () => p.player.reviewPlayback.setSelectedAngle!("Tight")],
    [
      "another game",
      async () => {
        putGame(p.t.fs, otherGame, twoAngleFiles(2));
        await p.t.review.openGame(otherGame);
      },
    ],
  ])("a Mark In is dropped when %s is selected, so Save Clip cannot join it to a Mark Out there", async (_name, select) => {
    await markInOnFirstRow();
    await select();
    p.render();
    expect(state()).toMatchObject({ virtualClipMarkIn: null, virtualClipMarkOut: null });
    p.video.loadMetadata(20);
    p.video.reach(6);
    p.player.markVirtualClipOut();
    await p.player.saveVirtualClip();
    expect(state().virtualClipStatus).toBe("Set Mark In and Mark Out first.");
    expect(p.t.review.rowSets().rows.some((row) => row.rowKind === "virtual")).toBe(false);
  });

  it("keeps both marks while the same clip stays selected (a panel mounted anew reloads it)", async () => {
    await markInOnFirstRow();
    p.video.reach(5);
    p.player.markVirtualClipOut();
    p.player.attachElements({ video: () => p.video as unknown as HTMLVideoElement, frame: () => null });
    p.render();
    expect(state()).toMatchObject({ virtualClipMarkIn: 2, virtualClipMarkOut: 5 });
  });
});

describe("a virtual clip saved while another game opens", () => {
  const otherGame = "/film/Other Game";

  /** Marks 100 s to 130 s of the source video and saves, holding the recovery snapshot. */
  async function saveWithHeldSnapshot() {
    await openGame(["Game Film.mp4", ...oneAngleFiles(2)]);
    p.t.review.selectRow(p.t.review.rowSets().rows.find((row) => row.rowKind === "sourceVideo")!);
    p.render();
    p.video.loadMetadata(3600);
    p.video.reach(100);
    p.player.markVirtualClipIn();
    p.video.reach(130);
    p.player.markVirtualClipOut();
    const snapshot = deferred<boolean>();
    p.snapshot.mockReturnValueOnce(snapshot.promise);
    const saving = p.player.saveVirtualClip();
    expect(state().virtualClipStatus).toBe("Saving clip...");
    putGame(p.t.fs, otherGame, oneAngleFiles(3));
    expect(await p.t.review.openGame(otherGame)).toBe(true);
    p.render();
    return { saving, releaseSnapshot: () => snapshot.resolve(true) };
  }

  it("is written to its own game's file and changes nothing in the game opened meanwhile", async () => {
    const { saving, releaseSnapshot } = await saveWithHeldSnapshot();
    releaseSnapshot();
    await saving;
    p.render();
    expect(p.t.review.getSnapshot().loadedGame.gameFolder).toBe(otherGame);
    expect(selectedRowId()).toBe("clip-1");
    expect(p.selected()).toMatchObject({ rowId: "clip-1", angle: "Unknown" });
    expect(state().virtualClipStatus).toBe("");
    expect(p.t.review.rowSets().rows.some((row) => row.rowKind === "virtual")).toBe(false);
    expect(p.t.stored(otherGame)?.virtualClips ?? {}).toEqual({});
    expect(Object.values(p.t.stored(testFolder)!.virtualClips)).toEqual([expect.objectContaining({ startSeconds: 100, endSeconds: 130 })]);
  });

  it("shows a failed write in no other game, and still logs it", async () => {
    const { saving, releaseSnapshot } = await saveWithHeldSnapshot();
    p.t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("/game-data/") ? "Is a directory (os error 21)" : undefined));
    releaseSnapshot();
    await saving;
    expect(state().virtualClipStatus).toBe("");
    expect(p.t.review.getSnapshot().overlayWarning).toBe("");
    expect(warn).toHaveBeenCalledWith("Virtual clip save error", expect.objectContaining({ gameFolder: testFolder }));
  });
});
