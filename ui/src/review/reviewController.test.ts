import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createGameOverlay, gameOverlayJsonText } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import { clipUnavailableInFilmText, overlayLoadWarningText, packageBreakdownText, playlistClipUnavailableText } from "./reviewController";
import { clipDataSaveWarning, hideClipQuestion, hideClipWarning } from "./rowEdits";
import { useReviewController } from "./useReviewController";
import { breakdownOf, createTestReview, deferred, putGame, settle, type TestReview } from "./reviewTestGame";

const gameA = "/film/Game A";
const gameB = "/film/Game B";
const fourClips = ["Clip 001.mp4", "Clip 002 red.mp4", "Clip 003 red.mp4", "Clip 004.mp4"];
const writeFault = "Permission denied (os error 13)";

let t: TestReview;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  t = createTestReview();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  t.uninstall();
  consoleError.mockRestore();
});

const state = () => t.review.getSnapshot();
const row = (id: string): ReviewRow => {
  const found = t.review.rowSets().rows.find((candidate) => candidate.id === id);
  if (!found) throw new Error(`no row ${id}`);
  return found;
};
const failWrites = () =>
  t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("/game-data/") ? writeFault : undefined));

describe("opening and closing a game", () => {
  it("hands a component the current state and renders it again on every change", async () => {
    putGame(t.fs, gameA, fourClips);
    const { result } = renderHook(() => useReviewController(t.review));
    expect(result.current.loadedGame.gameFolder).toBe("");
    await act(() => t.review.openGame(gameA));
    expect(result.current.loadedGame.gameFolder).toBe(gameA);
    act(() => t.review.setSearchText("red"));
    expect(result.current.selectedRowId).toBe("clip-2");
  });

  it("shows only the latest of two opens, whichever finishes first, and never the first one's error", async () => {
    putGame(t.fs, gameB, fourClips);
    const releaseA = t.holdScan(gameA); // Game A does not exist: its scan fails once released.
    const first = t.review.openGame(gameA);
    const second = t.review.openGame(gameB, { rememberRecentGame: true, rootPath: "/film" });
    await expect(second).resolves.toBe(true);
    releaseA();
    await expect(first).resolves.toBe(false);
    expect(state().loadedGame.gameFolder).toBe(gameB);
    expect(state().errorMessage).toBe("");
    expect(state().selectedRowId).toBe("clip-1");
    expect(t.remembered).toEqual([{ path: gameB, rootPath: "/film" }]);
    expect(t.playback.calls.filter((call) => call.startsWith("commitOpen"))).toEqual([`commitOpen ${gameB} angle=Unknown seek=null mode=true`]);
  });

  it("keeps the open game and shows the open error; a start-up reopen stays quiet", async () => {
    putGame(t.fs, gameA, fourClips);
    putGame(t.fs, gameB, [], ["notes.txt"]);
    expect(await t.review.openGame(gameA)).toBe(true);
    expect(await t.review.openGame(gameB)).toBe(false);
    expect(state().loadedGame.gameFolder).toBe(gameA);
    expect(state().errorMessage).toBe(
      "No supported .mp4 videos were found in that folder. Choose a film folder with video files, or a parent folder containing film folders.",
    );
    expect(await t.review.openGame("/film/missing", { suppressError: true })).toBe(false);
    expect(await t.review.openGame("/film/missing")).toBe(false);
    expect(state().errorMessage).toBe(
      "Velic Zizi could not open that game folder. Check that the drive is connected, cloud files are available offline, and try again.",
    );
    expect(state().loadedGame.gameFolder).toBe(gameA);
  });

  it("drops an open that a close overtakes, and the close resets the review and forgets the last game", async () => {
    putGame(t.fs, gameA, fourClips);
    putGame(t.fs, gameB, fourClips);
    await t.review.openGame(gameA);
    t.review.setSearchText("red");
    const release = t.holdScan(gameB);
    const opening = t.review.openGame(gameB);
    t.review.closeGame();
    release();
    await expect(opening).resolves.toBe(false);
    expect(state().loadedGame.gameFolder).toBe("");
    expect(state().gameOverlay).toBeNull();
    expect(state().searchText).toBe("");
    expect(state().selectedRowId).toBe("");
    expect(t.cleared).toBe(1);
    expect(t.playback.calls.slice(-2)).toEqual(["unloadVideo", "resetOnClose"]);
  });

  it("opens with an empty record and the warning when the game data file cannot be read", async () => {
    putGame(t.fs, gameA, fourClips);
    t.fs.putFile(t.dataFilePath(gameA), "{ not json");
    expect(await t.review.openGame(gameA)).toBe(true);
    expect(state().overlayWarning).toBe(overlayLoadWarningText);
    expect(state().gameOverlay?.clips).toEqual({});
  });

  it("loads the only breakdown, or the preferred one, and none of two", async () => {
    putGame(t.fs, gameA, fourClips, ["plays.csv"]);
    t.breakdowns.set(`${gameA}/plays.csv`, breakdownOf("ODK", ["O", "D", "K", "O"]));
    await t.review.openGame(gameA);
    expect(state().loadedGame.breakdownFile).toBe(`${gameA}/plays.csv`);
    expect(row("clip-2").values.ODK).toBe("D");

    putGame(t.fs, gameB, fourClips, ["first.csv", "second.csv"]);
    t.breakdowns.set(`${gameB}/second.csv`, new Error("Unsupported file"));
    await t.review.openGame(gameB);
    expect(state().loadedGame.breakdownFile).toBe("");
    await t.review.openGame(gameB, { preferredBreakdownFile: `${gameB.toUpperCase()}/SECOND.CSV` });
    expect(state().loadedGame.breakdownFile).toBe("");
    expect(state().breakdownReadWarning).toBe(
      "Velic Zizi could not read second.csv. Choose another breakdown file, or keep reviewing the video clips without one.",
    );
    expect(state().selectedRowId).toBe("clip-1");
  });

  it("drops a breakdown read that another choice or a close overtook", async () => {
    putGame(t.fs, gameA, fourClips, ["first.csv", "second.csv"]);
    await t.review.openGame(gameA);
    const slow = deferred<ReturnType<typeof breakdownOf>>();
    t.breakdowns.set(`${gameA}/first.csv`, slow);
    t.breakdowns.set(`${gameA}/second.csv`, breakdownOf("ODK", ["K"]));
    const firstChoice = t.review.chooseDetectedBreakdown(`${gameA}/first.csv`);
    await t.review.chooseDetectedBreakdown(`${gameA}/second.csv`);
    slow.resolve(breakdownOf("ODK", ["O", "O"]));
    await firstChoice;
    expect(state().loadedGame.breakdownFile).toBe(`${gameA}/second.csv`);
    expect(row("clip-1").values.ODK).toBe("K");

    const again = deferred<ReturnType<typeof breakdownOf>>();
    t.breakdowns.set(`${gameA}/first.csv`, again);
    const late = t.review.loadBreakdownFile(`${gameA}/first.csv`);
    t.review.closeGame();
    again.reject(new Error("late failure"));
    await late;
    expect(state().loadedGame.gameFolder).toBe("");
    expect(state().breakdownReadWarning).toBe("");
  });

  it("chooses a breakdown file through the open dialog, and only shows the package message for a package", async () => {
    putGame(t.fs, gameA, fourClips);
    await t.review.openGame(gameA);
    t.breakdowns.set("/elsewhere/plays.xlsx", breakdownOf("ODK", ["O"]));
    t.dialogs.open.mockResolvedValueOnce("/elsewhere/plays.xlsx");
    await t.review.selectBreakdownFile();
    expect(t.dialogs.open).toHaveBeenCalledWith({ title: "Select Breakdown File", multiple: false, directory: false });
    expect(state().loadedGame.breakdownFile).toBe("/elsewhere/plays.xlsx");

    t.review.dismissImportNotice("no-breakdown-file");
    await t.review.chooseDetectedBreakdown("");
    expect(state().loadedGame.rows).toEqual([]);
    expect(state().selectedRowId).toBe("");
    expect(state().dismissedNoticeKeys).toEqual([]);
    expect(packageBreakdownText).toBe("This package uses its saved breakdown. Edit fields in the review table.");
  });
});

