import { describe, expect, it } from "vitest";
import { reviewRow } from "../review/testRows";
import { canSaveMarkedRange, markedRange, relativePathUnder, virtualClipDefaultName, virtualClipSource } from "./virtualClips";

describe("marking a virtual clip", () => {
  it("takes the marks in either order and names the range", () => {
    const range = markedRange(130, 65.4);
    expect(range).toEqual({ start: 65.4, end: 130, duration: 130 - 65.4 });
    expect(virtualClipDefaultName(range.start, range.end)).toBe("Virtual 1:05-2:10");
    expect(markedRange(-3, 2)).toEqual({ start: 0, end: 2, duration: 2 });
  });

  it.each<[number | null, number | null, boolean]>([
    [10, 10.8, false],
    [10, 11, true],
    [11, 10, true],
    [null, 20, false],
    [5, null, false],
  ])("marks %s and %s can be saved: %s", (markIn, markOut, canSave) => {
    expect(canSaveMarkedRange(markIn, markOut)).toBe(canSave);
  });
});

describe("the source of a virtual clip", () => {
  it.each([
    ["C:\\Film\\Game\\Wide - clip 1.mp4", "c:/film/game/", "Wide - clip 1.mp4"],
    ["/film/game/sub/a.mp4", "/film/game", "sub/a.mp4"],
    ["/film/GAME/a.mp4", "/Film/game\\", "a.mp4"],
    ["/film/gameday/a.mp4", "/film/game", ""],
    ["/elsewhere/a.mp4", "/film/game", ""],
  ])("%s under %s is %j", (path, root, relative) => {
    expect(relativePathUnder(path, root)).toBe(relative);
  });

  it("cuts from the row's source video when it has one, else from the playing clip", () => {
    const clip = { name: "Wide - clip 3.mp4", path: "/film/game/Wide - clip 3.mp4" };
    expect(virtualClipSource(reviewRow("clip-3"), clip, "/film/game")).toEqual({ path: clip.path, name: clip.name, relativePath: "Wide - clip 3.mp4" });
    const source = reviewRow("source-video-1", { rowKind: "sourceVideo", sourceFilePath: "/other/full.mp4", sourceFileName: "full.mp4" });
    expect(virtualClipSource(source, clip, "/film/game")).toEqual({ path: "/other/full.mp4", name: "full.mp4", relativePath: "" });
  });
});
