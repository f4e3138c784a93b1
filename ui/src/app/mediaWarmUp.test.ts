import { afterEach, describe, expect, it, vi } from "vitest";
import { warmUpMediaPipeline } from "./mediaWarmUp";

type Outcome = "frame" | "ended" | "error" | "refused start" | "nothing";

/** Stands in for the engine's media element: `outcome` is what the clip does once it starts. */
function stubMediaElement(outcome: Outcome, canPlay = "maybe") {
  const proto = HTMLMediaElement.prototype as HTMLMediaElement & { requestVideoFrameCallback?: unknown };
  vi.spyOn(proto, "canPlayType").mockReturnValue(canPlay as CanPlayTypeResult);
  vi.spyOn(proto, "pause").mockImplementation(() => {});
  vi.spyOn(proto, "load").mockImplementation(() => {});
  let presentFrame = () => {};
  Object.defineProperty(HTMLVideoElement.prototype, "requestVideoFrameCallback", {
    configurable: true,
    value(callback: () => void) {
      presentFrame = callback;
      return 1;
    },
  });
  vi.spyOn(proto, "play").mockImplementation(function (this: HTMLMediaElement) {
    if (outcome === "refused start") return Promise.reject(new Error("refused"));
    if (outcome === "frame") presentFrame();
    if (outcome === "ended" || outcome === "error") this.dispatchEvent(new Event(outcome));
    return Promise.resolve();
  });
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete (HTMLVideoElement.prototype as { requestVideoFrameCallback?: unknown }).requestVideoFrameCallback;
  document.body.replaceChildren();
});

describe("warming up the media stack", () => {
  it.each<Outcome>(["frame", "ended", "error", "refused start"])("leaves no element behind once the clip gives a %s", async (outcome) => {
    stubMediaElement(outcome);
    warmUpMediaPipeline();
    await Promise.resolve();
    await Promise.resolve();
    expect(document.querySelector("video")).toBeNull();
  });

  it("gives up an element that never plays, after its time", () => {
    vi.useFakeTimers();
    stubMediaElement("nothing");
    warmUpMediaPipeline();
    const video = document.querySelector("video");
    expect(video).not.toBeNull();
    expect(video?.muted).toBe(true);
    vi.runAllTimers();
    expect(document.querySelector("video")).toBeNull();
  });

  it("adds nothing when the engine cannot play the clip", () => {
    stubMediaElement("frame", "");
    warmUpMediaPipeline();
    expect(document.querySelector("video")).toBeNull();
    expect(HTMLMediaElement.prototype.play).not.toHaveBeenCalled();
  });

  it("can be ended early", () => {
    stubMediaElement("nothing");
    const end = warmUpMediaPipeline();
    end();
    expect(document.querySelector("video")).toBeNull();
  });
});