describe("opening for playback across games", () => {
  it("starts on the last angle with the time jump, and leaves the playlist modes alone", async () => {
    putGame(t.fs, gameA, ["Wide - Clip 001.mp4", "Tight - Clip 001.mp4", "Wide - Clip 002.mp4"]);
    await t.review.openGame(gameA);
    expect(t.playback.calls.at(-1)).toBe(`commitOpen ${gameA} angle=Tight seek=null mode=true`);
    t.playback.calls.length = 0;
    const opened = await t.review.openGame(gameA, {
      preferredRowId: "clip-1",
      sourcePlayback: { isCurrent: () => true, options: { allAnglesStart: "last", timeSeek: { position: "from-end", seconds: 12 } } },
    });
    expect(opened).toBe(true);
    expect(t.playback.calls).not.toContain("leavePlaylistModes");
    expect(t.playback.calls.at(-1)).toBe(
      `commitOpen ${gameA} angle=Wide seek=${JSON.stringify({ rowId: "clip-1", position: "from-end", seconds: 12 })} mode=false`,
    );
    expect(state().navigationScrollTarget).toBe("clip-1");
  });

  it("removes a reference whose clip is gone and keeps the open game; an ordinary open reopens with the line", async () => {
    putGame(t.fs, gameA, fourClips);
    putGame(t.fs, gameB, fourClips);
    await t.review.openGame(gameA);
    const sourcePlayback = { isCurrent: () => true, options: {} };
    expect(await t.review.openGame(gameB, { preferredRowId: "clip-9", sourcePlayback })).toBe(false);
    expect(t.playback.calls).toContain(`removeCrossGameItem ${gameB} clip-9`);
    expect(state().errorMessage).toBe(playlistClipUnavailableText);
    expect(state().loadedGame.gameFolder).toBe(gameA);

    expect(await t.review.openGame(gameB, { preferredRowId: "clip-9" })).toBe(true);
    expect(state().errorMessage).toBe(clipUnavailableInFilmText);
    expect(state().selectedRowId).toBe("clip-1");
  });

  it("abandons an open the playlist cursor has left, and marks an unreadable game unavailable", async () => {
    putGame(t.fs, gameA, fourClips);
    let wanted = true;
    const release = t.holdScan(gameA);
    const opening = t.review.openGame(gameA, { sourcePlayback: { isCurrent: () => wanted, options: {} } });
    wanted = false;
    release();
    expect(await opening).toBe(false);
    expect(state().loadedGame.gameFolder).toBe("");

    t.fs.putFile(t.dataFilePath(gameA), "[broken");
    expect(await t.review.openGame(gameA, { sourcePlayback: { isCurrent: () => true, options: {} } })).toBe(false);
    expect(t.playback.calls).toContain(`markGameUnavailable ${gameA}`);
  });
});

