import { describe, expect, it } from "vitest";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { reviewRow } from "../review/testRows";
import type { ReviewRow } from "../records/reviewRow";
import {
  buildGameClipEntry,
  entryWithFavorite,
  favoriteClips,
  gameEntryName,
  indexedGames,
  rebuildGameClipEntry,
  type GameClipEntryInput,
  type GameClipIndexEntry,
} from "./clipIndex";

const overlayOf = (path: string, change: Partial<GameOverlay> = {}): GameOverlay => ({ ...createGameOverlay(path), ...change });

describe("a game's entry", () => {
  const rows = [
    reviewRow("clip-1", { values: { DN: "1", "Coach Comment": "nice" } }),
    reviewRow("metadata-2-1", { values: { DN: "2" } }),
    reviewRow("clip-2"),
    reviewRow("clip-3", { values: { HASH: "L" } }),
  ];

  it("numbers the playable rows and leaves a gap where a clip's video is missing", () => {
    const entry = buildGameClipEntry({ gamePath: "/film/Week 2", overlay: overlayOf("/film/Week 2"), rows, videoPaths: ["/FILM/Clip 1.mp4", "/film/Clip 3.mp4/"] });
    expect(entry.clips.map((clip) => [clip.clipId, clip.clipSequence])).toEqual([
      ["clip-1", 1],
      ["clip-3", 3],
    ]);
    expect(entry.name).toBe("Week 2");
  });

  it.each<[string, GameOverlay["settings"], string]>([
    ["football when no sport is stored", {}, "football"],
    ["the stored sport", { sportProfileId: "basketball" }, "basketball"],
  ])("takes %s", (_label, settings, sport) => {
    const entry = buildGameClipEntry({ gamePath: "/g", overlay: overlayOf("/g", { settings }), rows, videoPaths: ["/film/Clip 1.mp4"] });
    expect(entry.clips[0]?.sportProfileId).toBe(sport);
  });

  it("shows the sport's default columns in canonical order, not the game's other columns", () => {
    const entry = buildGameClipEntry({ gamePath: "/g", overlay: overlayOf("/g"), rows, videoPaths: ["/film/Clip 1.mp4"] });
    const columns = entry.clips[0]?.columns ?? [];
    expect(columns).toContain("DN");
    expect(columns).toContain("HASH");
    expect(columns).not.toContain("Coach Comment");
    expect(columns.indexOf("DN")).toBeLessThan(columns.indexOf("HASH"));
  });

  it.each<[string, GameOverlay["gameMetadata"], string]>([
    ["the display name, trimmed", { displayName: "  Week 3 vs Lions ", eventName: "Lions" }, "Week 3 vs Lions"],
    ["the event name when the display name is blank", { displayName: "  ", eventName: " Lions " }, "Lions"],
    ["the folder's last segment otherwise", undefined, "Game 7"],
  ])("is named by %s", (_label, gameMetadata, expected) => {
    expect(gameEntryName(overlayOf("/film/Game 7/", gameMetadata ? { gameMetadata } : {}), "/film/Game 7/")).toBe(expected);
  });
});

describe("an entry built again after a change", () => {
  const videoPaths = ["/film/Clip 1.mp4", "/film/Clip 2.mp4", "/film/Clip 3.mp4"];
  const rows = [
    reviewRow("clip-1", { values: { DN: "1", "OFF PLAY": "Power" } }),
    reviewRow("metadata-2-1", { values: { DN: "2" } }),
    reviewRow("clip-2", { values: { DN: "3" } }),
    reviewRow("clip-3", { values: { DN: "4", "OFF PLAY": "Mesh", "Yard Line": "-20" } }),
  ];
  const input: GameClipEntryInput = { gamePath: "/film/Week 2", overlay: overlayOf("/film/Week 2"), rows, videoPaths };
  const withRow = (index: number, change: Partial<ReviewRow>) => rows.map((row, at) => (at === index ? { ...row, ...change } : row));
  const starred = { clipNumber: 2, favorite: true as const };

  // Each change against a fresh build of the same input: what the rebuild gives must never differ.
  it.each<[string, Partial<GameClipEntryInput>]>([
    ["a favourite", { rows: withRow(2, { userData: starred }) }],
    ["a value typed into a column other rows have", { rows: withRow(2, { values: { DN: "3", "OFF PLAY": "Counter" } }) }],
    ["the last value of a shown column taken away", { rows: withRow(3, { values: { DN: "4", "OFF PLAY": "Mesh" } }) }],
    ["a shown column no row had before", { rows: withRow(2, { values: { DN: "3", "Play Result": "Sack" } }) }],
    ["a row whose video left the folder", { rows: withRow(2, { clips: [{ name: "Clip 9.mp4", path: "/film/Clip 9.mp4", clipNumber: 9, angle: "Unknown" }] }) }],
    ["a metadata row matched to a clip", { rows: withRow(1, { ...reviewRow("metadata-2-1"), rowKind: "physical", status: "matched" }) }],
    ["another sport", { overlay: overlayOf("/film/Week 2", { settings: { sportProfileId: "basketball" } }) }],
    ["a new display name", { overlay: overlayOf("/film/Week 2", { gameMetadata: { displayName: "Week 2 vs Lions" } }) }],
    ["one video fewer", { videoPaths: videoPaths.slice(0, 2) }],
    ["a row fewer", { rows: rows.slice(0, 3) }],
  ])("after %s is the entry a fresh build gives", (_label, change) => {
    const next = { ...input, ...change };
    const earlier = rebuildGameClipEntry(null, input);
    expect(rebuildGameClipEntry(earlier, next).entry).toEqual(buildGameClipEntry(next));
  });

  it("keeps every clip an edit of another row left alone, and the whole entry when nothing changed", () => {
    const earlier = rebuildGameClipEntry(null, input);
    const after = rebuildGameClipEntry(earlier, { ...input, rows: withRow(2, { userData: starred }) });
    const [first, second, third] = after.entry.clips;
    expect(first).toBe(earlier.entry.clips[0]);
    expect(third).toBe(earlier.entry.clips[2]);
    expect(second?.row.userData).toEqual(starred);
    expect(rebuildGameClipEntry(after, { ...after.input, rows: [...after.input.rows], videoPaths: [...videoPaths] }).entry).toBe(after.entry);
  });
});

