import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createGamePlaylist } from "../data/clipUserData";
import { createGameOverlay } from "../records/gameData";
import type { StatusMessage } from "../records/statusMessage";
import { createTestReview, putGame, settle, type TestReview } from "../review/reviewTestGame";
import { deleteGamePlaylistQuestion } from "./perGamePlaylists";
import { usePerGamePlaylists, type PerGamePlaylists } from "./usePerGamePlaylists";

const game = "/film/Week 2";
const nineClips = Array.from({ length: 9 }, (_, index) => `Clip 00${index + 1}${[1, 4, 6].includes(index) ? " red" : ""}.mp4`);
const writeFault = "Permission denied (os error 13)";

let t: TestReview;
let consoleError: ReturnType<typeof vi.spyOn>;
let calls: string[];

beforeEach(() => {
  t = createTestReview();
  calls = [];
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
  putGame(t.fs, game, nineClips);
});

afterEach(() => {
  t.uninstall();
  consoleError.mockRestore();
});

function renderPlaylists() {
  return renderHook(() =>
    usePerGamePlaylists({
      review: t.review,
      confirm: (question) => {
        t.confirmQuestions.push(question);
        return t.confirmAnswers.shift() ?? true;
      },
      leavePlaylistModes: () => calls.push("leavePlaylistModes"),
      openLibraryGame: async (library) => {
        calls.push(`open ${library.path}`);
        return t.review.openGame(library.path, { rememberRecentGame: true });
      },
      openExport: (sourceId) => calls.push(`export ${sourceId}`),
      openExportSettings: () => calls.push("settings export"),
    }),
  ).result;
}

/** Runs an operation that asks for a name and answers the prompt with `name` (null cancels). */
async function withName(result: { current: PerGamePlaylists }, operation: () => Promise<void>, name: string | null): Promise<string | undefined> {
  let running!: Promise<void>;
  act(() => {
    running = operation();
  });
  const asked = result.current.namePrompt?.value;
  await act(async () => {
    result.current.completeName(name);
    await running;
  });
  return asked;
}

const state = () => t.review.getSnapshot();
const message = (): StatusMessage | null => state().playlistMessage;
const activePlaylist = () => state().gameOverlay?.playlists.find((playlist) => playlist.id === state().activePlaylistId);
const failWrites = () => t.fs.addFault((command, path) => (command === "write_text_file" && path.includes("/game-data/") ? writeFault : undefined));

async function openWithPlaylist(clipIds: string[]) {
  const { overlay } = createGamePlaylist(createGameOverlay(game), "Red zone", clipIds);
  await t.gameData.saveGameOverlay(overlay);
  await t.review.openGame(game);
  act(() => t.review.setActivePlaylistId(overlay.playlists[0]?.id ?? ""));
}

describe("saving the shown and the ticked clips", () => {
  it("saves the shown clips in shown order under the given name and makes the playlist active", async () => {
    const result = renderPlaylists();
    await act(() => t.review.openGame(game).then(() => undefined));
    act(() => t.review.setSearchText("red"));
    expect(await withName(result, () => result.current.saveVisible(), "  Red looks ")).toBe("Playlist 1");
    expect(activePlaylist()).toMatchObject({ name: "Red looks", clipIds: ["clip-2", "clip-5", "clip-7"] });
    expect(message()).toEqual({ key: "playlist-visible-saved", tone: "info", message: "Playlist saved." });
    expect(t.stored(game)?.playlists.map((playlist) => playlist.clipIds)).toEqual([["clip-2", "clip-5", "clip-7"]]);
  });

  it("changes nothing and says nothing when the name is cancelled or blank", async () => {
    const result = renderPlaylists();
    await act(() => t.review.openGame(game).then(() => undefined));
    await withName(result, () => result.current.saveVisible(), null);
    await withName(result, () => result.current.saveVisible(), "   ");
    expect([state().gameOverlay?.playlists, message(), t.stored(game)]).toEqual([[], null, undefined]);
  });

  it("saves ticked clips 7, 2 and 5 in row order, unticks them and counts them", async () => {
    const result = renderPlaylists();
    await act(() => t.review.openGame(game).then(() => undefined));
    const rows = t.review.rowSets().rows;
    act(() => {
      for (const id of ["clip-7", "clip-2", "clip-5"]) t.review.toggleManualSelection(rows.find((row) => row.id === id)!, true);
    });
    await withName(result, () => result.current.saveSelected(), "Ticked");
    expect(activePlaylist()?.clipIds).toEqual(["clip-2", "clip-5", "clip-7"]);
    expect(state().manualSelectedClipIds).toEqual([]);
    expect(message()?.message).toBe("Playlist saved with 3 clips.");
  });

  it("answers a second prompt by completing the first with no name", async () => {
    const result = renderPlaylists();
    await act(() => t.review.openGame(game).then(() => undefined));
    let first!: Promise<void>;
    act(() => {
      first = result.current.saveVisible();
    });
    await withName(result, () => result.current.createFromSelected(), "Only one");
    await act(() => first);
    expect(state().gameOverlay?.playlists.map((playlist) => playlist.name)).toEqual(["Only one"]);
  });
});