describe("row edits and the write queue", () => {
  beforeEach(async () => {
    putGame(t.fs, gameA, fourClips);
    await t.review.openGame(gameA);
  });

  it("writes two quick toggles in order and ends in the second state", async () => {
    t.gate.held = true;
    const on = t.review.setRowFavorite(row("clip-1"), true);
    expect(row("clip-1").userData?.favorite).toBe(true);
    expect(state().rowSaveStatus).toBe("Saving...");
    const off = t.review.setRowFavorite(row("clip-1"), false);
    t.gate.releaseAll();
    expect(await Promise.all([on, off])).toEqual([true, true]);
    expect(state().rowSaveStatus).toBe("Saved");
    expect(t.stored(gameA)?.clips["clip-1"]).toBeUndefined();
    expect(row("clip-1").userData).toBeNull();
  });

  it("rolls a failed write back, announces it, warns and logs", async () => {
    const removeFault = failWrites();
    expect(await t.review.setRowNotes(row("clip-2"), "  watch the guard ")).toBe(false);
    expect(row("clip-2").userData).toBeNull();
    expect(state().rowSaveStatus).toBe("Save failed");
    expect(state().overlayWarning).toBe(clipDataSaveWarning);
    expect(consoleError).toHaveBeenCalledWith("Game data overlay save error", { gameFolder: gameA, rowId: "clip-2", message: writeFault });
    removeFault();
    expect(await t.review.setRowNotes(row("clip-2"), "  watch the guard ")).toBe(true);
    expect(t.stored(gameA)?.clips["clip-2"]?.notes).toBe("watch the guard");
    expect(state().overlayWarning).toBe("");
  });

  it("after two failures in a row shows what is on disk, not the first unstored change", async () => {
    await t.review.setRowFieldValue(row("clip-3"), "ODK", "O");
    const onDisk = t.storedText(gameA);
    t.gate.held = true;
    const removeFault = failWrites();
    const first = t.review.setRowFavorite(row("clip-1"), true);
    const second = t.review.setRowFieldValue(row("clip-2"), "ODK", "D");
    t.gate.releaseAll();
    expect(await Promise.all([first, second])).toEqual([false, false]);
    removeFault();
    expect(t.storedText(gameA)).toBe(onDisk);
    expect(row("clip-1").userData).toBeNull();
    expect(row("clip-2").userData).toBeNull();
    expect(row("clip-3").values.ODK).toBe("O");
  });

  it("keeps an earlier failed change when a later write built on it succeeds", async () => {
    t.gate.held = true;
    const removeFault = failWrites();
    const first = t.review.setRowFavorite(row("clip-1"), true);
    const second = t.review.setRowFieldValue(row("clip-2"), "DN", "3");
    await settle();
    t.gate.releaseOne();
    expect(await first).toBe(false);
    removeFault();
    t.gate.releaseAll();
    expect(await second).toBe(true);
    expect(row("clip-1").userData?.favorite).toBe(true);
    expect(t.stored(gameA)?.clips["clip-1"]?.favorite).toBe(true);
    expect(t.stored(gameA)?.clips["clip-2"]?.fields).toEqual({ DN: "3" });
  });

  it("answers a cell edit: false for a row without a clip, an empty value removes the user's value", async () => {
    expect(await t.review.saveCellEdit({ ...row("clip-1"), clips: [] }, "ODK", "O")).toBe(false);
    expect(await t.review.saveCellEdit(row("clip-1"), "__proto__", " O ")).toBe(true);
    expect(Object.hasOwn(t.stored(gameA)?.clips["clip-1"]?.fields ?? {}, "__proto__")).toBe(true);
    expect(await t.review.saveCellEdit(row("clip-1"), "__proto__", "  ")).toBe(true);
    expect(t.stored(gameA)?.clips["clip-1"]).toBeUndefined();
  });

  it("reads a reopened game again when an edit was queued during the opening", async () => {
    const release = t.holdScan(gameA);
    const reopening = t.review.openGame(gameA);
    await settle();
    t.gate.held = true;
    const edit = t.review.setRowFavorite(row("clip-4"), true);
    release();
    await settle();
    expect(state().gameOverlay?.clips["clip-4"]?.favorite).toBe(true);
    t.gate.releaseAll();
    expect(await edit).toBe(true);
    expect(await reopening).toBe(true);
    expect(row("clip-4").userData?.favorite).toBe(true);
    await t.review.setRowNotes(row("clip-1"), "later");
    expect(t.stored(gameA)?.clips["clip-4"]?.favorite).toBe(true);
  });

  // The edit is made in game A while game B opens; its write settles once B is open.
  it.each<[string, boolean, () => Promise<unknown>]>([
    ["a favourite that is written", false, () => t.review.setRowFavorite(row("clip-1"), true)],
    ["a note whose write fails", true, () => t.review.setRowNotes(row("clip-2"), "watch the guard")],
    ["a hide whose write fails", true, () => t.review.removeReviewRow(row("clip-3"))],
    ["a sport choice whose write fails", true, () => t.review.changeGameSport("soccer")],
  ])("shows the result of %s only in its own game, not in the game opened meanwhile", async (_name, fails, edit) => {
    putGame(t.fs, gameB, fourClips);
    const releaseScan = t.holdScan(gameB);
    const opening = t.review.openGame(gameB);
    await settle();
    t.gate.held = true;
    if (fails) failWrites();
    const editing = edit();
    releaseScan();
    expect(await opening).toBe(true);
    t.gate.releaseAll();
    await editing;
    expect(state()).toMatchObject({ rowSaveStatus: "", overlayWarning: "", selectedRowId: "clip-1" });
    expect(state().loadedGame.gameFolder).toBe(gameB);
    expect(state().gameOverlay?.clips).toEqual({});
  });

  it("changes the sport at once, empties the quick filters and keeps the choice on a failed write", async () => {
    t.review.toggleQuickFilterValue("odk", "O");
    await t.review.changeGameSport("football");
    expect(state().quickFilters.odk).toEqual(["O"]);
    failWrites();
    await t.review.changeGameSport("soccer");
    expect(state().gameOverlay?.settings.sportProfileId).toBe("soccer");
    expect(state().quickFilters.odk).toEqual([]);
    expect(state().overlayWarning).toBe("Velic Zizi could not save this game's sport profile preference.");
    expect(consoleError).toHaveBeenCalledWith("Sport profile save error", { gameFolder: gameA, sportProfileId: "soccer", message: writeFault });
  });
});

