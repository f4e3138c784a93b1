import { describe, expect, it } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { clipReferenceKey } from "../records/savedPlaylist";
import { resolveCrossGameClips, type CrossGameClip } from "./crossGameClips";
import { hiddenClipEntries } from "./hiddenClips";
import { hasSameRowOrder, isPlayableRow } from "./playableRows";
import { idAfterRemoval, selectionAfterRemoval } from "./rowRemoval";
import { isTableFilterActive, navigationRows, selectionFollowingFilters, shownTableRows, tableBaseRows, type SelectionChange } from "./tableRows";
import { reviewRow } from "./testRows";

const ids = (rows: readonly { id: string }[]) => rows.map((row) => row.id);
const run = reviewRow("clip-1", { values: { "PLAY TYPE": "Run", Note: "red zone" } });
const pass = reviewRow("clip-2", { values: { "PLAY TYPE": "Pass" } });
const onlyData = reviewRow("metadata-3-2", { values: { "PLAY TYPE": "Run", Note: "red zone" } });
const run2 = reviewRow("clip-4", { values: { "PLAY TYPE": "Run" } });
const game = [run, pass, onlyData, run2];
const runs = toggleQuickFilter(createEmptyQuickFilters(), "playType", "run");

describe("table rows", () => {
  it.each<[string, string, ReturnType<typeof createEmptyQuickFilters>, boolean]>([
    ["nothing", "", createEmptyQuickFilters(), false],
    ["spaces only", "   ", createEmptyQuickFilters(), false],
    ["a search", " red ", createEmptyQuickFilters(), true],
    ["a quick filter", "", runs, true],
  ])("a filter is active with %s", (_label, search, filters, expected) => {
    expect(isTableFilterActive(search, filters)).toBe(expected);
  });

  it("narrows the base rows by search and quick filters, clipless rows included", () => {
    expect(ids(shownTableRows(tableBaseRows(game, null), "red zone", createEmptyQuickFilters()))).toEqual(["clip-1", "metadata-3-2"]);
    expect(ids(shownTableRows(tableBaseRows(game, null), "", runs))).toEqual(["clip-1", "metadata-3-2", "clip-4"]);
    expect(ids(shownTableRows(tableBaseRows(game, [pass, run2]), "", runs))).toEqual(["clip-4"]);
  });

  it.each<[string, boolean, typeof game | null, string[]]>([
    ["the shown playable rows while a filter is active", true, [pass, run2], ["clip-1"]],
    ["the playlist's rows without a filter", false, [run2, pass], ["clip-4", "clip-2"]],
    ["the game's playable rows otherwise", false, null, ["clip-1", "clip-2", "clip-4"]],
  ])("navigation follows %s", (_label, filterActive, playlistRows, expected) => {
    expect(ids(navigationRows({ shownRows: [run, onlyData], filterActive, playlistRows, gameRows: game }))).toEqual(expected);
  });

  it.each<[string, boolean, boolean, string[], string, SelectionChange]>([
    ["no filter and no playlist leave the selection alone", false, false, ["clip-2"], "clip-1", { kind: "keep" }],
    ["a selected row still shown stays", true, false, ["clip-1", "clip-4"], "clip-4", { kind: "keep" }],
    ["a selected row filtered away gives way to the first", true, false, ["clip-1", "clip-4"], "clip-2", { kind: "select", rowId: "clip-1" }],
    ["no selection takes the first", false, true, ["clip-4"], "", { kind: "select", rowId: "clip-4" }],
    ["a filter matching nothing keeps the selection", true, false, [], "clip-2", { kind: "keep" }],
    ["a playlist with nothing shown clears it", true, true, [], "clip-2", { kind: "clear" }],
    ["nothing to clear", false, true, [], "", { kind: "keep" }],
  ])("%s", (_label, filterActive, playlistActive, navigationRowIds, selectedRowId, expected) => {
    expect(selectionFollowingFilters({ filterActive, playlistActive, navigationRowIds, selectedRowId })).toEqual(expected);
  });
});

describe("selection after removal", () => {
  const list = (...names: string[]) => names.map((id) => ({ id }));

  it.each<[string, string, string[], string]>([
    ["the next row takes the place", "b", ["a", "b", "c"], "c"],
    ["the last row gives the new last", "c", ["a", "b", "c"], "b"],
    ["the first row gives the second", "a", ["a", "b", "c"], "b"],
    ["an id not in the list gives the first", "x", ["a", "b"], "a"],
    ["the only row leaves nothing", "a", ["a"], ""],
    ["an empty list gives nothing", "a", [], ""],
  ])("%s", (_label, rowId, rows, expected) => {
    expect(idAfterRemoval(rowId, list(...rows))).toBe(expected);
  });

  it.each<[string, string[], boolean, boolean, boolean, string]>([
    ["within the shown rows while a search is active", ["b", "c"], true, false, false, "b"],
    ["nothing while a search leaves no other row", ["c"], true, false, false, ""],
    ["the whole game when the active playlist was emptied", ["c"], false, true, true, "b"],
    ["nothing when a playlist still has rows elsewhere", ["c"], false, true, false, ""],
    ["the whole game without playlist or filter", [], false, false, false, "b"],
  ])("%s", (_label, navigation, filterActive, playlistActive, playlistEmptied, expected) => {
    expect(
      selectionAfterRemoval({
        rowId: "c",
        navigationRows: list(...navigation),
        gamePlayableRows: list("a", "b", "c"),
        filterActive,
        playlistActive,
        playlistEmptied,
      }),
    ).toBe(expected);
  });
});

