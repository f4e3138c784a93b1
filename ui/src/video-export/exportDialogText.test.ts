import { describe, expect, it } from "vitest";
import { defaultHighlightFileName, ensureMp4Extension, exportPhaseLabel, folderOutputLine } from "./exportDialogText";

describe("export dialog texts", () => {
  it.each([
    ["Week 3: Home?", "Week 3- Home-.mp4"],
    ["...", "Highlights.mp4"],
    ["  Game 1 vs. Rivals.  ", "Game 1 vs. Rivals.mp4"],
    ['a<b>c"d|e*f\\g/h\u0007', "a-b-c-d-e-f-g-h-.mp4"],
    ["CON", "CON.mp4"],
  ])("offers %j as %j", (name, expected) => {
    expect(defaultHighlightFileName(name)).toBe(expected);
  });

  it.each([
    ["/Video/final", "/Video/final.mp4"],
    ["/Video/FINAL.MP4", "/Video/FINAL.MP4"],
    ["/Video/clip.mov", "/Video/clip.mov.mp4"],
  ])("ensures an .mp4 extension on %j", (path, expected) => {
    expect(ensureMp4Extension(path)).toBe(expected);
  });

  it("shows a folder export's place and labels phases", () => {
    expect(folderOutputLine("D:\\Exports\\", "Game 1")).toBe("D:\\Exports/Game 1");
    expect(folderOutputLine("/exports//", "Game 1")).toBe("/exports/Game 1");
    expect(exportPhaseLabel("combining")).toBe("Combining video");
    expect(exportPhaseLabel("writing_metadata")).toBe("Writing breakdown");
    expect(exportPhaseLabel("mystery")).toBe("");
    expect(exportPhaseLabel("toString")).toBe("");
  });
});