describe("hiding and restoring clips", () => {
  beforeEach(async () => {
    putGame(t.fs, gameA, fourClips);
    await t.review.openGame(gameA);
  });

  it("moves the selection within the shown rows while a search is active, and unloads when none is left", async () => {
    t.review.setSearchText("red");
    expect(state().selectedRowId).toBe("clip-2");
    t.review.selectRow(row("clip-3"));
    await t.review.removeReviewRow(row("clip-3"));
    expect(t.confirmQuestions).toEqual([hideClipQuestion]);
    expect(state().selectedRowId).toBe("clip-2");
    expect(state().rowSaveStatus).toBe("Clip hidden.");
    await t.review.removeReviewRow(row("clip-2"));
    expect(state().selectedRowId).toBe("");
    expect(t.playback.calls.slice(-2)).toEqual(["unloadVideo", "stopPlayback"]);
    expect(t.stored(gameA)?.settings.hiddenClipIds).toEqual(["clip-3", "clip-2"]);
  });

  it("changes nothing when the question is declined", async () => {
    t.confirmAnswers.push(false);
    await t.review.removeReviewRow(row("clip-1"));
    expect(t.storedText(gameA)).toBeUndefined();
    expect(state().selectedRowId).toBe("clip-1");
  });

  it("ends an emptied per-game playlist and moves within the whole game; a failed hide brings it all back", async () => {
    const withPlaylist = { ...createGameOverlay(gameA), playlists: [{ id: "playlist-1", name: "Reds", createdAt: "", updatedAt: "", clipIds: ["clip-2"] }] };
    t.fs.putFile(t.dataFilePath(gameA), gameOverlayJsonText(withPlaylist));
    await t.review.openGame(gameA);
    t.review.setActivePlaylistId("playlist-1");
    expect(state().selectedRowId).toBe("clip-2");
    t.review.toggleManualSelection(row("clip-2"), true);

    const removeFault = failWrites();
    await t.review.removeReviewRow(row("clip-2"));
    expect(state()).toMatchObject({ activePlaylistId: "playlist-1", selectedRowId: "clip-2", manualSelectedClipIds: ["clip-2"], rowSaveStatus: "Save failed", overlayWarning: hideClipWarning });
    removeFault();

    await t.review.removeReviewRow(row("clip-2"));
    expect(state()).toMatchObject({ activePlaylistId: "", selectedRowId: "clip-3", manualSelectedClipIds: [] });
    expect(t.stored(gameA)?.playlists[0]?.clipIds).toEqual([]);
  });

  it("restores one clip with its selection, and restores all with ids whose clips are gone", async () => {
    await t.review.removeReviewRow(row("clip-2"));
    await t.review.restoreHiddenClip("clip-2");
    expect(state().selectedRowId).toBe("clip-2");
    expect(state().rowSaveStatus).toBe("Clip restored.");

    const stale = { ...createGameOverlay(gameA), settings: { hiddenClipIds: ["clip-9", "clip-3", "clip-4"] } };
    t.fs.putFile(t.dataFilePath(gameA), gameOverlayJsonText(stale));
    await t.review.openGame(gameA);
    await t.review.restoreAllHiddenClips();
    expect(state().selectedRowId).toBe("clip-3");
    expect(state().rowSaveStatus).toBe("Hidden clips restored.");
    expect(t.stored(gameA)?.settings.hiddenClipIds).toBeUndefined();

    t.fs.putFile(t.dataFilePath(gameA), gameOverlayJsonText({ ...stale, settings: { hiddenClipIds: ["clip-9"] } }));
    await t.review.openGame(gameA);
    t.review.selectRow(row("clip-4"));
    await t.review.restoreAllHiddenClips();
    expect(state().selectedRowId).toBe("clip-4");
    expect(t.stored(gameA)?.settings.hiddenClipIds).toBeUndefined();
  });
});

