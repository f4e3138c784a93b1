import { describe, expect, it } from "vitest";
import type { AddGameCard } from "../add-games/cards";
import {
  addedGameModeText,
  addedZiziFoldersText,
  gamesAfterAddingCandidates,
  gamesUnderRoot,
  libraryAlreadyPresentText,
  metadataFromCandidate,
} from "./addGamesRules";
import type { LibraryGame } from "./scan";

describe("pure rules of the add", () => {
  const card = (folder: string, ready = true): AddGameCard =>
    ({
      id: folder,
      sourceFolderPath: folder,
      sourceFolderName: folder.split("/").pop(),
      parentSegments: [],
      status: ready ? "ready" : "needsReview",
      mediaKind: "clipped",
      detectedMetadata: { displayName: ` ${folder.split("/").pop()} `, ziziCategory: "cutup", teamName: " Eagles ", location: " " },
      videoFiles: [{ name: "Clip 001.mp4", path: `${folder}/Clip 001.mp4`, extension: ".mp4", clipNumber: 1 }],
      breakdownFiles: [],
      warnings: [],
      sourceDeviceType: "unknown",
      isReady: ready,
      isExcluded: false,
      seasonSignal: "inferred",
    }) as AddGameCard;
  const game = (path: string, name = path.split("/").pop() ?? ""): LibraryGame => ({
    name,
    path,
    rootPath: "/film",
    relativePath: path.slice(6),
    parentSegments: [],
    clipCount: 1,
    breakdownCount: 0,
    status: "clips-only",
  });

  it("gives the card's details as saved details, blanks left out", () => {
    expect(metadataFromCandidate(card("/film/Scout North"))).toEqual({
      sourceMode: "linked",
      sourceDeviceType: "unknown",
      originalSourcePath: "/film/Scout North",
      activeSourcePath: "/film/Scout North",
      sourceOrigin: "archiveAdd",
      displayName: "Scout North",
      eventName: "Scout North",
      ourTeam: "Eagles",
      ziziCategory: "cutupScout",
      ziziScope: "season",
      ziziSection: "seasonScout",
    });
  });

  it("lists the added games after a multi-game add and a root's games after a refresh", () => {
    const scanned = [game("/film/A"), game("/film/B")];
    expect(gamesAfterAddingCandidates(scanned, [card("/film/B"), card("/film/C"), card("/film/D", false)], "/film").map((entry) => entry.path)).toEqual([
      "/film/B",
      "/film/C",
    ]);
    expect(gamesAfterAddingCandidates(scanned, [card("/film/D", false)], "/film")).toHaveLength(2);
    const listed = [game("/film/Gone", "Gone"), game("/film/A", "Old A")];
    expect(gamesUnderRoot(listed, scanned, [card("/film/C"), card("/elsewhere/X")], "/film").map((entry) => entry.name)).toEqual([
      "A",
      "B",
      "C",
      "Gone",
    ]);
  });

  it.each([
    [{ portableMetadata: {} }, "Added Velic Zizi Package with its saved breakdown and clip definitions."],
    [{ mediaKind: "videoOnly" }, "Added to Library Zizi and opened in Video Only mode. Time navigation and virtual clips may be useful."],
    [{ breakdownFiles: [{}, {}], selectedBreakdownFilePath: "x" }, "Added to Library Zizi and opened with breakdown data."],
    [{ breakdownFiles: [{}, {}] }, "Added to Library Zizi and opened. Choose the matching breakdown file in the sidebar."],
  ])("addedGameModeText %#", (change, text) => {
    expect(addedGameModeText({ ...card("/film/A"), ...change } as AddGameCard)).toBe(text);
  });

  it.each([
    [undefined, "Added Library Zizi source. Choose film from the sidebar."],
    [{ detectedCount: 1, readyCount: 1 }, "Added 1 new zizi folder to Library Zizi."],
    [{ detectedCount: 5, readyCount: 3 }, "Added 3 new zizi folders. 2 folders were already in Velic Zizi or still need review."],
    [{ detectedCount: 0, readyCount: 2 }, "Added 2 new zizi folders to Library Zizi."],
  ])("addedZiziFoldersText %#", (summary, text) => {
    expect(addedZiziFoldersText(summary)).toBe(text);
  });

  it("names the root in the already-present text", () => {
    expect(libraryAlreadyPresentText("/media/Film/")).toBe("Film is already in Library Zizi. Refreshed and expanded it in the sidebar.");
  });
});
