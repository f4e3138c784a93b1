import { describe, expect, it } from "vitest";
import { addClipToGamePlaylist, addVirtualClip, clipUserDataForRow, createGamePlaylist, deleteGamePlaylist, deleteVirtualClip, gameSportProfileId, hidePhysicalClip, mergeOverlayIntoRows, mergeOverlayIntoRowsSteps, moveClipInGamePlaylist, overlayExtraColumns, removeClipFromGamePlaylist, renameGamePlaylist, resolveReviewRows, type ReviewMatcher, unhideAllClips, unhideClip, updateClipUserData, updateOverlaySettings, virtualClipTimeRange, type MergedRowCache } from "./clipUserData";
import { createGameOverlay, normalizeGameOverlay, type GameOverlay, type VirtualClip } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";

function overlayWith(extra: Record<string, unknown>): GameOverlay {
  return normalizeGameOverlay({ gameFolderPath: "/film/g", updatedAt: "2024-01-01T00:00:00.000Z", ...extra }, "/film/g");
}

function row(id: string, rowKind: ReviewRow["rowKind"], clipNumber: number | null, values: Record<string, string> = {}): ReviewRow {
  return {
    id,
    rowKind,
    clipNumber,
    playNumber: null,
    clipName: `${id}.mp4`,
    clipPath: `/film/g/${id}.mp4`,
    clips: [],
    hasMetadata: Object.keys(values).length > 0,
    metadataRowIndex: null,
    status: rowKind === "metadata" ? "unmatched" : "matched",
    values,
  };
}

const virtualInput = { sourceFilePath: "/film/g/full.mp4", sourceFileName: "full.mp4", startSeconds: 10, endSeconds: 20, source: "manual" as const };

describe("user data of a row", () => {
  it("finds an entry by row id, else by clip number", () => {
    const overlay = overlayWith({ clips: { "clip-7": { clipNumber: 7, notes: "seven" }, "clip-4": { clipNumber: 4, notes: "four" } } });
    expect(clipUserDataForRow(overlay, "clip-7", 7)?.notes).toBe("seven");
    expect(clipUserDataForRow(overlay, "source-video-x-1", 4.8)?.notes).toBe("four");
    expect(clipUserDataForRow(overlay, "source-video-x-1", null)).toBeNull();
    expect(clipUserDataForRow(overlay, "", 4)).toBeNull();
    expect(clipUserDataForRow(null, "clip-7", 7)).toBeNull();
    expect(clipUserDataForRow(overlay, "constructor", null)).toBeNull();
  });

  it("removes an entry whose only note is cleared, and keeps its stored clip number otherwise", () => {
    const overlay = overlayWith({ clips: { "clip-3": { clipNumber: 3, notes: "note" } } });
    const cleared = updateClipUserData(overlay, "clip-3", 3, (entry) => ({ ...entry, notes: "  " }));
    expect(cleared.clips).toEqual({});
    expect(overlay.clips["clip-3"].notes).toBe("note");
    expect(cleared.updatedAt).not.toBe(overlay.updatedAt);
    const tagged = updateClipUserData(overlay, "clip-3", 99, (entry) => ({ ...entry, tags: ["Blitz", "blitz"] }));
    expect(tagged.clips["clip-3"]).toEqual({ clipNumber: 3, notes: "note", tags: ["Blitz"] });
    const created = updateClipUserData(overlay, "source-video-abc-2", 0, (entry) => ({ ...entry, favorite: true }));
    expect(created.clips["source-video-abc-2"]).toEqual({ clipNumber: 1, favorite: true });
  });
});

