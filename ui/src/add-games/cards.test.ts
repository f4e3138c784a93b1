import { afterEach, describe, expect, it } from "vitest";
import {
  addGameCardId,
  analyzeFolderTrees,
  applyTeamContextToCandidate,
  buildAddGameCard,
  cardSeasonOptions,
  computeCardStatus,
  demoteIfBlocked,
  isReadyForAdding,
  lastUsedSeasonsKey,
  loadLastUsedSeasons,
  prepareCardForReview,
  readyBlocker,
  rememberCardSeason,
  suggestedSeasonForCard,
  type AddGameCard,
  type ImportCandidateFolder,
} from "./cards";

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

describe("readiness", () => {
  const twoBreakdowns = card("/film/Week 1 vs North", ["Clip 001.mp4", "a.csv", "b.csv"]);
  const ready = { ...card("/film/Football/Week 1 vs North", ["Clip 001.mp4"]) };

  it.each([
    ["an excluded card", { ...ready, isExcluded: true }, "This card is excluded. Include it before marking Ready."],
    ["a card without video", card("/film/Empty", []), "No supported video files were found."],
    ["two breakdowns, none chosen", twoBreakdowns, "Choose one breakdown file before marking Ready."],
    ["two breakdowns, one chosen", { ...twoBreakdowns, selectedBreakdownFilePath: "/film/Week 1 vs North/a.csv" }, undefined],
    ["a complete card", ready, undefined],
  ])("readyBlocker: %s", (_, given, blocker) => {
    expect(readyBlocker(given)).toBe(blocker);
  });

  it.each([
    ["complete", ready, "ready"],
    ["no sport", card("/film/Week 1 vs North", ["Clip 001.mp4"]), "needsReview"],
    ["unknown category", { ...ready, detectedMetadata: { ...ready.detectedMetadata, ziziCategory: "unknown" as const } }, "needsReview"],
    ["invalid stays invalid", { ...ready, status: "invalid" as const }, "invalid"],
    ["breakdown not chosen", twoBreakdowns, "needsReview"],
  ])("computeCardStatus: %s", (_, given, status) => {
    expect(computeCardStatus(given)).toBe(status);
  });

  it("demotes a Ready card with a blocker and leaves other cards alone", () => {
    const blocked = { ...ready, breakdownFiles: twoBreakdowns.breakdownFiles, selectedBreakdownFilePath: undefined };
    expect(demoteIfBlocked(blocked)).toMatchObject({ isReady: false, status: "needsReview" });
    expect(demoteIfBlocked(ready)).toBe(ready);
    const excluded = { ...blocked, isExcluded: true, status: "excluded" as const };
    expect(demoteIfBlocked(excluded)).toBe(excluded);
    expect(isReadyForAdding(ready)).toBe(true);
    expect(isReadyForAdding(blocked)).toBe(false);
  });
});

describe("applyTeamContextToCandidate", () => {
  const base = card("/film/Eastside vs Central", ["Clip 001.mp4"]);

  it("fills only empty details, but takes the team's navigation mode", () => {
    const withSport = { ...base, detectedMetadata: { ...base.detectedMetadata, sportProfileId: "soccer" as const, level: "JV" } };
    const result = applyTeamContextToCandidate(withSport, {
      sportProfileId: "football",
      teamName: " Central ",
      organizationName: "Central Schools",
      localTeamId: "team_central",
      localOrganizationId: "org_central",
      localSeasonId: "season_1",
      seasonLabel: "2024",
      level: "Varsity",
      playbackNavigationMode: "time",
    });
    expect(result.detectedMetadata).toMatchObject({
      sportProfileId: "soccer",
      level: "JV",
      teamName: "Central",
      organizationName: "Central Schools",
      localTeamId: "team_central",
      localSeasonId: "season_1",
      seasonLabel: "2024",
      navigationMode: "time",
      opponent: "Eastside",
      homeAwayNeutral: "away",
      parentEventTitle: "@ Eastside",
    });
  });

  it("keeps the season id away from a card whose season differs", () => {
    const withSeason = { ...base, detectedMetadata: { ...base.detectedMetadata, seasonLabel: "2023" } };
    const result = applyTeamContextToCandidate(withSeason, { localSeasonId: "season_1", seasonLabel: "2024" });
    expect(result.detectedMetadata.localSeasonId).toBeUndefined();
    expect(result.detectedMetadata.seasonLabel).toBe("2023");
  });

  it("places a film that still needs placing by the team's scope", () => {
    const unplaced = card("/film/Monday", ["Clip 001.mp4"]);
    expect(unplaced.detectedMetadata.ziziScope).toBe("needsMetadata");
    const season = applyTeamContextToCandidate(unplaced, { ziziScope: "season", ziziSection: "gameZizi" });
    expect(season.detectedMetadata).toMatchObject({ ziziScope: "season", ziziSection: "seasonCutup" });
    const event = applyTeamContextToCandidate(unplaced, { ziziScope: "event" });
    expect(event.detectedMetadata).toMatchObject({ ziziScope: "event", ziziSection: "gameZizi", parentEventTitle: "Monday" });
  });

  it("returns the card itself when nothing changes, for packages and without defaults", () => {
    expect(applyTeamContextToCandidate(base, undefined)).toBe(base);
    expect(applyTeamContextToCandidate(base, { teamName: "  " })).toBe(base);
    const filled = applyTeamContextToCandidate(base, { teamName: "Northview" });
    expect(applyTeamContextToCandidate(filled, { teamName: "Northview" })).toBe(filled);
    const pkg = card("/film/Pkg", ["Clip 001.mp4"], { portableMetadata: {} });
    expect(applyTeamContextToCandidate(pkg, { teamName: "Eagles" })).toBe(pkg);
  });
});

