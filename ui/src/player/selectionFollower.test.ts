import { afterEach, describe, expect, it, vi } from "vitest";
import { oneAngleFiles, openTestPlayer, playerTestHooks, testFolder, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
playerTestHooks(() => p);

afterEach(() => {
  vi.unstubAllGlobals();
});

/** The element holds the clip it was loaded with, as a real video element reports it, paused or playing. */
function holdLoadedClip(paused = true): void {
  Object.defineProperty(p.video, "currentSrc", { configurable: true, get: () => p.player.selection().url });
  p.video.paused = paused;
}

/** Selects rows one after the other, the panel drawn for each. */
function selectRows(...ids: string[]): void {
  for (const id of ids) {
    p.t.review.selectRowForPlayback(id, false);
    p.render();
  }
}

describe("loading the clip of a new selection", () => {
  it("waits until the next frame is on screen when the element holds a paused clip, then loads the latest selection once", async () => {
    p = await openTestPlayer(oneAngleFiles(3));
    holdLoadedClip();
    const before = p.video.calls.length;
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "setTimeout", "clearTimeout"] });
    selectRows("clip-2", "clip-3");
    await Promise.resolve();
    expect(p.video.calls.slice(before)).toEqual([]);

    // The frame that shows the selection, then the next one: that frame is on screen.
    vi.advanceTimersToNextFrame();
    expect(p.video.calls.slice(before)).toEqual([]);
    vi.advanceTimersToNextFrame();
    expect(p.video.calls.slice(before)).toEqual([]);
    // The task after it.
    vi.advanceTimersByTime(1);
    expect(p.video.calls.slice(before)).toEqual(["load", "play@0x1"]);
    expect(p.player.selection().selectedClipPath).toBe(`${testFolder}/Clip 003.mp4`);

    // Nothing is left waiting: the limit for a hidden window loads nothing again.
    vi.advanceTimersByTime(1000);
    expect(p.video.calls.slice(before)).toEqual(["load", "play@0x1"]);
  });

  it("loads after a short wait while no frame comes (a hidden window)", async () => {
    p = await openTestPlayer(oneAngleFiles(2));
    holdLoadedClip();
    const before = p.video.calls.length;
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", () => 0);
    selectRows("clip-2");
    vi.advanceTimersByTime(50);
    expect(p.video.calls.slice(before)).toEqual([]);
    vi.advanceTimersByTime(50);
    expect(p.video.calls.slice(before)).toEqual(["load", "play@0x1"]);
  });

  it("loads at once into an element that plays a clip (the player's own moves)", async () => {
    p = await openTestPlayer(oneAngleFiles(2));
    holdLoadedClip(false);
    const before = p.video.calls.length;
    selectRows("clip-2");
    expect(p.video.calls.slice(before)[0]).toBe("load");
  });

  it("loads at once into an element that holds nothing", async () => {
    p = await openTestPlayer(oneAngleFiles(2));
    const before = p.video.calls.length;
    selectRows("clip-2");
    expect(p.video.calls.slice(before)).toEqual(["load", "play@0x1"]);
  });
});
