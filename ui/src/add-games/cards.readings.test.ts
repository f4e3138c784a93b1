import { describe, expect, it, vi } from "vitest";
import * as clipFile from "../records/clipFile";
import { analyzeFolderTrees, buildAddGameCard, type ImportCandidateFolder } from "./cards";

// Counts how often a clip file name is read, keeping the real reading.
vi.mock("../records/clipFile", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../records/clipFile")>();
  return { ...actual, clipNumberFromFileName: vi.fn(actual.clipNumberFromFileName) };
});

const names = ["Wide - Clip 002.mp4", "Wide - Clip 001.mp4", "Tight - Clip 001.mp4", "Q2 film.mp4", "breakdown.csv"];

function pick(): ImportCandidateFolder[] {
  return ["/film/2024 Football/Week 1 vs North", "/film/2024 Football/Week 2 at South", "/film/2025 Football/Week 1 vs East"].map(
    (folderPath) => ({ folderPath, rootPath: "/film", files: names.map((name) => ({ name, path: `${folderPath}/${name}` })) }),
  );
}

describe("analyzeFolderTrees over a pick whose folders hold the same file names", () => {
  it("reads each video file name once and builds the cards that each folder gives alone", () => {
    const alone = pick().map((candidate) => buildAddGameCard(candidate));
    const counted = vi.mocked(clipFile.clipNumberFromFileName);
    counted.mockClear();

    const cards = analyzeFolderTrees(pick());

    expect(counted).toHaveBeenCalledTimes(4);
    expect(cards).toEqual(alone);
    // Each card owns its files: an edit of one card's video never shows in another's.
    expect(cards[0]!.videoFiles[0]).not.toBe(cards[1]!.videoFiles[0]);
    expect(cards[0]!.videoFiles.map((video) => [video.name, video.clipNumber, video.angle, video.sourceLabel])).toEqual([
      ["Tight - Clip 001.mp4", 1, "Tight", undefined],
      ["Wide - Clip 001.mp4", 1, "Wide", undefined],
      ["Wide - Clip 002.mp4", 2, "Wide", undefined],
      ["Q2 film.mp4", undefined, undefined, "Q2"],
    ]);
  });
});
