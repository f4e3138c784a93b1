import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { CrossGameClip } from "../review/crossGameClips";
import { reviewRow } from "../review/testRows";
import type { SavedPlaylist } from "../records/savedPlaylist";
import { CrossGameViews } from "./CrossGameViews";
import type { SavedPlaylists } from "./useSavedPlaylists";

function clip(number: number, unavailable = false): CrossGameClip {
  return {
    clipId: `clip-${number}`,
    row: reviewRow(`clip-${number}`, { userData: { clipNumber: number } }),
    clipSequence: number,
    sportProfileId: "football",
    columns: [],
    gamePath: "/film/Week 2",
    gameName: "Week 2",
    unavailable,
  };
}

const playlist: SavedPlaylist = {
  id: "playlist-1",
  name: "Third downs",
  createdAt: "",
  updatedAt: "",
  items: [1, 2, 3].map((number) => ({ gamePath: "/film/Week 2", clipId: `clip-${number}` })),
};

function savedPlaylists(change: Partial<SavedPlaylists> = {}): SavedPlaylists {
  const calls = vi.fn();
  return {
    workspaceView: "playlist",
    activeSavedPlaylist: playlist,
    savedPlaylistItems: [clip(1), clip(2, true), clip(3)],
    selectedKey: "",
    crossGameScrollMode: "reveal",
    isLoading: false,
    openDialog: vi.fn(),
    changeSavedPlaylist: vi.fn(async () => undefined),
    deleteSavedPlaylist: vi.fn(async () => undefined),
    exportSavedPlaylist: vi.fn(),
    selectItem: calls,
    sourceAction: vi.fn(async () => undefined),
    setFavorite: vi.fn(async () => true),
    removeFavorite: vi.fn(async () => true),
    openSourceFilm: vi.fn(),
    ...change,
  } as unknown as SavedPlaylists;
}

const menuOf = async (number: number) => {
  await userEvent.click(screen.getByRole("button", { name: `Actions for clip ${number}` }));
  const items = within(screen.getByRole("menu")).getAllByRole("menuitem");
  return items.filter((item) => ["Add to Playlist", "Move Up", "Move Down", "Remove from Playlist"].includes(item.textContent ?? ""));
};

describe("the saved playlist view", () => {
  it("offers the heading actions on this playlist", async () => {
    const saved = savedPlaylists();
    const onRefresh = vi.fn();
    render(<CrossGameViews saved={saved} favorites={[]} isPlayerActive onRefresh={onRefresh} />);
    const view = screen.getByRole("region", { name: "User playlist" });
    expect(within(view).getByRole("heading", { level: 2, name: "Third downs" })).toBeInTheDocument();
    for (const name of ["Export Zizi", "Rename", "Delete", "Refresh"]) await userEvent.click(within(view).getByRole("button", { name }));
    expect(saved.exportSavedPlaylist).toHaveBeenCalledWith("playlist-1");
    expect(saved.openDialog).toHaveBeenCalledWith({ kind: "rename", playlistId: "playlist-1" });
    expect(saved.deleteSavedPlaylist).toHaveBeenCalledWith(playlist);
    expect(onRefresh).toHaveBeenCalledOnce();
    await userEvent.click(within(view).getByRole("button", { name: "Open Source Zizi" }));
    expect(saved.openSourceFilm).toHaveBeenCalledOnce();
  });

  it.each<[string, number, Record<string, boolean>]>([
    ["the first item cannot move up", 1, { "Add to Playlist": false, "Move Up": true, "Move Down": false, "Remove from Playlist": false }],
    ["the last item cannot move down", 3, { "Move Up": false, "Move Down": true }],
  ])("%s", async (_label, number, expected) => {
    render(<CrossGameViews saved={savedPlaylists()} favorites={[]} isPlayerActive={false} onRefresh={vi.fn()} />);
    const items = await menuOf(number);
    const states = Object.fromEntries(items.map((item) => [item.textContent, (item as HTMLButtonElement).disabled]));
    expect(states).toMatchObject(expected);
  });

  it("moves and removes items through a change of the saved playlist", async () => {
    const saved = savedPlaylists();
    render(<CrossGameViews saved={saved} favorites={[]} isPlayerActive={false} onRefresh={vi.fn()} />);
    const move = (await menuOf(1)).find((item) => item.textContent === "Move Down") as HTMLElement;
    await userEvent.click(move);
    const remove = (await menuOf(3)).find((item) => item.textContent === "Remove from Playlist") as HTMLElement;
    await userEvent.click(remove);
    expect(vi.mocked(saved.changeSavedPlaylist).mock.calls).toEqual([
      ["playlist-1", { kind: "move", item: { gamePath: "/film/Week 2", clipId: "clip-1" }, direction: 1 }],
      ["playlist-1", { kind: "remove", item: { gamePath: "/film/Week 2", clipId: "clip-3" } }],
    ]);
  });
});

describe("the Favorites view", () => {
  it("unstars and adds to a playlist through the saved playlists", async () => {
    const saved = savedPlaylists({ workspaceView: "favorites", activeSavedPlaylist: null });
    render(<CrossGameViews saved={saved} favorites={[{ ...clip(4), row: reviewRow("clip-4", { userData: { clipNumber: 4, favorite: true } }) }]} isPlayerActive={false} onRefresh={vi.fn()} />);
    expect(screen.getByRole("region", { name: "All Favorites" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open Source Zizi" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Remove clip 4 from favorites" }));
    expect(saved.removeFavorite).toHaveBeenCalledWith({ gamePath: "/film/Week 2", clipId: "clip-4" });
    await userEvent.click(screen.getByRole("button", { name: "Actions for clip 4" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Add to Playlist" }));
    expect(saved.openDialog).toHaveBeenCalledWith({ kind: "add", item: { gamePath: "/film/Week 2", clipId: "clip-4" } });
  });
});