describe("seasons of a card", () => {
  afterEach(() => localStorage.clear());
  const lastUsed = new Map([
    ["football", "2023"],
    ["football:eastside", "2022"],
  ]);
  const football = (team: string, date?: string): AddGameCard => {
    const built = card("/film/Game", ["Clip 001.mp4"]);
    return { ...built, detectedMetadata: { ...built.detectedMetadata, sportProfileId: "football", teamName: team, ...(date ? { gameDate: date } : {}) } };
  };

  it("suggests the date's season, else the last-used season of the team, else of the sport", () => {
    expect(suggestedSeasonForCard(football(" Eastside "), "football", lastUsed)).toBe("2022");
    expect(suggestedSeasonForCard(football("Northview"), "football", lastUsed)).toBe("2023");
    expect(suggestedSeasonForCard(football("Eastside", "2019-10-01"), "football", lastUsed)).toBe("2019");
    expect(suggestedSeasonForCard(football("Eastside"), "soccer", new Map())).toBe(String(new Date().getFullYear()));
  });

  it("offers the card's own seasons among the picker's", () => {
    const built = { ...football("Eastside", "2010-10-01"), detectedMetadata: { ...football("Eastside", "2010-10-01").detectedMetadata, seasonLabel: "Spring" } };
    const options = cardSeasonOptions(built, lastUsed, new Date(2024, 2, 1));
    expect(options).toEqual(["2025", "2024", "2023", "2022", "2021", "2020", "2019", "2018", "2017", "2016", "2010", "Spring"]);
  });

  it("prepares a card: inferred season, whole placement, default event title", () => {
    const built = card("/film/Week 2 at North", ["Clip 001.mp4"]);
    const bare = { ...built, detectedMetadata: { ...built.detectedMetadata, ziziScope: undefined, ziziSection: undefined, parentEventTitle: undefined } };
    const prepared = prepareCardForReview(bare, new Map([["generic", "2021"]]));
    expect(prepared.seasonSignal).toBe("inferred");
    expect(prepared.detectedMetadata).toMatchObject({ seasonLabel: "2021", ziziScope: "event", ziziSection: "gameZizi", parentEventTitle: "@ North" });
  });

  it("remembers a season under the sport and the sport and team, and reads only texts back", () => {
    const eastSide = { ...football(" East  Side "), detectedMetadata: { ...football(" East  Side ").detectedMetadata, seasonLabel: " 2024 " } };
    const remembered = rememberCardSeason(eastSide, new Map());
    expect([...remembered]).toEqual([
      ["football", "2024"],
      ["football:east side", "2024"],
    ]);
    expect(JSON.parse(localStorage.getItem(lastUsedSeasonsKey) ?? "")).toEqual({ football: "2024", "football:east side": "2024" });
    // Nothing new to remember: the same map back and nothing written.
    localStorage.removeItem(lastUsedSeasonsKey);
    expect(rememberCardSeason(eastSide, remembered)).toBe(remembered);
    expect(localStorage.getItem(lastUsedSeasonsKey)).toBeNull();
    localStorage.setItem(lastUsedSeasonsKey, '{"football": 2024, "__proto__": "2020", "soccer": "2019"}');
    expect([...loadLastUsedSeasons()]).toEqual([
      ["__proto__", "2020"],
      ["soccer", "2019"],
    ]);
    localStorage.setItem(lastUsedSeasonsKey, "{not json");
    expect(loadLastUsedSeasons().size).toBe(0);
  });
});
