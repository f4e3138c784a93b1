import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import {
  defaultGamePlaylistName,
  gamePlaylistPosition,
  gamePlaylistRows,
  nextSelectableId,
  playlistSavedWithText,
  selectedClipLabel,
} from "./gamePlaylists";

const list = (...ids: string[]) => ids.map((id) => ({ id }));
const ids = (rows: readonly { id: string }[]) => rows.map((row) => row.id);

describe("nextSelectableId", () => {
  it.each<[string, string[], string[], number, string]>([
    ["an empty id list gives nothing", [], ["clip-1"], 0, ""],
    ["no id names a row", ["clip-7", "clip-8"], ["clip-1"], 0, ""],
    ["removing clip 4 of 1, 4, 9 lands on 9", ["clip-1", "clip-9"], ["clip-1", "clip-4", "clip-9"], 1, "clip-9"],
    ["removing clip 9 of 1, 4, 9 lands on 4", ["clip-1", "clip-4"], ["clip-1", "clip-4", "clip-9"], 2, "clip-4"],
    ["removing the first lands on the new first", ["clip-4", "clip-9"], ["clip-1", "clip-4", "clip-9"], 0, "clip-4"],
    ["a negative index starts at the first", ["clip-4", "clip-9"], ["clip-4", "clip-9"], -3, "clip-4"],
    ["an index past the end starts at the last", ["clip-4", "clip-9"], ["clip-4", "clip-9"], 12, "clip-9"],
    ["ids without a row are skipped forward", ["clip-1", "gone", "clip-9"], ["clip-1", "clip-9"], 1, "clip-9"],
    ["then backward from before the start", ["clip-1", "clip-2", "gone"], ["clip-1", "clip-2"], 2, "clip-2"],
  ])("%s", (_label, playlistIds, rows, index, expected) => {
    expect(nextSelectableId(playlistIds, list(...rows), index)).toBe(expected);
  });
});

describe("rows and positions of a per-game playlist", () => {
  const rows = [reviewRow("clip-1"), reviewRow("clip-2"), reviewRow("metadata-3-1"), reviewRow("clip-4", { clips: [] }), reviewRow("clip-5")];

  it("lists the playable rows in playlist order and leaves out ids without one", () => {
    const playlist = { clipIds: ["clip-5", "gone", "clip-1", "metadata-3-1", "clip-4", "clip-2"] };
    expect(ids(gamePlaylistRows(playlist, rows))).toEqual(["clip-5", "clip-1", "clip-2"]);
    expect(gamePlaylistRows({ clipIds: [] }, rows)).toEqual([]);
  });

  it.each<[string, string[] | null, string, number | null]>([
    ["first", ["clip-5", "clip-1"], "clip-5", 1],
    ["last", ["clip-5", "clip-1"], "clip-1", 2],
    ["a row not in it", ["clip-5", "clip-1"], "clip-2", null],
    ["no selected row", ["clip-5"], "", null],
    ["no playlist", null, "clip-5", null],
  ])("the position of %s", (_label, clipIds, rowId, expected) => {
    expect(gamePlaylistPosition(clipIds ? { clipIds } : null, rowId)).toBe(expected);
  });
});

describe("texts of the playlist bar", () => {
  const rows = [reviewRow("clip-3"), reviewRow("clip-8"), reviewRow("clip-12"), reviewRow("metadata-4-1", { clipNumber: null })];

  it.each<[string, string, string[], string[], string]>([
    ["no selected row", "", ["clip-8"], ["clip-3", "clip-8"], "No clip selected"],
    ["the position in the navigation list first", "clip-8", ["clip-12", "clip-8"], ["clip-3", "clip-8", "clip-12"], "Clip 2"],
    ["else the position among the playable rows", "clip-12", ["clip-3"], ["clip-3", "clip-8", "clip-12"], "Clip 3"],
    ["else the clip number", "clip-8", [], [], "Clip 8"],
    ["else a dash", "metadata-4-1", [], [], "Clip -"],
  ])("the selected clip label with %s", (_label, selectedRowId, navigation, playable, expected) => {
    expect(selectedClipLabel({ selectedRowId, navigationRows: list(...navigation), playableRows: list(...playable), rows })).toBe(expected);
  });

  it("names a new playlist after the ones the game has and counts saved clips", () => {
    expect(defaultGamePlaylistName(null)).toBe("Playlist 1");
    expect(defaultGamePlaylistName({ playlists: [{ id: "a", name: "A", createdAt: "", updatedAt: "", clipIds: [] }] })).toBe("Playlist 2");
    expect(playlistSavedWithText(1)).toBe("Playlist saved with 1 clip.");
    expect(playlistSavedWithText(3)).toBe("Playlist saved with 3 clips.");
  });
});