describe("virtual clips and hidden clips", () => {
  it("numbers a new virtual clip after the highest display number", () => {
    const clip = (id: string, displayClipNumber: number) => ({ ...virtualInput, id, displayClipNumber });
    const overlay = overlayWith({ virtualClips: { "virtual-a": clip("virtual-a", 1), "virtual-b": clip("virtual-b", 2), "virtual-c": clip("virtual-c", 5) } });
    const { virtualClip, overlay: next } = addVirtualClip(overlay, virtualInput);
    expect(virtualClip).toMatchObject({ displayClipNumber: 6, name: "Virtual Clip 006", source: "manual" });
    expect(virtualClip.id).toMatch(/^virtual-[0-9a-f-]{36}$/);
    expect(Object.keys(virtualClip)).toEqual([
      "id",
      "sourceFilePath",
      "sourceFileName",
      "startSeconds",
      "endSeconds",
      "name",
      "displayClipNumber",
      "createdAt",
      "updatedAt",
      "source",
    ]);
    expect(next.updatedAt).toBe(virtualClip.createdAt);
    expect(addVirtualClip(createGameOverlay("/g"), { ...virtualInput, name: "  Trick play " }).virtualClip).toMatchObject({
      displayClipNumber: 1,
      name: "Trick play",
    });
  });

  it("deletes a virtual clip with its user data and playlist entries", () => {
    const { virtualClip, overlay: withClip } = addVirtualClip(createGameOverlay("/g"), virtualInput);
    let overlay = updateClipUserData(withClip, virtualClip.id, 1, (entry) => ({ ...entry, notes: "n" }));
    overlay = createGamePlaylist(overlay, "A", [virtualClip.id, "clip-1"]).overlay;
    overlay = createGamePlaylist(overlay, "B", [virtualClip.id]).overlay;
    overlay = createGamePlaylist(overlay, "C", ["clip-2"]).overlay;
    const untouched = overlay.playlists[2];
    const deleted = deleteVirtualClip(overlay, virtualClip.id);
    expect(deleted.virtualClips).toEqual({});
    expect(deleted.clips).toEqual({});
    expect(deleted.playlists.map((playlist) => playlist.clipIds)).toEqual([["clip-1"], [], ["clip-2"]]);
    expect(deleted.playlists[2]).toBe(untouched);
    expect(deleteVirtualClip(deleted, virtualClip.id)).toBe(deleted);
    expect(deleteVirtualClip(deleted, "clip-1")).toBe(deleted);
  });

  it("hides a physical clip once, removes it from playlists and restores only the hidden mark", () => {
    let overlay = createGamePlaylist(overlayWith({ clips: { "clip-3": { clipNumber: 3, notes: "kept" } } }), "A", ["clip-3", "clip-4"]).overlay;
    overlay = hidePhysicalClip(hidePhysicalClip(overlay, "clip-3"), "clip-3");
    expect(overlay.settings.hiddenClipIds).toEqual(["clip-3"]);
    expect(overlay.playlists[0].clipIds).toEqual(["clip-4"]);
    expect(hidePhysicalClip(overlay, "virtual-abc")).toBe(overlay);
    expect(unhideClip(overlay, "clip-9")).toBe(overlay);
    const shown = unhideClip(overlay, "clip-3");
    expect(shown.settings).toEqual({});
    expect(shown.clips["clip-3"].notes).toBe("kept");
    expect(shown.playlists[0].clipIds).toEqual(["clip-4"]);
    expect(unhideAllClips(shown)).toBe(shown);
    expect(unhideAllClips(hidePhysicalClip(shown, "clip-1")).settings).toEqual({});
  });

  it("normalises changed settings and reads the game's sport", () => {
    const overlay = updateOverlaySettings(createGameOverlay("/g"), (settings) => ({ ...settings, sportProfileId: "soccer", playbackNavigationMode: "fast" }));
    expect(overlay.settings).toEqual({ sportProfileId: "soccer" });
    expect(gameSportProfileId(overlay.settings)).toBe("soccer");
    expect(gameSportProfileId(undefined)).toBe("football");
  });
});

describe("per-game playlists", () => {
  const base = createGamePlaylist(createGamePlaylist(createGameOverlay("/g"), "A", []).overlay, "B", []).overlay;

  it("names an unnamed playlist after the count and keeps keys unique", () => {
    const { playlist } = createGamePlaylist(base, "", [" clip-1", "clip-1", "", "clip-2"]);
    expect(playlist.name).toBe("Playlist 3");
    expect(playlist.clipIds).toEqual(["clip-1", "clip-2"]);
  });

  it("reports unchanged operations with the same record", () => {
    const { overlay, playlist } = createGamePlaylist(base, "C", ["clip-1", "clip-2"]);
    const id = playlist.id;
    for (const result of [
      renameGamePlaylist(overlay, id, "  "),
      renameGamePlaylist(overlay, id, " C "),
      addClipToGamePlaylist(overlay, id, "clip-1"),
      moveClipInGamePlaylist(overlay, id, "clip-1", -1),
      moveClipInGamePlaylist(overlay, id, "clip-2", 1),
      renameGamePlaylist(overlay, "missing", "X"),
    ]) {
      expect(result.changed).toBe(false);
      expect(result.overlay).toBe(overlay);
    }
    expect(renameGamePlaylist(overlay, "missing", "X").playlist).toBeUndefined();
    const removed = removeClipFromGamePlaylist(overlay, id, "clip-9");
    expect([removed.changed, removed.clipIndex]).toEqual([false, -1]);
  });

  it("changes a playlist in place", () => {
    const { overlay, playlist } = createGamePlaylist(base, "C", ["clip-1", "clip-2", "clip-3"]);
    const moved = moveClipInGamePlaylist(overlay, playlist.id, "clip-1", 2);
    expect(moved.playlist?.clipIds).toEqual(["clip-2", "clip-3", "clip-1"]);
    expect(moved.overlay.playlists.map((candidate) => candidate.name)).toEqual(["A", "B", "C"]);
    const removed = removeClipFromGamePlaylist(moved.overlay, playlist.id, "clip-3");
    expect([removed.clipIndex, removed.playlist?.clipIds]).toEqual([1, ["clip-2", "clip-1"]]);
    expect(renameGamePlaylist(overlay, playlist.id, " Reds ").playlist?.name).toBe("Reds");
    expect(deleteGamePlaylist(overlay, playlist.id).playlists).toHaveLength(2);
  });
});

