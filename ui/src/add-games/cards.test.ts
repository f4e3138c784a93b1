import { describe, expect, it } from "vitest";
import { addGameCardId, analyzeFolderTrees, buildAddGameCard, type AddGameCard, type ImportCandidateFolder } from "./cards";

const files = (folder: string, ...names: string[]) => names.map((name) => ({ name, path: `${folder}/${name}` }));
const clipNames = (count: number) => Array.from({ length: count }, (_, index) => `Clip ${String(index + 1).padStart(3, "0")}.mp4`);

function card(folder: string, names: string[], extra: Partial<ImportCandidateFolder> = {}): AddGameCard {
  return buildAddGameCard({ folderPath: folder, rootPath: "/film", files: files(folder, ...names), ...extra });
}

const codes = (built: AddGameCard) => built.warnings.map((warning) => warning.code);

describe("addGameCardId", () => {
  it("hashes the path key with FNV-1a into eight hexadecimal digits", () => {
    expect(addGameCardId("C:\\Zizi\\Game 1")).toBe("add-game-0fe5b46b");
    expect(addGameCardId("C:\\ZIZI\\Game 1\\")).toBe("add-game-0fe5b46b");
    expect(addGameCardId("/film/Game 1")).toBe(addGameCardId("/FILM/game 1/"));
    expect(addGameCardId("")).toBe("add-game-811c9dc5");
  });

  it("takes one code unit per character outside the Basic Multilingual Plane", () => {
    expect(addGameCardId("/a/\u{1F3C8}")).toBe(addGameCardId("/a/\uD83C"));
  });
});

