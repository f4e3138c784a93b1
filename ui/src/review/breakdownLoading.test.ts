import { describe, expect, it } from "vitest";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { BreakdownImportRow } from "../records/reviewRow";
import {
  breakdownReadErrorText,
  folderOpenErrorText,
  maxBreakdownFileBytes,
  noVideosFoundText,
  preferredRowAfterLoad,
  readBreakdownFile,
  type BreakdownFileSource,
} from "./breakdownLoading";

describe("opening texts", () => {
  it.each([
    ["/home/coach/Film/Game 1/breakdown.xlsx", "breakdown.xlsx"],
    ["C:\\Film\\Game 1\\Week 3.csv", "Week 3.csv"],
    ["/film/odd name <b>.csv/", "odd name <b>.csv"],
  ])("names %s by its last segment", (path, name) => {
    expect(breakdownReadErrorText(path)).toBe(
      `Velic Zizi could not read ${name}. Choose another breakdown file, or keep reviewing the video clips without one.`,
    );
  });

  it("passes the no-videos and read texts through the folder error, and words any other", () => {
    expect(noVideosFoundText).toBe(
      "No supported .mp4 videos were found in that folder. Choose a film folder with video files, or a parent folder containing film folders.",
    );
    expect(folderOpenErrorText(new Error(noVideosFoundText), "game")).toBe(noVideosFoundText);
    expect(folderOpenErrorText(breakdownReadErrorText("/a/b.csv"), "game")).toBe(breakdownReadErrorText("/a/b.csv"));
    expect(folderOpenErrorText(new Error("EIO"), "game")).toBe(
      "Velic Zizi could not open that game folder. Check that the drive is connected, cloud files are available offline, and try again.",
    );
  });
});

/** Files held in memory, answered the way the shell's stat and ranged reads answer. */
function memoryFiles(files: Record<string, Uint8Array | { size: number }>) {
  const ranges: [string, number, number][] = [];
  const source: BreakdownFileSource = {
    async stat(path) {
      const file = files[path];
      if (!file) throw new Error(`failed to get information about path: ${path}: No such file or directory (os error 2)`);
      return { isFile: true, size: ArrayBuffer.isView(file) ? file.length : file.size };
    },
    async readFileRange(path, offset, length) {
      ranges.push([path, offset, length]);
      const file = files[path];
      if (!file || !ArrayBuffer.isView(file)) throw new Error(`cannot read ${path}`);
      return file.slice(offset, offset + length);
    },
  };
  return { source, ranges };
}

describe("readBreakdownFile", () => {
  const csv = new TextEncoder().encode("PLAY #,ODK,RESULT\n1,O,Gain\n2,D,Loss\n");

  it("reads the file's bytes a range at a time and parses them", async () => {
    const { source, ranges } = memoryFiles({ "/film/g/breakdown.csv": csv });
    const breakdown = await readBreakdownFile("/film/g/breakdown.csv", source);
    expect(ranges).toEqual([["/film/g/breakdown.csv", 0, csv.length]]);
    expect(breakdown.columns).toEqual(["PLAY #", "ODK", "RESULT"]);
    expect(breakdown.playNumberColumn).toBe("PLAY #");
    expect(breakdown.rows.map((row) => row.values.RESULT)).toEqual(["Gain", "Loss"]);
  });

  it("fails with the shell's error, the reader's error, or the size limit before reading anything", async () => {
    const { source, ranges } = memoryFiles({
      "/film/g/x.bin": Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0),
      "/film/g/huge.csv": { size: maxBreakdownFileBytes + 1 },
      "/film/g/at-limit.csv": { size: maxBreakdownFileBytes },
    });
    await expect(readBreakdownFile("/film/g/missing.csv", source)).rejects.toThrow("No such file or directory");
    await expect(readBreakdownFile("/film/g/x.bin", source)).rejects.toThrow(/CFB/);
    await expect(readBreakdownFile("/film/g/huge.csv", source)).rejects.toThrow("The breakdown file is larger than 64 MiB.");
    expect(ranges.some(([path]) => path === "/film/g/huge.csv")).toBe(false);
    // A file at the limit is read.
    await expect(readBreakdownFile("/film/g/at-limit.csv", source)).rejects.toThrow("cannot read /film/g/at-limit.csv");
  });
});

describe("preferredRowAfterLoad", () => {
  const clip = (clipNumber: number): ClipFile => ({ name: `Clip ${clipNumber}.mp4`, path: `/g/Clip ${clipNumber}.mp4`, clipNumber, angle: "Unknown" });
  const clips = [clip(1), clip(2), clip(3)];
  const row = (playNumber: number): BreakdownImportRow => ({ playNumber, values: { "PLAY #": String(playNumber) } });
  const rows = [row(1), row(2), row(3), row(4)];
  const video: SourceVideo = { name: "Full Game.mp4", path: "/g/Full Game.mp4" };
  const hiding = (...ids: string[]): GameOverlay => {
    const overlay = createGameOverlay("/g");
    return { ...overlay, settings: { hiddenClipIds: ids } };
  };

  it.each<[string, BreakdownImportRow[], ClipFile[], SourceVideo[], GameOverlay | null, string | undefined, string]>([
    ["the preferred playable row", rows, clips, [], null, "clip-2", "clip-2"],
    ["the first playable row without a preference", rows, clips, [], null, undefined, "clip-1"],
    ["the first playable row when the preferred row has no clip", rows, clips, [], null, "metadata-4-3", "clip-1"],
    ["the first shown row when the preferred one is hidden", rows, clips, [], hiding("clip-1", "clip-2"), "clip-2", "clip-3"],
    ["a source video row when there are no clips", [], [], [video], null, undefined, "source-video-"],
    ["nothing without clips or videos", rows, [], [], null, "clip-1", ""],
  ])("answers %s", (_label, breakdownRows, clipFiles, videos, overlay, preferred, expected) => {
    const id = preferredRowAfterLoad(breakdownRows, clipFiles, videos, overlay, preferred);
    if (expected.endsWith("-")) expect(id.startsWith(expected)).toBe(true);
    else expect(id).toBe(expected);
  });

  it("finds a virtual clip of the overlay as the preferred row", () => {
    const overlay: GameOverlay = {
      ...createGameOverlay("/g"),
      virtualClips: {
        "virtual-1": {
          id: "virtual-1",
          sourceFilePath: "/g/Full Game.mp4",
          sourceFileName: "Full Game.mp4",
          startSeconds: 10,
          endSeconds: 20,
          name: "Virtual Clip 001",
          displayClipNumber: 1,
          createdAt: "2026-01-01T00:00:00.000Z",
          updatedAt: "2026-01-01T00:00:00.000Z",
          source: "manual",
        },
      },
    };
    expect(preferredRowAfterLoad([], [], [video], overlay, "virtual-1")).toBe("virtual-1");
  });
});
