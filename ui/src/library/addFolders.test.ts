import { afterEach, describe, expect, it, vi } from "vitest";
import { shellFileSystem } from "../shell/shellPorts";
import {
  candidatesFromFolderTree,
  collectCandidateFolders,
  folderScanMaxFolders,
  gamePathsWithMetadata,
  isSkippedCandidateFolder,
  pickAddGamesFolder,
  readFolderTree,
} from "./addFolders";
import { gameFolder, installFakeTree, testLibraryScan, type FakeTree, type FolderTree } from "./testTree";

const ports = { fs: shellFileSystem, scanZiziFolder: testLibraryScan.scanZiziFolder };
let fake: FakeTree | undefined;
afterEach(() => {
  fake?.host.uninstall();
  fake = undefined;
});

async function pick(tree: FolderTree, folder: string, options: Parameters<typeof installFakeTree>[1] = {}) {
  fake = installFakeTree(tree, options);
  const read = await readFolderTree(folder, ports);
  return { tree: read, folders: collectCandidateFolders(read, folder).map((candidate) => candidate.folderPath) };
}

describe("reading a picked folder", () => {
  it("proposes every folder with video two levels deep, a game's own subfolders included", async () => {
    const { folders } = await pick(
      {
        Film: {
          "2024 Football": {
            "Game 10": gameFolder(2, { Angles: gameFolder(1) }),
            "Game 9": gameFolder(1, { "plays.xlsx": "" }),
            Notes: { "readme.txt": "" },
          },
          "Loose clip.mp4": "",
          logs: gameFolder(1),
          Vendor: gameFolder(1),
          ".velic-export-1-2": gameFolder(1),
        },
      },
      "/Film",
    );
    expect(folders).toEqual(["/Film", "/Film/2024 Football/Game 9", "/Film/2024 Football/Game 10"]);
  });

  it("does not read the third level", async () => {
    const { folders } = await pick({ Film: { Season: { "Game 1": gameFolder(1, { Angles: gameFolder(1) }) } } }, "/Film");
    expect(folders).toEqual(["/Film/Season/Game 1"]);
    expect(fake?.listed()).not.toContain("/Film/Season/Game 1/Angles");
  });

  it("proposes the picked folder alone, with its spreadsheets, when nothing holds video", async () => {
    fake = installFakeTree({ Film: { "plays.csv": "", "notes.txt": "", Empty: {} } });
    const tree = await readFolderTree("/Film", ports);
    expect(collectCandidateFolders(tree, "/Film")).toEqual([
      { folderPath: "/Film", rootPath: "/Film", files: [{ name: "plays.csv", path: "/Film/plays.csv", extension: ".csv" }] },
    ]);
  });

  it("proposes only the picked folder inside a skipped folder such as tmp", async () => {
    const { folders } = await pick({ tmp: { Film: { "Game 1": gameFolder(1) } } }, "/tmp/Film");
    expect(folders).toEqual(["/tmp/Film"]);
  });

  it("reads at most 300 subfolders per pick", async () => {
    const season: FolderTree = {};
    for (let index = 1; index <= folderScanMaxFolders + 1; index += 1) season[`Game ${String(index).padStart(3, "0")}`] = gameFolder(1);
    const { folders } = await pick({ Film: season }, "/Film");
    expect(folders).toHaveLength(folderScanMaxFolders);
    expect(folders).not.toContain("/Film/Game 301");
  });

  it("leaves an unreadable subfolder out and fails for an unreadable picked folder", async () => {
    const { folders } = await pick({ Film: { A: gameFolder(1), B: gameFolder(1) } }, "/Film", { unreadable: ["/Film/A"] });
    expect(folders).toEqual(["/Film/B"]);
    fake?.host.uninstall();
    fake = installFakeTree({}, {});
    await expect(readFolderTree("/Gone", ports)).rejects.toMatch(/os error 2/);
  });

  it("reads the pick in one tree listing, with the same folders and limit", async () => {
    const season: FolderTree = { tmp: gameFolder(1), Extras: { Inner: gameFolder(1), Deeper: { Game: gameFolder(1) } } };
    for (let index = 1; index <= folderScanMaxFolders + 1; index += 1) season[`Game ${String(index).padStart(3, "0")}`] = gameFolder(1);
    const oneByOne = await pick({ Film: season }, "/Film");
    fake?.host.uninstall();
    const fromTree = await pick({ Film: season }, "/Film", { treeListings: true });
    expect(fromTree.folders).toEqual(oneByOne.folders);
    expect(fake?.treeListed()).toEqual(["/Film"]);
  });

  it("reads a film package as a leaf with its media and details", async () => {
    const clip = { name: "Wide - Clip 001.mp4", path: "/Film/Pkg/media/0001/Wide - Clip 001.mp4", clipNumber: 1, angle: "Wide" };
    fake = installFakeTree({ Film: { Pkg: { "velic-film-package.json": "", media: { "0001": { "Wide - Clip 001.mp4": "" } } } } });
    const scanZiziFolder = vi.fn(async () => ({
      clips: [clip],
      sourceVideos: [],
      breakdownFiles: [],
      ziziPackage: { clips: [clip], sourceVideos: [], metadata: { displayName: "Scout", ourTeam: "Eagles", notes: 3 } },
    }));
    const tree = await readFolderTree("/Film", { fs: shellFileSystem, scanZiziFolder });
    expect(scanZiziFolder).toHaveBeenCalledWith("/Film/Pkg");
    expect(fake.listed()).toEqual(["/Film", "/Film/Pkg"]);
    const cards = candidatesFromFolderTree(tree, { rootPath: "/Film" });
    expect(cards).toHaveLength(1);
    expect(cards[0]).toMatchObject({
      sourceFolderPath: "/Film/Pkg",
      portableMetadata: { displayName: "Scout", ourTeam: "Eagles" },
      detectedMetadata: { displayName: "Scout", teamName: "Eagles" },
      videoFiles: [{ name: "Wide - Clip 001.mp4", clipNumber: 1 }],
    });
  });

  it("skips names anywhere in the path, compared trimmed and without case", () => {
    expect(isSkippedCandidateFolder({ name: "Game", path: "/Users/me/AppData/Game" })).toBe(true);
    expect(isSkippedCandidateFolder({ name: " Build ", path: "/x/ Build " })).toBe(true);
    expect(isSkippedCandidateFolder({ name: ".Velic-Export-9", path: "/x/.Velic-Export-9" })).toBe(true);
    expect(isSkippedCandidateFolder({ name: "Builds", path: "/x/Builds" })).toBe(false);
  });
});