describe("buildAddGameCard", () => {
  it.each([
    ["three clips and one long video", ["Clip 001.mp4", "Clip 002.mp4", "Clip 003.mp4", "Full Game.mp4"], "mixed", "needsReview", ["video-only-game", "mixed-media-detected", "unknown-sport", "metadata-needs-review"], undefined, "mixed"],
    ["four long videos", ["A.mp4", "B.mp4", "C.mp4", "D.mp4"], "longVideo", "ready", ["video-only-game", "long-video-detected", "unknown-sport"], "time", "longVideo"],
    ["five long videos", ["A.mp4", "B.mp4", "C.mp4", "D.mp4", "E.mp4"], "videoOnly", "ready", ["video-only-game", "unknown-sport"], "time", "longVideo"],
    ["five long videos, one a half", ["A.mp4", "B.mp4", "C.mp4", "D.mp4", "Game 2nd Half.mp4"], "longVideo", "ready", ["video-only-game", "long-video-detected", "unknown-sport"], "time", "longVideo"],
    ["clips and a breakdown", ["Clip 001.mp4", "Breakdown.xlsx"], "clipped", "ready", ["unknown-sport"], "clips", "clipped"],
    ["no video but a breakdown", ["Breakdown.csv"], "noVideo", "invalid", ["no-videos-found", "unknown-sport"], undefined, "unknown"],
  ])("%s", (_, names, mediaKind, status, warnings, navigationMode, ziziType) => {
    const built = card("/film/2024/Week 1 vs North", names);
    expect(built).toMatchObject({ mediaKind, status, isReady: status === "ready", isExcluded: false });
    expect(codes(built)).toEqual(warnings);
    expect(built.detectedMetadata.navigationMode).toBe(navigationMode);
    expect(built.detectedMetadata.ziziType).toBe(ziziType);
  });

  it("lists every warning in table order", () => {
    const built = card("/film/Tape", ["Clip 001.mp4", "Whole.mp4", "a.csv", "b.xlsx"]);
    expect(codes(built)).toEqual([
      "multiple-breakdowns-found",
      "mixed-media-detected",
      "unknown-sport",
      "unknown-content-type",
      "metadata-needs-review",
    ]);
    expect(built.warnings[0]).toEqual({
      code: "multiple-breakdowns-found",
      message: "Multiple breakdown files were found. Choose the one to use.",
      severity: "warning",
    });
  });

  it("reads clip numbers, angles and source labels and sorts the videos", () => {
    const built = card("/film/Game 4", ["Zoom - Clip 002.mp4", "Wide - Clip 002.mp4", "Clip 010.mp4", "Q3.mp4", "Set 2.mp4", "4th quarter.MP4"]);
    expect(built.videoFiles.map((video) => [video.name, video.clipNumber, video.angle, video.sourceLabel])).toEqual([
      ["Wide - Clip 002.mp4", 2, "Wide", undefined],
      ["Zoom - Clip 002.mp4", 2, "Zoom", undefined],
      ["Clip 010.mp4", 10, "Unknown", undefined],
      ["Q3.mp4", undefined, undefined, "Q3"],
      ["4th quarter.MP4", undefined, undefined, "Q4"],
      ["Set 2.mp4", undefined, undefined, "Set 2"],
    ]);
  });

  it("places a game as an event titled by its matchup, with the relative path and parent segments", () => {
    const built = card("/film/Football/2024/2024-09-06 @ Central", ["Clip 001.mp4", "Plays.xlsx"]);
    expect(built).toMatchObject({
      relativePath: "Football/2024/2024-09-06 @ Central",
      parentSegments: ["Football", "2024"],
      selectedBreakdownFilePath: "/film/Football/2024/2024-09-06 @ Central/Plays.xlsx",
      sourceDeviceType: "unknown",
      detectedMetadata: {
        sportProfileId: "football",
        seasonLabel: "2024",
        gameDate: "2024-09-06",
        opponent: "Central",
        homeAwayNeutral: "away",
        ziziCategory: "game",
        ziziScope: "event",
        ziziSection: "gameZizi",
        parentEventTitle: "@ Central",
      },
    });
  });

  it("turns an unknown numbered game with clips into a game, but not a generic clips folder", () => {
    expect(card("/film/Game 4", ["Clip 001.mp4"]).detectedMetadata.ziziCategory).toBe("game");
    const clips = card("/film/Clips", [...clipNames(20), "Plays.xlsx"]);
    expect(clips.detectedMetadata.ziziCategory).toBe("unknown");
    expect(clips.status).toBe("needsReview");
  });

  it("builds a package card from the package's details", () => {
    const built = card("/film/Pkg", ["Clip 001.mp4"], {
      portableMetadata: { displayName: "Scout North", ourTeam: "Eagles", ziziCategory: "cutupScout", seasonLabel: "2023" },
    });
    expect(built.detectedMetadata).toEqual({
      displayName: "Scout North",
      seasonLabel: "2023",
      ziziCategory: "cutup",
      teamName: "Eagles",
      navigationMode: "clips",
    });
    expect(codes(built)).toEqual(["unknown-sport", "non-game-content-type"]);
    expect(built.detectedMetadata.ziziType).toBeUndefined();
  });

  it("keeps a folder outside the root without a relative path", () => {
    expect(buildAddGameCard({ folderPath: "/other/Game", rootPath: "/film", files: [] })).toMatchObject({
      parentSegments: [],
      sourceFolderName: "Game",
    });
    expect(buildAddGameCard({ folderPath: "/film", rootPath: "/film/", files: [] }).relativePath).toBe("film");
  });
});

describe("analyzeFolderTrees", () => {
  it("sorts cards by parent segments, then name, then path, in natural order", () => {
    const cards = analyzeFolderTrees(
      ["/film/2024/Game 10", "/film/2024/Game 9", "/film/Game 2", "/film/2023/Game 1"].map((folderPath) => ({
        folderPath,
        rootPath: "/film",
        files: [],
      })),
    );
    expect(cards.map((entry) => entry.relativePath)).toEqual(["Game 2", "2023/Game 1", "2024/Game 9", "2024/Game 10"]);
  });
});
