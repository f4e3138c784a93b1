import { describe, expect, it, vi } from "vitest";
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
  type BreakdownBytesReader,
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

describe("readBreakdownFile", () => {
  const csv = new TextEncoder().encode("PLAY #,ODK,RESULT\n1,O,Gain\n2,D,Loss\n");

  it("reads with the 64 MiB limit and parses the bytes", async () => {
    const reader = vi.fn<BreakdownBytesReader>(async () => csv);
    const breakdown = await readBreakdownFile("/film/g/breakdown.csv", reader);
    expect(reader).toHaveBeenCalledWith("/film/g/breakdown.csv", { maxBytes: 64 * 1024 * 1024 });
    expect(breakdown.columns).toEqual(["PLAY #", "ODK", "RESULT"]);
    expect(breakdown.playNumberColumn).toBe("PLAY #");
    expect(breakdown.rows.map((row) => row.values.RESULT)).toEqual(["Gain", "Loss"]);
  });

  it("fails with the reader's error, the parser's error, or the read text for an oversized answer", async () => {
    const refusing: BreakdownBytesReader = async () => {
      throw new Error("file too large: /film/g/video.mp4");
    };
    await expect(readBreakdownFile("/film/g/video.mp4", refusing)).rejects.toThrow("file too large: /film/g/video.mp4");

    const parse = vi.fn(async () => {
      throw new Error("Unsupported file");
    });
    await expect(readBreakdownFile("/film/g/x.bin", async () => csv, parse)).rejects.toThrow("Unsupported file");

    const oversized = new Uint8Array(maxBreakdownFileBytes + 1);
    const unchecked = vi.fn(async () => ({ columns: [], playNumberColumn: null, rows: [] }));
    await expect(readBreakdownFile("/film/g/huge.csv", async () => oversized, unchecked)).rejects.toThrow(breakdownReadErrorText("/film/g/huge.csv"));
    expect(unchecked).not.toHaveBeenCalled();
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