describe("pickAddGamesFolder", () => {
  it("asks for one folder, and again without the start folder when that fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const open = vi.fn().mockRejectedValueOnce("No such folder").mockResolvedValueOnce("/Film");
    await expect(pickAddGamesFolder({ open }, "/Gone")).resolves.toBe("/Film");
    expect(open.mock.calls).toEqual([
      [{ title: "Add Game(s)", directory: true, multiple: false, defaultPath: "/Gone" }],
      [{ title: "Add Game(s)", directory: true, multiple: false }],
    ]);
    expect(warn).toHaveBeenCalledWith("Add Game(s) picker default path failed; retrying without a start folder.", {
      startFolder: "/Gone",
      message: "No such folder",
    });
    warn.mockRestore();
  });

  it("passes a cancel on and does not catch a failure without a start folder", async () => {
    await expect(pickAddGamesFolder({ open: vi.fn().mockResolvedValue(null) })).resolves.toBeNull();
    await expect(pickAddGamesFolder({ open: vi.fn().mockRejectedValue("broken") })).rejects.toBe("broken");
  });
});

describe("gamePathsWithMetadata", () => {
  it("joins recent games and films with saved details, once per path", () => {
    const recent = [{ path: "/Film/A", name: "A", lastOpenedAt: "" }];
    const summaries = new Map([
      ["/film/a/", { gameMetadata: { displayName: "A" } }],
      ["/Film/B", { gameMetadata: { displayName: "B" } }],
      ["/Film/C", { sportProfileId: "football" }],
    ]);
    expect(gamePathsWithMetadata(recent, summaries)).toEqual(["/Film/A", "/Film/B"]);
  });
});