describe("merging into review rows", () => {
  it("drops hidden physical rows, lays user data over values and appends virtual rows in natural order", () => {
    const virtual = (id: string, name: string, file: string, start: number): VirtualClip =>
      ({ ...virtualInput, id, name, sourceFileName: file, startSeconds: start, endSeconds: start + 5, displayClipNumber: 1 }) as VirtualClip;
    const overlay = overlayWith({
      clips: {
        "clip-1": { clipNumber: 1, favorite: true, notes: "mine", tags: ["a", "b"], fields: { DN: "3", EXTRA: "x" } },
        "clip-4": { clipNumber: 4, notes: "from number" },
        "virtual-v2": { clipNumber: 1, notes: "virtual note" },
      },
      virtualClips: {
        "virtual-v10": virtual("virtual-v10", "clip 10", "b.mp4", 3),
        "virtual-v2": virtual("virtual-v2", "clip 2", "b.mp4", 3),
        "virtual-v1": virtual("virtual-v1", "zzz", "A.mp4", 50),
      },
      settings: { hiddenClipIds: ["clip-2", "source-video-x-1"] },
    });
    const rows = [
      row("clip-1", "physical", 1, { DN: "1", "USER NOTES": "from sheet" }),
      row("clip-2", "physical", 2, { DN: "2" }),
      row("source-video-x-1", "sourceVideo", 4, { "SOURCE VIDEO": "full.mp4" }),
      row("metadata-9-0", "metadata", null, { DN: "4" }),
    ];
    const merged = mergeOverlayIntoRows(rows, overlay);
    expect(merged.map((candidate) => candidate.id)).toEqual(["clip-1", "source-video-x-1", "metadata-9-0", "virtual-v1", "virtual-v2", "virtual-v10"]);
    expect(merged[0].values).toEqual({ DN: "3", "USER NOTES": "mine", EXTRA: "x", "USER FAVORITE": "Yes", "USER TAGS": "a, b" });
    expect(merged[0].importedValues).toEqual({ DN: "1", "USER NOTES": "from sheet" });
    expect(rows[0].values).toEqual({ DN: "1", "USER NOTES": "from sheet" });
    expect(merged[1].values["USER NOTES"]).toBe("from number");
    expect(merged[2].userData).toBeNull();
    expect(merged[4]).toMatchObject({
      rowKind: "virtual",
      clipNumber: null,
      status: "matched",
      hasMetadata: true,
      clips: [{ name: "clip 2", path: "/film/g/full.mp4", clipNumber: 1, angle: "Virtual" }],
      values: { "CLIP NAME": "clip 2", "SOURCE VIDEO": "b.mp4", "TIME RANGE": "0:03 - 0:08", "USER NOTES": "virtual note" },
      sourceStartSeconds: 3,
    });
    expect(overlayExtraColumns(overlay)).toEqual(["CLIP NAME", "SOURCE VIDEO", "TIME RANGE", "USER FAVORITE", "USER NOTES", "USER TAGS", "DN", "EXTRA"]);
    expect(overlayExtraColumns(null)).toEqual([]);
    expect(mergeOverlayIntoRows(rows, null).map((candidate) => candidate.id)).toEqual(rows.map((candidate) => candidate.id));
  });

  it("merges the same rows a few at a time as all at once, the virtual clips after the last piece", () => {
    const overlay = overlayWith({
      clips: { "clip-1": { clipNumber: 1, notes: "mine" }, "clip-3": { clipNumber: 3, favorite: true } },
      virtualClips: { "virtual-v1": { ...virtualInput, id: "virtual-v1", name: "v", displayClipNumber: 1 } },
      settings: { hiddenClipIds: ["clip-2", "clip-4"] },
    });
    const rows = [1, 2, 3, 4, 5].map((number) => row(`clip-${number}`, "physical", number, { DN: String(number) }));
    const whole = mergeOverlayIntoRows(rows, overlay);
    expect(whole.map((merged) => merged.id)).toEqual(["clip-1", "clip-3", "clip-5", "virtual-v1"]);
    for (const size of [1, 2, 4]) {
      const steps = mergeOverlayIntoRowsSteps(rows, overlay, undefined, size);
      let pauses = 0;
      let next = steps.next();
      for (; !next.done; next = steps.next()) pauses += 1;
      expect(next.value).toEqual(whole);
      expect(pauses).toBe(Math.ceil(rows.length / size) - 1);
    }
  });

  it("with a cache, hands back the earlier row for every clip whose user data did not change", () => {
    const rows = [row("clip-1", "physical", 1, { DN: "1" }), row("clip-2", "physical", 2, { DN: "2" }), row("clip-3", "physical", 3, { DN: "3" })];
    const first = overlayWith({ clips: { "clip-2": { clipNumber: 2, notes: "keep" } } });
    const cache: MergedRowCache = new WeakMap();
    const before = mergeOverlayIntoRows(rows, first, cache);
    const edited = updateClipUserData(first, "clip-3", 3, (entry) => ({ ...entry, favorite: true }));
    const after = mergeOverlayIntoRows(rows, edited, cache);
    expect(after).toEqual(mergeOverlayIntoRows(rows, edited));
    expect(after[0]).toBe(before[0]);
    expect(after[1]).toBe(before[1]);
    expect(after[2]).not.toBe(before[2]);
    expect(after[2]!.values["USER FAVORITE"]).toBe("Yes");
    // Back to the first record with a clip hidden: the rows come back as merged from it.
    const hidden = mergeOverlayIntoRows(rows, hidePhysicalClip(first, "clip-1"), cache);
    expect(hidden).toEqual([before[1], before[2]]);
    expect(hidden[0]).toBe(before[1]);
  });

  it.each([
    [75.9, 3725, "1:15 - 62:05"],
    [0, Number.NaN, "0:00 - 0:00"],
    [-5, 59.99, "0:00 - 0:59"],
  ])("writes the range %s to %s as %s", (start, end, text) => {
    expect(virtualClipTimeRange(start, end)).toBe(text);
  });

  it("recounts a package's stored rows over the match's summary", () => {
    const match: ReviewMatcher = () => ({
      reviewRows: [],
      summary: { excelRows: 0, unmatchedRows: 0, extraClips: 0, metadataAlignmentStrategy: "play-number" },
    });
    const stored = [
      row("clip-1", "physical", 1, { DN: "1" }),
      row("clip-2", "physical", 2),
      row("metadata-3-2", "metadata", null, { DN: "3" }),
      row("source-video-x-1", "sourceVideo", 3, { "SOURCE VIDEO": "x" }),
    ];
    const result = resolveReviewRows([], [], [], stored, match);
    expect(result.reviewRows).toEqual(stored);
    expect(result.summary).toEqual({ excelRows: 3, unmatchedRows: 1, extraClips: 1, metadataAlignmentStrategy: "play-number" });
    expect(resolveReviewRows([], [], null, null, match).summary.excelRows).toBe(0);
  });

  it("matches the breakdown to the clips with the breakdown's own matcher when none is given", () => {
    const clips = [1, 2].map((n) => ({ name: `Wide - Clip ${n}.mp4`, path: `/film/Wide - Clip ${n}.mp4`, clipNumber: n, angle: "Wide" }));
    const { reviewRows, summary } = resolveReviewRows([{ playNumber: 1, values: { "PLAY #": "1", DN: "2" } }], clips, [], null);
    expect(reviewRows.map((reviewRow) => [reviewRow.id, reviewRow.status, reviewRow.values.DN])).toEqual([
      ["clip-1", "matched", "2"],
      ["clip-2", "matched", undefined],
    ]);
    expect(summary).toMatchObject({ excelRows: 1, unmatchedRows: 0, extraClips: 1 });
  });
});