describe("editing the active playlist", () => {
  it.each<[string, string, string, string[]]>([
    ["removing clip 4 of 1, 4, 9 selects clip 9", "clip-4", "clip-9", ["clip-1", "clip-9"]],
    ["removing clip 9 of 1, 4, 9 selects clip 4", "clip-9", "clip-4", ["clip-1", "clip-4"]],
  ])("%s", async (_label, removed, selected, left) => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-1", "clip-4", "clip-9"]);
    act(() => t.review.selectRowById(removed));
    await act(() => result.current.removeSelected());
    expect([state().selectedRowId, activePlaylist()?.clipIds]).toEqual([selected, left]);
    expect(message()).toEqual({ key: "playlist-edit-saved", tone: "info", message: "Removed from playlist." });
  });

  it("shows the whole game again with the same row when its last clip is removed", async () => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-4"]);
    act(() => t.review.selectRowById("clip-4"));
    await act(() => result.current.removeSelected());
    expect([state().activePlaylistId, state().selectedRowId, t.review.rowSets().shownRows.length]).toEqual(["", "clip-4", 9]);
  });

  it("moves, renames and adds, each saved with its message", async () => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-1", "clip-4", "clip-9"]);
    act(() => t.review.selectRowById("clip-9"));
    await act(() => result.current.moveSelected(-1));
    expect([activePlaylist()?.clipIds, message()?.message]).toEqual([["clip-1", "clip-9", "clip-4"], "Playlist order updated."]);
    expect(await withName(result, () => result.current.renameActive(), "Goal line")).toBe("Red zone");
    expect([activePlaylist()?.name, message()?.message]).toEqual(["Goal line", "Playlist renamed."]);
    const id = state().activePlaylistId;
    act(() => result.current.clearActivePlaylist());
    act(() => t.review.selectRowById("clip-6"));
    await act(() => result.current.addSelected(id));
    expect(t.stored(game)?.playlists[0]).toMatchObject({ name: "Goal line", clipIds: ["clip-1", "clip-9", "clip-4", "clip-6"] });
    expect(message()?.message).toBe("Added to playlist.");
  });

  it.each<[string, boolean, (ops: PerGamePlaylists, playlistId: string) => Promise<void>, string, StatusMessage]>([
    ["adding without a selected clip", false, (ops, id) => ops.addSelected(id), "", { key: "playlist-select-clip-first", tone: "warning", message: "Select a clip first." }],
    ["adding to a playlist that is gone", false, (ops) => ops.addSelected("playlist-gone"), "clip-2", { key: "playlist-choose-first", tone: "warning", message: "Choose a playlist first." }],
    ["adding a clip already in it", false, (ops, id) => ops.addSelected(id), "clip-4", { key: "playlist-already-included", tone: "info", message: "Already in playlist." }],
    ["moving the first clip up", true, (ops) => ops.moveSelected(-1), "clip-1", { key: "playlist-move-unavailable", tone: "warning", message: "Move unavailable." }],
    ["moving the last clip down", true, (ops) => ops.moveSelected(1), "clip-4", { key: "playlist-move-unavailable", tone: "warning", message: "Move unavailable." }],
  ])("refuses %s with its message and changes nothing", async (_label, keepActive, operation, selected, expected) => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-1", "clip-4"]);
    const id = state().activePlaylistId;
    if (!keepActive) act(() => result.current.clearActivePlaylist());
    act(() => t.review.selectRowById(selected));
    const before = t.storedText(game);
    await act(() => operation(result.current, id));
    expect(message()).toEqual(expected);
    expect(t.storedText(game)).toBe(before);
  });

  it("keeps a failed edit on screen with its warning", async () => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-1", "clip-4"]);
    act(() => t.review.selectRowById("clip-4"));
    failWrites();
    await act(() => result.current.moveSelected(-1));
    expect(activePlaylist()?.clipIds).toEqual(["clip-4", "clip-1"]);
    expect(message()).toEqual({ key: "playlist-edit-save-failed", tone: "warning", message: "Velic Zizi could not save the playlist. Try again." });
    expect(consoleError).toHaveBeenCalledWith("Playlist edit save error", { gameFolder: game, message: writeFault });
  });

  it("deletes the active playlist only when confirmed", async () => {
    const result = renderPlaylists();
    await openWithPlaylist(["clip-1"]);
    t.confirmAnswers.push(false);
    await act(() => result.current.deleteActive());
    expect(t.stored(game)?.playlists).toHaveLength(1);
    await act(() => result.current.deleteActive());
    expect(t.confirmQuestions).toEqual([deleteGamePlaylistQuestion("Red zone"), deleteGamePlaylistQuestion("Red zone")]);
    expect(t.confirmQuestions[0]).toBe('Delete playlist "Red zone"? This will not delete clips, notes, or game files.');
    expect([t.stored(game)?.playlists, state().activePlaylistId, message()?.key]).toEqual([[], "", "playlist-deleted"]);
  });
});

describe("the sidebar and the bar's other actions", () => {
  it("opens another game before making its playlist active, and hands the active one to the export", async () => {
    const result = renderPlaylists();
    const { overlay } = createGamePlaylist(createGameOverlay(game), "Red zone", ["clip-2"]);
    await t.gameData.saveGameOverlay(overlay);
    const playlistId = overlay.playlists[0]?.id ?? "";
    await act(() => result.current.selectGamePlaylist({ path: game, rootPath: "/film" }, playlistId));
    await settle();
    expect(calls).toEqual(["leavePlaylistModes", `open ${game}`]);
    expect(state().activePlaylistId).toBe(playlistId);
    act(() => result.current.exportActive());
    act(() => result.current.setUpFfmpeg());
    expect(calls.slice(2)).toEqual([`export game:${playlistId}`, "settings export"]);
  });
});
