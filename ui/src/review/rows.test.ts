import { describe, expect, it } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import { addVirtualClip, hidePhysicalClip, mergeOverlayIntoRows, updateClipUserData } from "../data/clipUserData";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import { clipReferenceKey } from "../records/savedPlaylist";
import { resolveCrossGameClips, type CrossGameClip } from "./crossGameClips";
import { hiddenClipEntries } from "./hiddenClips";
import { emptyLoadedGame, type LoadedGame } from "./loadedGame";
import { hasSameRowOrder, isPlayableRow } from "./playableRows";
import { createReviewRowSets } from "./reviewRowSets";
import { recordingPlayback } from "./reviewTestGame";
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

describe("the merged rows after an edit of saved data", () => {
  const folder = "/film/Week 4";
  const sourceRows = [
    reviewRow("clip-1", { values: { DN: "1" } }),
    reviewRow("clip-2", { values: { DN: "2" } }),
    reviewRow("metadata-3-1", { values: { DN: "3" } }),
    reviewRow("clip-4", { values: { DN: "4" } }),
    reviewRow("clip-5", { values: { DN: "5" } }),
  ];
  const game: LoadedGame = { ...emptyLoadedGame, gameFolder: folder, packageRows: sourceRows };
  const opened: GameOverlay = updateClipUserData(createGameOverlay(folder), "clip-2", 2, (entry) => ({ ...entry, notes: "seal" }));
  const marked = addVirtualClip(opened, { source: "manual", sourceFileName: "Clip 1.mp4", sourceFilePath: "/film/Clip 1.mp4", startSeconds: 2, endSeconds: 6 });
  const withVirtual = marked.overlay;
  const virtualId = marked.virtualClip.id;
  const star = (overlay: GameOverlay, key: string, clipNumber: number | null) =>
    updateClipUserData(overlay, key, clipNumber, (entry) => ({ ...entry, favorite: true }));

  // Each edit against a fresh merge of the same record: the rows shown must never differ from it.
  it.each<[string, GameOverlay, (overlay: GameOverlay) => GameOverlay]>([
    ["a star", opened, (overlay) => star(overlay, "clip-4", 4)],
    ["a star kept under the clip number", opened, (overlay) => star(overlay, "clip-5", 5)],
    ["a note taken away", opened, (overlay) => updateClipUserData(overlay, "clip-2", 2, ({ notes: _notes, ...entry }) => entry)],
    ["a typed value", opened, (overlay) => updateClipUserData(overlay, "clip-1", 1, (entry) => ({ ...entry, fields: { DN: "9" } }))],
    ["a hidden clip", opened, (overlay) => hidePhysicalClip(overlay, "clip-4")],
    ["a virtual clip's star", withVirtual, (overlay) => star(overlay, virtualId, null)],
    ["a star beside a virtual clip", withVirtual, (overlay) => star(overlay, "clip-1", 1)],
  ])("after %s are the rows a fresh merge gives", (_label, before, edit) => {
    const sets = createReviewRowSets(recordingPlayback({ calls: [], selectedAngle: "" }));
    const earlier = sets.mergedRows(game, before).rows;
    const after = edit(before);
    const rows = sets.mergedRows(game, after).rows;
    expect(rows).toEqual(mergeOverlayIntoRows(sourceRows, after));
    // What the edit did not reach is the very row drawn before.
    const untouched = rows.filter((row) => earlier.includes(row));
    expect(untouched.length).toBeGreaterThanOrEqual(rows.length - 2);
  });

  it("reads the saved data of the edited row only, not of every row", () => {
    const many = Array.from({ length: 200 }, (_unused, index) => reviewRow(`clip-${index + 1}`));
    const bigGame: LoadedGame = { ...emptyLoadedGame, gameFolder: folder, packageRows: many };
    const sets = createReviewRowSets(recordingPlayback({ calls: [], selectedAngle: "" }));
    const first = star(createGameOverlay(folder), "clip-1", 1);
    sets.mergedRows(bigGame, first);
    sets.mergedRows(bigGame, star(first, "clip-2", 2));
    const starred = star(star(first, "clip-2", 2), "clip-3", 3);
    const reads: string[] = [];
    const counted: GameOverlay = {
      ...starred,
      clips: new Proxy(starred.clips, {
        get(target, key, receiver) {
          if (typeof key === "string") reads.push(key);
          return Reflect.get(target, key, receiver);
        },
        getOwnPropertyDescriptor(target, key) {
          if (typeof key === "string") reads.push(key);
          return Reflect.getOwnPropertyDescriptor(target, key);
        },
      }),
    };
    const rows = sets.mergedRows(bigGame, counted).rows;
    expect(rows[2]?.userData?.favorite).toBe(true);
    expect(reads.length).toBeLessThan(20);
  });
});
