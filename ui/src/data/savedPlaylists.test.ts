import { describe, expect, it } from "vitest";
import { applyGlobalPlaylistChange, createGlobalPlaylist, globalPlaylistNameError, indexOfClipReference, stepGlobalPlaylistCursor } from "./savedPlaylists";
import { clipReferenceKey, normalizeSavedPlaylists, type ClipReference, type SavedPlaylist } from "../records/savedPlaylist";

const ref = (gamePath: string, clipId: string): ClipReference => ({ gamePath, clipId });
const playlist = (id: string, name: string, items: ClipReference[] = []): SavedPlaylist => ({
  id,
  name,
  items,
  createdAt: "2024-01-01T00:00:00.000Z",
  updatedAt: "2024-01-01T00:00:00.000Z",
});

describe("clip references", () => {
  it("compares game paths by their key and clip ids exactly", () => {
    expect(clipReferenceKey(ref("C:\\Zizi\\Game 1\\", "clip-3"))).toBe(clipReferenceKey(ref("c:/zizi/game 1", "clip-3")));
    expect(clipReferenceKey(ref("/g", "clip-3"))).not.toBe(clipReferenceKey(ref("/g", "Clip-3")));
    expect(indexOfClipReference([ref("/a", "clip-1"), ref("/G/", "clip-3")], ref("/g", "clip-3"))).toBe(1);
    expect(indexOfClipReference([ref("/a", "clip-1")], undefined)).toBe(-1);
  });
});

describe("saved playlists", () => {
  it("normalises a stored list", () => {
    expect(
      normalizeSavedPlaylists([
        { id: "A", name: " First ", items: [{ gamePath: " /g ", clipId: " clip-1 " }, { gamePath: "/G/", clipId: "clip-1" }, { gamePath: "/g", clipId: " " }], createdAt: 5 },
        { id: "A", name: "Second" },
        { id: "B", name: "  " },
        { id: "favorites-all", name: "Fav" },
        { id: " C ", name: "Third", items: "nope", updatedAt: "u" },
        "junk",
      ]),
    ).toEqual([
      { id: "A", name: "First", items: [{ gamePath: "/g", clipId: "clip-1" }], createdAt: "", updatedAt: "" },
      { id: " C ", name: "Third", items: [], createdAt: "", updatedAt: "u" },
    ]);
    expect(normalizeSavedPlaylists({})).toEqual([]);
  });

  it("hands back a list it normalised itself, and normalises an equal list made elsewhere", () => {
    const normalized = normalizeSavedPlaylists([{ id: "A", name: "First", items: [ref("/g", "clip-1")] }]);
    expect(normalizeSavedPlaylists(normalized)).toBe(normalized);
    const copy = [...normalized, { ...normalized[0]!, name: " " }];
    expect(normalizeSavedPlaylists(copy)).toEqual(normalized);
    expect(normalizeSavedPlaylists(copy)).not.toBe(copy);
  });

  it.each([
    ["", undefined, "Enter a playlist name."],
    ["x".repeat(80), undefined, ""],
    ["x".repeat(81), undefined, "Use 80 characters or fewer."],
    [`${"x".repeat(80)} `, undefined, ""],
    ["eagles", undefined, "A playlist already has that name."],
    ["EAGLES", "p1", ""],
  ])("checks the name %j (own id %s)", (name, ownId, message) => {
    expect(globalPlaylistNameError(name, [playlist("p1", "Eagles")], ownId)).toBe(message);
  });

  it("creates a playlist or fails with the name message", () => {
    const created = createGlobalPlaylist([playlist("p1", "Eagles")], " Reds ", ref("/g", "clip-1"));
    expect(Object.keys(created)).toEqual(["id", "name", "createdAt", "updatedAt", "items"]);
    expect(created).toMatchObject({ name: "Reds", items: [{ gamePath: "/g", clipId: "clip-1" }] });
    expect(() => createGlobalPlaylist([playlist("p1", "Eagles")], "eagles")).toThrow("A playlist already has that name.");
  });

  it("applies operations and returns an unchanged copy when nothing changes", () => {
    const list = [playlist("p1", "Eagles", [ref("/g", "clip-1"), ref("/g", "clip-2")]), playlist("p2", "Lions")];
    const added = applyGlobalPlaylistChange(list, "p1", { kind: "add", item: ref("/G/", "clip-1") });
    expect(added).not.toBe(list);
    expect(added).toEqual(list);
    expect(applyGlobalPlaylistChange(list, "p1", { kind: "move", item: ref("/g", "clip-2"), direction: 1 })).toEqual(list);
    const moved = applyGlobalPlaylistChange(list, "p1", { kind: "move", item: ref("/g", "clip-2"), direction: -1 });
    expect(moved[0].items.map((item) => item.clipId)).toEqual(["clip-2", "clip-1"]);
    expect(moved[0].updatedAt).not.toBe(list[0].updatedAt);
    expect(moved[1]).toBe(list[1]);
    expect(applyGlobalPlaylistChange(list, "p1", { kind: "remove", item: ref("/g", "clip-1") })[0].items).toEqual([ref("/g", "clip-2")]);
    expect(applyGlobalPlaylistChange(list, "p2", { kind: "rename", name: " Cubs " })[1].name).toBe("Cubs");
    expect(applyGlobalPlaylistChange(list, "p1", { kind: "delete" }).map((item) => item.id)).toEqual(["p2"]);
    expect(() => applyGlobalPlaylistChange(list, "p1", { kind: "rename", name: "lions" })).toThrow("A playlist already has that name.");
    expect(() => applyGlobalPlaylistChange(list, "gone", { kind: "delete" })).toThrow("This playlist is no longer available.");
  });

  it("steps the playback cursor, also after the playing item was removed", () => {
    const items = [1, 2, 3, 4, 5].map((number) => ref("/g", `clip-${number}`));
    expect(stepGlobalPlaylistCursor([], null, 1)).toBeUndefined();
    expect(stepGlobalPlaylistCursor(items, null, -1)).toEqual(items[4]);
    expect(stepGlobalPlaylistCursor(items, { item: items[4], sequence: items }, 1)).toEqual(items[0]);
    expect(stepGlobalPlaylistCursor(items, { item: items[4], sequence: items }, 1, false)).toBeUndefined();
    const withoutThird = items.filter((_, index) => index !== 2);
    expect(stepGlobalPlaylistCursor(withoutThird, { item: items[2], sequence: items }, 1)).toEqual(items[3]);
    expect(stepGlobalPlaylistCursor(withoutThird, { item: items[2], sequence: items }, -1)).toEqual(items[1]);
  });
});
