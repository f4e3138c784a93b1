import { beforeEach, describe, expect, it, vi } from "vitest";
import { createTestPlayer, oneAngleFiles, openTestPlayer, playerTestHooks, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
playerTestHooks(() => p);

const key = (type: "keydown" | "keyup", name: string, init: KeyboardEventInit = {}) =>
  new KeyboardEvent(type, { key: name, code: name === " " ? "Space" : name, cancelable: true, ...init });
const down = (name: string, init?: KeyboardEventInit) => {
  const event = key("keydown", name, init);
  p.player.playbackKeyDown(event);
  return event;
};
const up = (name: string) => {
  const event = key("keyup", name);
  p.player.playbackKeyUp(event);
  p.render();
  return event;
};
const state = () => p.player.getSnapshot();
const selectedRowId = () => p.t.review.getSnapshot().selectedRowId;

async function openGame(files: readonly string[], options: Parameters<typeof createTestPlayer>[0] = {}) {
  p = await openTestPlayer(files, options);
}

describe("playback keys", () => {
  beforeEach(async () => {
    await openGame(oneAngleFiles(5));
    p.video.loadMetadata(10);
    vi.useFakeTimers();
  });

  it("runs a tap's action when the key comes up: Right after 150 ms selects the next row", () => {
    const event = down("ArrowRight");
    expect(event.defaultPrevented).toBe(true);
    vi.advanceTimersByTime(150);
    expect(selectedRowId()).toBe("clip-1");
    up("ArrowRight");
    expect(selectedRowId()).toBe("clip-2");
    expect(p.t.review.getSnapshot().navigationScrollTarget).toBe("clip-2");
  });

  it("fast-forwards while Right is held past 220 ms, then returns to the earlier play state", () => {
    p.video.pause();
    down("ArrowRight");
    vi.advanceTimersByTime(300);
    expect(p.video.playbackRate).toBe(3);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Fast forward" });
    up("ArrowRight");
    expect(selectedRowId()).toBe("clip-1");
    expect(p.video.playbackRate).toBe(1);
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });

    p.player.togglePlayback();
    down("ArrowDown");
    vi.advanceTimersByTime(230);
    expect(p.video.playbackRate).toBe(0.5);
    expect(state().playbackStatus).toBe("Slow forward");
    up("ArrowDown");
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
    expect(p.video.playbackRate).toBe(1);
  });

  it.each([
    ["ArrowLeft", 0.35, "Fast reverse"],
    ["ArrowUp", 0.04, "Slow reverse"],
  ])("scrubs back while %s is held, every 80 ms, down to 0, and resumes playing on release", (name, step, text) => {
    p.video.currentTime = 0.5;
    down(name);
    vi.advanceTimersByTime(220);
    expect(p.video.paused).toBe(true);
    expect(state().playbackStatus).toBe(text);
    expect(p.video.currentTime).toBeCloseTo(0.5 - step);
    vi.advanceTimersByTime(80);
    expect(p.video.currentTime).toBeCloseTo(Math.max(0, 0.5 - 2 * step));
    vi.advanceTimersByTime(80 * 20);
    expect(p.video.currentTime).toBe(0);
    up(name);
    expect(state()).toMatchObject({ isPlaying: true, playbackStatus: "Playing" });
    const time = p.video.currentTime;
    vi.advanceTimersByTime(400);
    expect(p.video.currentTime).toBe(time);
  });

  it("lets one hold act at a time: a second held key is refused and its release does nothing", () => {
    down("ArrowRight");
    vi.advanceTimersByTime(250);
    down("ArrowLeft");
    vi.advanceTimersByTime(250);
    expect(state().playbackStatus).toBe("Fast forward");
    up("ArrowLeft");
    expect(p.video.playbackRate).toBe(3);
    expect(selectedRowId()).toBe("clip-1");
    up("ArrowRight");
    expect(p.video.playbackRate).toBe(1);
    expect(state().playbackStatus).toBe("Playing");
  });

  it("ignores automatic repeats of arrows, Space and R", () => {
    down("ArrowRight");
    vi.advanceTimersByTime(200);
    down("ArrowRight", { repeat: true });
    vi.advanceTimersByTime(100);
    expect(state().playbackStatus).toBe("Fast forward");
    up("ArrowRight");
    const plays = p.video.calls.length;
    expect(down(" ", { repeat: true }).defaultPrevented).toBe(false);
    expect(down("r", { repeat: true }).defaultPrevented).toBe(false);
    expect(p.video.calls.length).toBe(plays);
  });

  it("toggles with Space and restarts with R, with or without Shift", () => {
    expect(down(" ").defaultPrevented).toBe(true);
    expect(p.video.paused).toBe(true);
    down(" ");
    expect(p.video.paused).toBe(false);
    p.video.currentTime = 7;
    expect(down("R", { shiftKey: true }).defaultPrevented).toBe(true);
    expect(p.video.calls.at(-1)).toBe("play@0x1");
  });

  it("turns the arrows off in Edit Data mode while Space still acts", () => {
    p.t.review.toggleEditDataMode();
    const event = down("ArrowRight");
    expect(event.defaultPrevented).toBe(true);
    vi.advanceTimersByTime(300);
    expect(up("ArrowRight").defaultPrevented).toBe(true);
    expect(p.video.playbackRate).toBe(1);
    expect(selectedRowId()).toBe("clip-1");
    down(" ");
    expect(p.video.paused).toBe(true);
  });

  it("ends a hold paused when the window loses focus, and a Left tap during a hold moves to the previous row", () => {
    down("ArrowRight");
    vi.advanceTimersByTime(250);
    p.player.cancelArrowKeyPresses();
    expect(state()).toMatchObject({ isPlaying: false, playbackStatus: "Paused" });
    expect(p.video.playbackRate).toBe(1);
    up("ArrowRight");
    expect(selectedRowId()).toBe("clip-1");

    p.player.togglePlayback();
    down("ArrowRight");
    vi.advanceTimersByTime(250);
    down("ArrowLeft");
    vi.advanceTimersByTime(100);
    up("ArrowLeft");
    // Wrapping back from the first row; the new clip's load ends the fast forward.
    expect(selectedRowId()).toBe("clip-5");
    expect(p.video.playbackRate).toBe(1);
    expect(state().playbackStatus).toBe("Playing");
  });
});
