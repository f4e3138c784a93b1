import { describe, expect, it } from "vitest";
import { createGamePlaylist } from "../data/clipUserData";
import { createGameOverlay } from "../records/gameData";
import { exportPlaylistOptions, playlistsWithLiveGame, type GamePlaylistSummary } from "./playlistSources";

const open = "/film/Week 2";
const live = createGamePlaylist(createGameOverlay(open), "New cutup", ["clip-3"]).overlay;
const stale: GamePlaylistSummary[] = [{ id: "old", name: "Old", clipIds: [] }];
const other: GamePlaylistSummary[] = [{ id: "x", name: "Other game", clipIds: ["clip-1"] }];

describe("the sidebar's per-game playlists", () => {
  it.each<[string, [string, typeof stale][], string, string[]]>([
    ["replaces the open game's entry under the map's own spelling", [["/FILM/week 2/", stale], ["/film/B", other]], open, ["/FILM/week 2/", "/film/B"]],
    ["adds the open game when the map lacks it", [["/film/B", other]], open, ["/film/B", open]],
  ])("%s", (_label, entries, folder, keys) => {
    const result = playlistsWithLiveGame(new Map(entries), folder, live);
    expect([...result.keys()]).toEqual(keys);
    expect(result.get(keys.find((key) => key.toLowerCase().includes("week 2")) as string)?.map((playlist) => playlist.name)).toEqual(["New cutup"]);
    expect(result.get("/film/B")).toBe(other);
  });

  it("leaves the map alone without an open game, with a record of another game, or when it holds the live playlists", () => {
    const map = new Map([["/film/B", other]]);
    expect(playlistsWithLiveGame(map, "", live)).toBe(map);
    expect(playlistsWithLiveGame(map, "/film/B", live)).toBe(map);
    const current = new Map([["/FILM/week 2", live.playlists.map(({ id, name, clipIds }) => ({ id, name, clipIds: [...clipIds] }))], ["/film/B", other]]);
    expect(playlistsWithLiveGame(current, open, live)).toBe(current);
    const renamed = { ...live, playlists: live.playlists.map((playlist) => ({ ...playlist, name: "Renamed" })) };
    expect(playlistsWithLiveGame(current, open, renamed).get("/FILM/week 2")?.map((playlist) => playlist.name)).toEqual(["Renamed"]);
    const regrouped = { ...live, playlists: live.playlists.map((playlist) => ({ ...playlist, clipIds: ["clip-4"] })) };
    expect(playlistsWithLiveGame(current, open, regrouped)).not.toBe(current);
  });
});

describe("the playlists offered for export", () => {
  it("lists saved playlists first, then the open film's own as game:<id>", () => {
    const saved = [{ id: "s1", name: "Scout", items: [], createdAt: "", updatedAt: "" }];
    const options = exportPlaylistOptions(saved, live);
    expect(options.map((option) => [option.kind, option.id, option.name])).toEqual([
      ["global", "s1", "Scout"],
      ["game", `game:${live.playlists[0]?.id}`, "New cutup"],
    ]);
    expect(exportPlaylistOptions(saved, null)).toHaveLength(1);
  });
});
