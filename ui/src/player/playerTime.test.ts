import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import {
  clipCounterText,
  formatClock,
  formatOptionalClock,
  progressMaxOf,
  progressValueOf,
  scrubTarget,
  timeWithinRange,
  videoErrorText,
  virtualClipRange,
} from "./playerTime";
import { videoSource } from "./videoSource";

describe("player clock texts", () => {
  it.each([
    [59.9, "0:59"],
    [60, "1:00"],
    [3725, "62:05"],
    [0, "0:00"],
    [-1, "0:00"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
  ])("formatClock(%s) is %s", (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });

  it("shows dashes for an unset time and counts clips with unknown positions", () => {
    expect(formatOptionalClock(null)).toBe("--:--");
    expect(formatOptionalClock(65.4)).toBe("1:05");
    expect(clipCounterText(null, 5)).toBe("Clip - / 5");
    expect(clipCounterText(3, 0)).toBe("Clip - / 0");
    expect(clipCounterText(3, 12)).toBe("Clip 3 / 12");
  });
});

describe("virtual ranges", () => {
  const virtualRow = (start: unknown, end: unknown) =>
    reviewRow("virtual-a", { sourceStartSeconds: start as number, sourceEndSeconds: end as number });

  it("belong only to virtual rows with a well-formed range", () => {
    expect(virtualClipRange(virtualRow(100, 130))).toEqual({ startSeconds: 100, endSeconds: 130, duration: 30 });
    expect(virtualClipRange(virtualRow(130, 100))).toBeNull();
    expect(virtualClipRange(virtualRow(10, 10))).toBeNull();
    expect(virtualClipRange(virtualRow(Number.NaN, 20))).toBeNull();
    expect(virtualClipRange(reviewRow("clip-1", { sourceStartSeconds: 1, sourceEndSeconds: 5 }))).toBeNull();
    expect(virtualClipRange(null)).toBeNull();
  });

  it("make the timeline of a one-hour video's 100 s to 130 s read 0 to 30 and scrub inside it", () => {
    const range = virtualClipRange(virtualRow(100, 130));
    expect(progressMaxOf(3600, range)).toBe(30);
    expect(progressValueOf(100, 3600, range)).toBe(0);
    expect(progressValueOf(99, 3600, range)).toBe(0);
    expect(progressValueOf(140, 3600, range)).toBe(30);
    expect(timeWithinRange(115, range)).toBe(15);
    expect(scrubTarget(10, range)).toBe(110);
    expect(scrubTarget(45, range)).toBe(130);
    expect(scrubTarget(Number.NaN, range)).toBeNull();
  });

  it("leave rows without a range on the media timeline", () => {
    expect(progressMaxOf(25, null)).toBe(25);
    expect(progressMaxOf(0, null)).toBe(0);
    expect(progressMaxOf(Number.NaN, null)).toBe(0);
    expect(progressValueOf(12, 25, null)).toBe(12);
    expect(progressValueOf(12, 0, null)).toBe(0);
    expect(scrubTarget(7.05, null)).toBe(7.05);
  });
});

describe("media sources and errors", () => {
  it.each([
    [null, "Video failed to load, but the browser did not provide an error code."],
    [{ code: 1 }, "Video load aborted."],
    [{ code: 2 }, "Network or protocol error while loading video."],
    [{ code: 3 }, "Video decode error. The MP4 codec may not be supported."],
    [{ code: 4 }, "Video source not supported or blocked."],
    [{ code: 9 }, "Unknown video error."],
  ])("error %j reads %s", (error, text) => {
    expect(videoErrorText(error)).toBe(text);
  });

  it("never hands a raw path to the element when the conversion fails", () => {
    expect(videoSource("", () => "unused")).toEqual({ url: "", error: "" });
    expect(videoSource("/film/a b.mp4", (path) => `http://127.0.0.1:1/t/${encodeURIComponent(path)}`).url).toBe(
      "http://127.0.0.1:1/t/%2Ffilm%2Fa%20b.mp4",
    );
    const failed = videoSource("//host/x.mp4", () => {
      throw new Error("Local files can only be played inside Velic Zizi.");
    });
    expect(failed).toEqual({ url: "", error: "Local files can only be played inside Velic Zizi." });
  });
});