describe("a game data file that cannot be read", () => {
  const kinds: Array<[string, Uint8Array]> = [
    ["broken JSON", new TextEncoder().encode('{"clips": {"clip-1": {"clipNumber": 1, "notes": "half a no')],
    ["JSON that is not an object", new TextEncoder().encode('["clip-1", "clip-2"]')],
    ["bytes that are not UTF-8", Uint8Array.of(0x7b, 0x22, 0x6e, 0xff, 0xfe, 0x22, 0x7d)],
  ];

  it.each(kinds)("opens with the warning and is kept byte for byte before the first edit replaces it (%s)", async (_kind, bytes) => {
    putGame(t.fs, gameA, fourClips);
    t.fs.putBytes(t.dataFilePath(gameA), bytes);
    expect(await t.review.openGame(gameA)).toBe(true);
    expect(state().overlayWarning).toBe(overlayLoadWarningText);
    expect(state().gameOverlay?.clips).toEqual({});
    expect(await t.review.setRowFavorite(row("clip-1"), true)).toBe(true);
    const kept = t.fs.filesIn(t.fs.appPath("game-data")).filter((file) => file.includes(".json.unreadable-"));
    expect(kept).toHaveLength(1);
    expect(t.fs.fileBytes(kept[0] as string)).toEqual(bytes);
    expect(t.stored(gameA)?.clips["clip-1"]?.favorite).toBe(true);
  });

  it.each(kinds)("stays untouched when it cannot be kept, and the edit fails visibly (%s)", async (_kind, bytes) => {
    putGame(t.fs, gameA, fourClips);
    t.fs.putBytes(t.dataFilePath(gameA), bytes);
    await t.review.openGame(gameA);
    t.fs.addFault((_command, path) => (path.includes(".json.unreadable-") ? writeFault : undefined));
    expect(await t.review.setRowFavorite(row("clip-1"), true)).toBe(false);
    expect(state()).toMatchObject({ rowSaveStatus: "Save failed", overlayWarning: clipDataSaveWarning });
    expect(row("clip-1").userData).toBeNull();
    expect(t.fs.fileBytes(t.dataFilePath(gameA))).toEqual(bytes);
    expect(t.fs.filesIn(t.fs.appPath("game-data"))).toEqual([t.dataFilePath(gameA)]);
  });
});

