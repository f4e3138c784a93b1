import { describe, expect, it } from "vitest";
import type { NavigationMode } from "../records/gameData";
import { createPlaylistMode, type PlaylistModeReview } from "./playlistMode";

function reviewWith(mode: NavigationMode | undefined, calls: string[]): PlaylistModeReview {
  return {
    supersedeOpen: () => void calls.push("supersedeOpen"),
    getSnapshot: () => ({ gameOverlay: { settings: mode ? { playbackNavigationMode: mode } : {} } }),
  };
}

describe("the playlist modes", () => {
  it("before the review, the player and the playlists have loaded: no mode is on, and the review's calls change nothing", () => {
    const modes: string[] = [];
    const mode = createPlaylistMode({ review: () => null, setNavigationMode: (next, fixed) => void modes.push(`${next} ${fixed}`) });
    expect(mode.isActive()).toBe(false);
    expect(mode.reviewPlayback.isInPlaylistMode()).toBe(false);
    expect(mode.navigate(1, true, {})).toBe(false);
    expect(() => {
      mode.reviewPlayback.leavePlaylistModes();
      mode.reviewPlayback.removeCrossGameItem({ gamePath: "/film/Game", clipId: "clip-1" });
      mode.reviewPlayback.markGameUnavailable("/film/Game");
    }).not.toThrow();
    // Leaving with no list playing keeps the player's navigation mode.
    expect(modes).toEqual([]);
  });

  it.each([
    ["the game's saved mode, fixed", "time" as const, "time true"],
    ["Clips mode, not fixed, without a saved mode", undefined, "clips false"],
  ])("leaving a playing list tells the player %s, and the player and review hear of it", (_name, saved, expected) => {
    const calls: string[] = [];
    const mode = createPlaylistMode({ review: () => reviewWith(saved, calls), setNavigationMode: (next, fixed) => void calls.push(`${next} ${fixed}`) });
    const heard: boolean[] = [];
    mode.subscribe(() => void heard.push(mode.isActive()));
    mode.setActiveGlobalPlaylistId("saved-1");
    mode.cursor.activate(null, { id: "saved-1", name: "Season", items: [] });
    expect(mode.reviewPlayback.isInPlaylistMode()).toBe(true);
    expect(mode.hasCurrentItem()).toBe(false);

    mode.reviewPlayback.leavePlaylistModes();
    expect(mode.isActive()).toBe(false);
    expect(mode.activeGlobalPlaylistId()).toBe("");
    expect(calls).toEqual(["supersedeOpen", expected]);
    expect(heard).toContain(true);
    expect(heard.at(-1)).toBe(false);
  });

  it("hands the review's index changes to the index while the playlists run", () => {
    const changes: string[] = [];
    const mode = createPlaylistMode({ review: () => null, setNavigationMode: () => undefined });
    mode.setIndex({ removeItem: (reference) => changes.push(`remove ${reference.clipId}`), markUnavailable: (path) => void changes.push(`unavailable ${path}`) });
    mode.reviewPlayback.removeCrossGameItem({ gamePath: "/film/Game", clipId: "clip-2" });
    mode.reviewPlayback.markGameUnavailable("/film/Game");
    mode.setIndex(null);
    mode.reviewPlayback.markGameUnavailable("/film/Other");
    expect(changes).toEqual(["remove clip-2", "unavailable /film/Game"]);
  });
});