describe("hiddenClipEntries", () => {
  const rows = [
    reviewRow("clip-7", { playNumber: 12, clipName: "Clip 007.mp4" }),
    reviewRow("clip-8", {
      clipName: "",
      clips: [
        { name: "Endzone - Clip 8.mp4", path: "/g/Endzone - Clip 8.mp4", clipNumber: 8, angle: "Endzone" },
        { name: "Sideline - Clip 8.mp4", path: "/g/Sideline - Clip 8.mp4", clipNumber: 8, angle: "Sideline" },
      ],
    }),
    reviewRow("clip-9", { clipNumber: null, clipName: "", clips: [] }),
  ];

  it.each<[string, string, string]>([
    ["clip-7", "Clip 7", "PLAY # 12 · Clip 007.mp4"],
    ["clip-8", "Clip 8", "Endzone - Clip 8.mp4 · 2 angles"],
    ["clip-9", "Clip 9", "Physical clip hidden from review"],
    ["clip-012", "Clip 12", "Physical clip hidden from review"],
    ["clip-extra", "clip-extra", "Physical clip hidden from review"],
  ])("%s reads %s with %s", (id, label, detail) => {
    const [entry] = hiddenClipEntries([id], rows);
    expect(entry).toMatchObject({ id, label, detail });
    expect(entry?.row?.id ?? null).toBe(rows.some((row) => row.id === id) ? id : null);
  });

  it("keeps stored order and only clip ids", () => {
    expect(ids(hiddenClipEntries(["clip-9", "virtual-1", "source-video-x-1", "clip-7"], rows))).toEqual(["clip-9", "clip-7"]);
  });
});

describe("resolveCrossGameClips", () => {
  const resolvedItem: CrossGameClip = {
    clipId: "clip-2",
    row: reviewRow("clip-2"),
    clipSequence: 2,
    sportProfileId: "soccer",
    columns: ["Event"],
    gamePath: "/film/Game A",
    gameName: "Game A",
    unavailable: false,
  };
  const resolved = new Map([[clipReferenceKey({ gamePath: "/film/Game A", clipId: "clip-2" }), resolvedItem]]);

  it("keeps reference order and stands a placeholder for each clip that did not resolve", () => {
    const items = resolveCrossGameClips(
      [
        { gamePath: "/film/Game B/", clipId: "clip-12" },
        { gamePath: "/FILM/game a", clipId: "clip-2" },
        { gamePath: "C:\\Film\\Game C", clipId: "virtual-9" },
        { gamePath: "/film/Game D", clipId: "clip-0" },
      ],
      resolved,
    );
    expect(items[1]).toBe(resolvedItem);
    expect(items.map((item) => [item.gameName, item.clipSequence, item.unavailable])).toEqual([
      ["Game B", 12, true],
      ["Game A", 2, false],
      ["Game C", null, true],
      ["Game D", null, true],
    ]);
    expect(items[0]).toEqual({
      clipId: "clip-12",
      row: {
        id: "clip-12",
        rowKind: "metadata",
        clipNumber: null,
        playNumber: null,
        clipName: "Unavailable",
        clipPath: "",
        clips: [],
        hasMetadata: false,
        metadataRowIndex: null,
        status: "unmatched",
        values: {},
        importedValues: {},
        userData: null,
      },
      clipSequence: 12,
      sportProfileId: "football",
      columns: [],
      gamePath: "/film/Game B/",
      gameName: "Game B",
      unavailable: true,
    });
    expect(items.filter((item) => item.unavailable).some((item) => isPlayableRow(item.row))).toBe(false);
  });
});

describe("the same row order", () => {
  const starred: ReviewRow = { ...pass, userData: { clipNumber: 2, favorite: true } };
  it.each([
    { case: "the very same list", other: [run, pass, onlyData], same: true },
    { case: "a row's own data changed", other: [run, starred, onlyData], same: true },
    { case: "two rows swapped", other: [pass, run, onlyData], same: false },
    { case: "a row fewer", other: [run, pass], same: false },
    { case: "another row in a place", other: [run, run2, onlyData], same: false },
    { case: "a row no longer playable", other: [run, { ...pass, clips: [] }, onlyData], same: false },
  ])("$case: $same", ({ other, same }) => {
    expect(hasSameRowOrder([run, pass, onlyData], other)).toBe(same);
  });
});