describe("a film package", () => {
  const packageFolder = "/film/Package";
  const clip = (number: number) => ({ name: `Clip ${number}.mp4`, path: `${packageFolder}/media/000${number}/Clip ${number}.mp4`, clipNumber: number, angle: "Wide" });
  const packageRow = (number: number, values: Record<string, string>): ReviewRow => ({
    id: `clip-${number}`,
    rowKind: "physical",
    clipNumber: number,
    playNumber: number,
    clipName: `Clip ${number}.mp4`,
    clipPath: clip(number).path,
    clips: [clip(number)],
    hasMetadata: true,
    metadataRowIndex: number,
    status: "matched",
    values,
  });

  it("writes its first record through the queue, reads its columns from the rows and keeps its breakdown", async () => {
    t.uninstall();
    t = createTestReview({}, new Map([[packageFolder, { metadata: { displayName: "Package" }, clips: [clip(1), clip(2)], sourceVideos: [], rows: [packageRow(1, { ODK: "O" }), packageRow(2, { DN: "2", ODK: "D" })], virtualClips: [], virtualFields: {} }]]));
    putGame(t.fs, packageFolder, [], ["velic-film-package.json"]);
    t.gate.held = true;
    const opening = t.review.openGame(packageFolder);
    await settle();
    expect(t.gate.pending).toBe(1);
    t.gate.releaseAll();
    expect(await opening).toBe(true);
    expect(t.storedText(packageFolder)).toBeDefined();
    expect(state().loadedGame).toMatchObject({ columns: ["ODK", "DN"], playNumberColumn: null, breakdownFiles: [] });
    expect(state().loadedGame.packageRows).toHaveLength(2);

    await t.review.selectBreakdownFile();
    expect(t.dialogs.open).not.toHaveBeenCalled();
    expect(state().errorMessage).toBe(packageBreakdownText);
    t.review.selectRow(row("clip-2"));
    await t.review.chooseDetectedBreakdown("");
    expect(state().selectedRowId).toBe("clip-2");
  });
});