describe("the favourites list", () => {
  const favorite = (id: string) => reviewRow(id, { userData: { clipNumber: 1, favorite: true } });
  const entry = (gamePath: string, name: string, rows = [favorite("clip-1"), reviewRow("clip-2"), favorite("clip-3")]): GameClipIndexEntry => ({
    gamePath,
    name,
    clips: rows.map((row, index) => ({ clipId: row.id, row, clipSequence: index + 1, sportProfileId: "football", columns: [] })),
  });

  it("orders games by name in natural order, then by path, and lists each game's favourites in entry order", () => {
    const entries = new Map<string, GameClipIndexEntry | null>([
      ["/b/week 10", entry("/b/Week 10", "Week 10")],
      ["/b/week 2", entry("/b/Week 2", "Week 2")],
      ["/a/week 2", entry("/a/Week 2", "week 2")],
      ["/c/scout", null],
      ["/d/only in a playlist", entry("/d/Only in a playlist", "Aardvark")],
    ]);
    const items = favoriteClips(entries, ["/b/week 10", "/b/week 2", "/a/week 2", "/c/scout"]);
    expect(items.map((item) => `${item.gamePath} ${item.clipId}`)).toEqual([
      "/a/Week 2 clip-1",
      "/a/Week 2 clip-3",
      "/b/Week 2 clip-1",
      "/b/Week 2 clip-3",
      "/b/Week 10 clip-1",
      "/b/Week 10 clip-3",
    ]);
    expect(items[0]).toMatchObject({ gameName: "week 2", unavailable: false, clipSequence: 1 });
    // A game listed twice gives its favourites once.
    const twice = favoriteClips(entries, ["/b/week 2", "/c/scout", "/b/week 2"]);
    expect(twice.map((item) => item.clipId)).toEqual(["clip-1", "clip-3"]);
  });

  it("sets a favourite with the row's clip number and keeps the other user data", () => {
    const noted = reviewRow("clip-4", { userData: { clipNumber: 9, notes: "watch the guard" } });
    const numberless = reviewRow("virtual-a", { clipNumber: null, userData: null });
    const changed = entryWithFavorite(entryWithFavorite(entry("/g", "G", [noted, numberless]), "clip-4", true), "virtual-a", true);
    expect(changed.clips.map((clip) => clip.row.userData)).toEqual([
      { clipNumber: 4, notes: "watch the guard", favorite: true },
      { clipNumber: 1, favorite: true },
    ]);
    expect(entryWithFavorite(changed, "clip-4", false).clips[0]?.row.userData).toEqual({ clipNumber: 4, notes: "watch the guard" });
  });

  it("indexes each game once whether it is named as a favourites game or by a playlist item", () => {
    const { games, favoriteKeys, playlistKeys } = indexedGames(["/Film/A", "/film/a/", "/film/B"], [
      { items: [{ gamePath: "/film/B", clipId: "clip-1" }, { gamePath: "/film/C", clipId: "clip-2" }] },
    ]);
    expect([...games.keys()]).toEqual(["/film/a", "/film/b", "/film/c"]);
    expect(games.get("/film/a")).toBe("/Film/A");
    expect(favoriteKeys).toEqual(["/film/a", "/film/b"]);
    expect(playlistKeys).toEqual(["/film/b", "/film/c"]);
  });
});
