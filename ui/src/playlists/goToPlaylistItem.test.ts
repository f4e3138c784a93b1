import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTestPlayer, testFolder, type TestPlayer } from "../player/playerTesting";
import type { ClipReference } from "../records/savedPlaylist";
import { goToPlaylistItem } from "./goToPlaylistItem";
import type { PlaylistMoveOptions } from "./playlistCursor";

const twoAngles = (count: number) =>
  Array.from({ length: count }, (_, index) => [`Wide - Clip 00${index + 1}.mp4`, `Tight - Clip 00${index + 1}.mp4`]).flat();

let p: TestPlayer;
let removed: ClipReference[];

beforeEach(async () => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  p = createTestPlayer();
  removed = [];
  await p.open(testFolder, twoAngles(3));
});

afterEach(() => {
  vi.useRealTimers();
  p.t.uninstall();
  vi.restoreAllMocks();
});

async function move(clipId: string, options: PlaylistMoveOptions) {
  const moved = await goToPlaylistItem(
    {
      review: p.t.review,
      queue: p.t.queue,
      index: {
        removeItem: (item) => {
          removed.push(item);
          return () => undefined;
        },
      },
      playback: p.player.reviewPlayback,
      player: p.player,
      setScrollMode: () => undefined,
    },
    { gamePath: testFolder, clipId },
    options,
    () => true,
  );
  p.render();
  return moved;
}

describe("the playlist cursor driving the loaded player", () => {
  it("selects the row's first or last angle as the move's direction says and starts at the move's time jump", async () => {
    expect(await move("clip-2", { allAnglesStart: "last", timeSeek: { position: "from-end", seconds: 3 } })).toBe(true);
    expect(p.selected()).toEqual({ rowId: "clip-2", angle: "Tight", path: `${testFolder}/Tight - Clip 002.mp4` });
    p.video.loadMetadata(10);
    expect(p.video.currentTime).toBe(7);

    expect(await move("clip-3", { allAnglesStart: "first" })).toBe(true);
    expect(p.selected()).toMatchObject({ rowId: "clip-3", angle: "Wide" });
    expect(removed).toEqual([]);
  });

  it("plays the selected clip again from its start when the move lands on it", async () => {
    await move("clip-2", { allAnglesStart: "first" });
    p.video.loadMetadata(10);
    p.video.reach(6);
    p.video.pause();
    p.video.calls.length = 0;

    expect(await move("clip-2", { allAnglesStart: "first" })).toBe(true);
    expect(p.video.calls).toEqual(["play@0x1"]);
    expect(p.player.getSnapshot()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
  });

  it("pauses the video and ends a held arrow key when a playlist mode is entered", () => {
    const modePlayer = p.player;
    p.video.loadMetadata(10);
    expect(p.player.getSnapshot().isPlaying).toBe(true);
    modePlayer.pause();
    expect(p.video.paused).toBe(true);
    expect(p.player.getSnapshot()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });

    vi.useFakeTimers();
    const key = (type: "keydown" | "keyup") => new KeyboardEvent(type, { key: "ArrowRight", code: "ArrowRight", cancelable: true });
    p.player.playbackKeyDown(key("keydown"));
    vi.advanceTimersByTime(300);
    expect(p.player.getSnapshot()).toMatchObject({ isPlaying: true, playbackStatus: "Fast forward" });

    modePlayer.cancelArrowKeyPresses();
    modePlayer.pause();
    expect(p.player.isArrowHoldActive()).toBe(false);
    expect(p.video).toMatchObject({ paused: true, playbackRate: 1 });
    expect(p.player.getSnapshot()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });
    // The key's release afterwards neither moves to the next row nor plays again.
    p.player.playbackKeyUp(key("keyup"));
    p.render();
    expect(p.selected().rowId).toBe("clip-1");
    expect(p.video.paused).toBe(true);
  });
});