describe("shown columns", () => {
  it("hides a column for the game's sport, empties the quick filter it feeds, and keeps the choice across games", async () => {
    putGame(t.fs, gameA, fourClips, ["plays.csv"]);
    t.breakdowns.set(`${gameA}/plays.csv`, breakdownOf("PLAY TYPE", ["Run", "Pass", "Run", "Pass"]));
    await t.review.openGame(gameA);
    t.review.toggleQuickFilterValue("playType", "pass");
    t.review.toggleQuickFilterValue("odk", "O");
    expect(t.review.rowSets().shownRows.map((shown) => shown.id)).toEqual([]);

    t.review.toggleColumnVisibility("PLAY TYPE", false);
    expect(state().quickFilters.playType).toEqual([]);
    expect(state().quickFilters.odk).toEqual(["O"]);
    expect(JSON.parse(localStorage.getItem("morvane.columnVisibility") ?? "{}").profiles.football.hiddenDefaultColumnNames).toEqual(["playtype"]);

    // The choice belongs to the computer: closing and opening another game keep it; a reset forgets it.
    t.review.closeGame();
    putGame(t.fs, gameB, fourClips);
    await t.review.openGame(gameB);
    expect(state().columnVisibility.profiles.football?.hiddenDefaultColumnNames).toEqual(["playtype"]);
    t.review.resetColumns();
    expect(state().columnVisibility.profiles).toEqual({});
    expect(localStorage.getItem("morvane.columnVisibility")).toBeNull();
  });
});

describe("row sets after an edit of one row", () => {
  const shownIds = () => t.review.rowSets().shownRows.map((shown) => shown.id);
  const navigationIds = () => t.review.rowSets().navigationRows.map((shown) => shown.id);

  // A search for "pass" over PLAY TYPE Run, Pass, Run, Pass: clips 2 and 4 shown.
  it.each([
    { edit: "a value that stops matching", id: "clip-2", value: "Run", shown: ["clip-4"] },
    { edit: "a value that starts matching", id: "clip-1", value: "Pass rush", shown: ["clip-1", "clip-2", "clip-4"] },
    { edit: "a value of a shown row that still matches", id: "clip-4", value: "Play action pass", shown: ["clip-2", "clip-4"] },
    { edit: "a value of a row not shown that still does not match", id: "clip-3", value: "Draw", shown: ["clip-2", "clip-4"] },
  ])("follow $edit", async ({ id, value, shown }) => {
    putGame(t.fs, gameA, fourClips, ["plays.csv"]);
    t.breakdowns.set(`${gameA}/plays.csv`, breakdownOf("PLAY TYPE", ["Run", "Pass", "Run", "Pass"]));
    await t.review.openGame(gameA);
    t.review.setSearchText("pass");
    expect(shownIds()).toEqual(["clip-2", "clip-4"]);
    const untouched = t.review.rowSets().rows.find((candidate) => candidate.id !== id)!;

    expect(await t.review.saveCellEdit(row(id), "PLAY TYPE", value)).toBe(true);
    expect(shownIds()).toEqual(shown);
    expect(navigationIds()).toEqual(shown);
    expect(row(id).values["PLAY TYPE"]).toBe(value);
    // Every set holds the edited row as it is now, and every other row as it was.
    for (const list of [t.review.rowSets().shownRows, t.review.rowSets().navigationRows, t.review.rowSets().playableRows]) {
      for (const member of list) expect(member).toBe(row(member.id));
    }
    expect(row(untouched.id)).toBe(untouched);

    t.review.setSearchText("");
    expect(shownIds()).toEqual(["clip-1", "clip-2", "clip-3", "clip-4"]);
  });
});
