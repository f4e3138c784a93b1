import { afterEach, describe, expect, it } from "vitest";
import { shellFileSystem } from "../shell/shellPorts";
import { createLibraryScan, isSkippedLibraryFolder, sortLibraryGames, gameAtPathOrOnly, parentSegmentsOf, relativeGamePath, type LibraryGame, type PackageZizi, type ZiziPackageReader } from "./scan";
import type { DirectoryTreeEntry } from "../primitives/ports";
import { joinFolderPath, pathBaseName } from "../primitives/paths";
import { gameFolder, installFakeTree, type FakeTree, type FolderTree } from "./testTree";

let fake: FakeTree | null = null;
function serve(tree: FolderTree, options?: Parameters<typeof installFakeTree>[1]): FakeTree {
  fake = installFakeTree(tree, options);
  return fake;
}
afterEach(() => {
  fake?.host.uninstall();
  fake = null;
});

const film = (displayName: string, clips = 0): PackageZizi => ({
  metadata: { displayName },
  clips: Array.from({ length: clips }, (_, index) => ({
    name: `Wide - Clip ${index + 1}.mp4`,
    path: `/pkg/media/Wide - Clip ${index + 1}.mp4`,
    clipNumber: index + 1,
    angle: "Wide",
  })),
  sourceVideos: [],
});

// The scan reads folders through the shell's file system, which the fake tree answers.
const noPackages: ZiziPackageReader = async () => ({ clips: [], sourceVideos: [] });
let packageReader: ZiziPackageReader = noPackages;
const libraryScan = createLibraryScan({ fs: shellFileSystem, readPackage: (folder) => packageReader(folder) });
const scanZiziFolder = (folder: string) => libraryScan.scanZiziFolder(folder);
const scanLibraryRoots = (roots: string[]) => libraryScan.scanLibraryRoots(roots);

function withPackages(packages: Record<string, PackageZizi | string>): () => void {
  packageReader = (async (folder: string) => {
    const answer = packages[folder];
    if (answer === undefined || typeof answer === "string") {
      throw new Error(`Velic Zizi could not read this package. ${answer ?? "Velic Zizi package manifest is missing."}`);
    }
    return answer;
  });
  return () => {
    packageReader = noPackages;
  };
}

const gamePaths = (games: LibraryGame[]) => games.map((game) => game.path);

// Entries of a tree the shell answers: a file, a folder, a game folder of one clip.
const treeFile = (name: string): DirectoryTreeEntry => ({ name, isFile: true, isDirectory: false, isSymlink: false });
const treeFolder = (name: string, entries: DirectoryTreeEntry[]): DirectoryTreeEntry => ({ name, isFile: false, isDirectory: true, isSymlink: false, entries });
const treeGame = (name: string) => treeFolder(name, [treeFile("Wide - Clip 001.mp4")]);

/** A scan whose shell answers every tree with a copy of `tree` and lists no single folder. */
function scanOfTree(tree: DirectoryTreeEntry[]) {
  return createLibraryScan({
    fs: {
      readDir: async (path) => {
        throw new Error(`not listed: ${path}`);
      },
      readDirTree: async () => structuredClone(tree),
    },
    readPackage: async () => {
      throw new Error("no package");
    },
  });
}

describe("scanZiziFolder", () => {
  it("sorts what one folder holds into clips, source videos and breakdowns", async () => {
    serve({
      g: {
        "Wide - Clip 007.MP4": "",
        "Tight - Clip 007.mp4": "",
        "Clip 7.mp4": "",
        "Wide - Clip 2.mp4": "",
        "Full Game.mp4": "",
        "game 10.mp4": "",
        "Game 2.mp4": "",
        "plays.CSV": "",
        "Breakdown.xlsx": "",
        "old.xls": "",
        "notes.txt": "",
        "x.mp4": {},
        "sub.csv": {},
      },
    });
    const scan = await scanZiziFolder("/g");
    expect(scan.clips.map((clip) => [clip.clipNumber, clip.angle, clip.name])).toEqual([
      [2, "Wide", "Wide - Clip 2.mp4"],
      [7, "Tight", "Tight - Clip 007.mp4"],
      [7, "Unknown", "Clip 7.mp4"],
      [7, "Wide", "Wide - Clip 007.MP4"],
    ]);
    expect(scan.clips[0].path).toBe("/g/Wide - Clip 2.mp4");
    expect(scan.sourceVideos.map((video) => video.name)).toEqual(["Full Game.mp4", "Game 2.mp4", "game 10.mp4"]);
    expect(scan.breakdownFiles.map((file) => file.name)).toEqual(["Breakdown.xlsx", "old.xls", "plays.CSV"]);
    expect(scan.ziziPackage).toBeUndefined();
  });

  it("joins Windows-style folders with a backslash", async () => {
    serve({ "C:": { Zizi: { Game: { "Clip 1.mp4": "" } } } });
    const scan = await scanZiziFolder("C:\\Zizi\\Game\\");
    expect(scan.clips[0].path).toBe("C:\\Zizi\\Game\\Clip 1.mp4");
  });

  it("reads a package folder as its film and looks at nothing else", async () => {
    const restore = withPackages({ "/p": film("Central Package", 2) });
    try {
      serve({ p: { "VELIC-FILM-PACKAGE.JSON": "", "Full Game.mp4": "", "plays.csv": "" } });
      const scan = await scanZiziFolder("/p");
      expect(scan.clips).toHaveLength(2);
      expect(scan.sourceVideos).toEqual([]);
      expect(scan.breakdownFiles).toEqual([]);
      expect(scan.ziziPackage?.metadata?.displayName).toBe("Central Package");
    } finally {
      restore();
    }
  });

  it("fails when the folder cannot be listed", async () => {
    serve({});
    await expect(scanZiziFolder("/missing")).rejects.toThrow("No such file or directory");
  });
});

describe("isSkippedLibraryFolder", () => {
  it.each([
    ["Temp", true],
    ["  temp  ", true],
    ["NODE_MODULES", true],
    ["$Recycle.Bin", true],
    ["Program Files (x86)", true],
    [".VELIC-EXPORT-123", true],
    [".velic-export-", true],
    ["Temp2", false],
    ["build", false],
    ["logs", false],
    ["2024", false],
  ])("%j → %s", (name, skipped) => {
    expect(isSkippedLibraryFolder(name)).toBe(skipped);
  });
});

describe("scanLibraryRoots", () => {
  it.each<[string, FolderTree, string[]]>([
    [
      "finds games in the root, its children and grandchildren only",
      {
        Zizi: {
          "Full Game.mp4": "",
          "2024": { "Game 1": gameFolder(2), "Week 1": { "Game 1": gameFolder(2) } },
          Scrimmage: gameFolder(1),
        },
      },
      ["/Zizi/Scrimmage", "/Zizi", "/Zizi/2024/Game 1"],
    ],
    [
      "does not enter skipped folders",
      {
        Zizi: {
          Temp: gameFolder(1),
          " tmp ": gameFolder(1),
          NODE_MODULES: { g: gameFolder(1) },
          ".VELIC-EXPORT-123": gameFolder(1),
          Temp2: gameFolder(1),
          build: gameFolder(1),
        },
      },
      ["/Zizi/build", "/Zizi/Temp2"],
    ],
    [
      "treats a folder with media as a leaf",
      { Zizi: { Season: { "Game 1": { ...gameFolder(1), Extra: gameFolder(1) } } } },
      ["/Zizi/Season/Game 1"],
    ],
    [
      "ignores folders named like videos and takes upper-case extensions",
      { Zizi: { A: { "x.mp4": {} }, B: { "Full Game.MP4": "" } } },
      ["/Zizi/B"],
    ],
    [
      "skips unreadable subfolders without a message",
      { Zizi: { Good: gameFolder(1), Locked: gameFolder(1) } },
      ["/Zizi/Good"],
    ],
  ])("%s", async (_title, tree, expected) => {
    serve(tree, { unreadable: ["/Zizi/Locked"] });
    const result = await scanLibraryRoots(["/Zizi"]);
    expect(gamePaths(result.games)).toEqual(expected);
    expect(result.unavailableRoots).toEqual([]);
  });

  it("fills the game records", async () => {
    serve({ Zizi: { "2024": { "1 Central": gameFolder(3, { "Full.mp4": "", "a.csv": "" }), Clips: gameFolder(2) } } });
    const { games } = await scanLibraryRoots(["/Zizi/"]);
    expect(games).toEqual([
      {
        name: "1 Central",
        path: "/Zizi/2024/1 Central",
        rootPath: "/Zizi/",
        relativePath: "2024/1 Central",
        parentSegments: ["2024"],
        clipCount: 4,
        breakdownCount: 1,
        status: "ready",
      },
      expect.objectContaining({ name: "Clips", clipCount: 2, breakdownCount: 0, status: "clips-only" }),
    ]);
  });

  it("gives a root game its base name as relative path", async () => {
    serve({ Zizi: gameFolder(1) });
    const { games } = await scanLibraryRoots(["/Zizi"]);
    expect(games[0]).toMatchObject({ relativePath: "Zizi", parentSegments: [] });
  });

  it("examines at most 300 subfolders per root", async () => {
    const root: FolderTree = {};
    for (let index = 1; index <= 301; index += 1) root[`Game ${index}`] = gameFolder(1);
    const tree = serve({ Zizi: root, Other: { "Game 1": gameFolder(1) } });
    const { games } = await scanLibraryRoots(["/Zizi", "/Other"]);
    expect(games.filter((game) => game.rootPath === "/Zizi")).toHaveLength(300);
    expect(gamePaths(games)).not.toContain("/Zizi/Game 301");
    expect(tree.listed()).not.toContain("/Zizi/Game 301");
    // The counter belongs to one root.
    expect(gamePaths(games)).toContain("/Other/Game 1");
  });

  it("counts folders without media toward the limit", async () => {
    const root: FolderTree = {};
    for (let index = 1; index <= 299; index += 1) root[`Empty ${index}`] = {};
    root["Season"] = { "Game A": gameFolder(1), "Game B": gameFolder(1) };
    serve({ Zizi: root });
    const { games } = await scanLibraryRoots(["/Zizi"]);
    // The season is the 300th folder; nothing below it is examined.
    expect(games).toEqual([]);
  });

  it("reads a package root as one game, even without media, and searches no further", async () => {
    const restore = withPackages({ "/Pkg": film("Central vs North") });
    try {
      serve({ Pkg: { "velic-film-package.json": "", Sub: gameFolder(1) } });
      const { games, unavailableRoots } = await scanLibraryRoots(["/Pkg"]);
      expect(unavailableRoots).toEqual([]);
      expect(games).toEqual([
        expect.objectContaining({ name: "Central vs North", path: "/Pkg", breakdownCount: 1, status: "ready", clipCount: 0 }),
      ]);
    } finally {
      restore();
    }
  });

  it("treats package subfolders as leaves when they hold media and walks them otherwise", async () => {
    const restore = withPackages({ "/Zizi/P1": film("", 2), "/Zizi/P2": film("Empty Package"), "/Zizi/Bad": "Broken." });
    try {
      serve({
        Zizi: {
          P1: { "velic-film-package.json": "", Inner: gameFolder(1) },
          P2: { "velic-film-package.json": "", Inner: gameFolder(1) },
          Bad: { "velic-film-package.json": "", Inner: gameFolder(1) },
        },
      });
      const { games } = await scanLibraryRoots(["/Zizi"]);
      expect(games.map((game) => [game.path, game.name, game.status])).toEqual([
        ["/Zizi/P1", "P1", "ready"],
        ["/Zizi/P2/Inner", "Inner", "clips-only"],
      ]);
    } finally {
      restore();
    }
  });

  it("reports unreadable roots and goes on with the others", async () => {
    const restore = withPackages({ "/Broken": "Velic Zizi package manifest is missing." });
    try {
      serve({ A: { G: gameFolder(1) }, C: { G: gameFolder(1) }, Broken: { "velic-film-package.json": "" } });
      const result = await scanLibraryRoots(["/A", "/Missing/B", "/C", "/Broken"]);
      expect(gamePaths(result.games)).toEqual(["/A/G", "/C/G"]);
      expect(result.unavailableRoots).toEqual([
        {
          path: "/Missing/B",
          name: "B",
          message: "This library folder is unavailable.",
          detail: "No such file or directory (os error 2): /Missing/B",
        },
        {
          path: "/Broken",
          name: "Broken",
          message: "This library folder is unavailable.",
          detail: "Velic Zizi could not read this package. Velic Zizi package manifest is missing.",
        },
      ]);
    } finally {
      restore();
    }
  });

  it("lists each folder once", async () => {
    const tree = serve({ Zizi: { "2024": { G1: gameFolder(1), G2: gameFolder(1) } } });
    await scanLibraryRoots(["/Zizi"]);
    expect(tree.listed()).toEqual(["/Zizi", "/Zizi/2024", "/Zizi/2024/G1", "/Zizi/2024/G2"]);
  });
});

describe("sortLibraryGames", () => {
  const game = (rootPath: string, relativePath: string, name = relativePath.split("/").pop()!): LibraryGame => ({
    name,
    path: `${rootPath}/${relativePath}`,
    rootPath,
    relativePath,
    parentSegments: relativePath.split("/").slice(0, -1),
    clipCount: 1,
    breakdownCount: 0,
    status: "clips-only",
  });

  it("orders by root name, levels, name, relative path, then input order", () => {
    const input = [
      game("/x/Zizi 10", "A"),
      game("/y/Zizi 2", "Season 10/Game"),
      game("/y/Zizi 2", "Season 2/Game"),
      game("/y/Zizi 2", "Game"),
      game("/y/Zizi 2", "season 2/b", "Same"),
      game("/y/Zizi 2", "Season 2/a", "Same"),
      game("/y/Zizi 2", "Season 2/c", "same"),
      game("/y/Zizi 2", "Season 2/c", "SAME"),
    ];
    const sorted = sortLibraryGames(input);
    expect(sorted.map((entry) => `${entry.rootPath}|${entry.relativePath}|${entry.name}`)).toEqual([
      "/y/Zizi 2|Game|Game",
      "/y/Zizi 2|Season 2/Game|Game",
      "/y/Zizi 2|Season 2/a|Same",
      "/y/Zizi 2|season 2/b|Same",
      "/y/Zizi 2|Season 2/c|same",
      "/y/Zizi 2|Season 2/c|SAME",
      "/y/Zizi 2|Season 10/Game|Game",
      "/x/Zizi 10|A|A",
    ]);
    expect(input[0].rootPath).toBe("/x/Zizi 10");
  });
});

describe("gameAtPathOrOnly", () => {
  it("finds by path key, or takes the only entry", () => {
    const files = [{ path: "C:\\Zizi\\a.csv" }, { path: "C:\\Zizi\\b.csv" }];
    expect(gameAtPathOrOnly(files, "c:/zizi/B.CSV/")).toBe(files[1]);
    expect(gameAtPathOrOnly(files)).toBeUndefined();
    expect(gameAtPathOrOnly([files[0]])).toBe(files[0]);
    expect(gameAtPathOrOnly([files[0]], "/other")).toBeUndefined();
  });
});

describe("scanLibraryRoots with tree listings", () => {
  const library: FolderTree = {
    Zizi: {
      "Full Game.mp4": "",
      "2024": { "Game 1": gameFolder(2, { "plays.csv": "" }), "Week 1": { "Game 1": gameFolder(2) }, Notes: {} },
      Scrimmage: { ...gameFolder(1), Extra: gameFolder(1) },
      Temp: gameFolder(1),
      " tmp ": gameFolder(1),
      NODE_MODULES: { g: gameFolder(1) },
      ".VELIC-EXPORT-123": gameFolder(1),
      Temp2: gameFolder(1),
      A: { "x.mp4": {} },
      Locked: gameFolder(1),
      P2: { "velic-film-package.json": "", Inner: gameFolder(1) },
    },
    Other: { Season: { G: gameFolder(1) } },
  };

  it("reads each root in one call and finds what folder-by-folder listings find", async () => {
    const restore = withPackages({ "/Zizi/P2": film("Empty Package") });
    try {
      serve(library, { unreadable: ["/Zizi/Locked"] });
      const oneByOne = await scanLibraryRoots(["/Zizi", "/Missing", "/Other"]);
      fake?.host.uninstall();
      const tree = serve(library, { unreadable: ["/Zizi/Locked"], treeListings: true });
      const fromTrees = await scanLibraryRoots(["/Zizi", "/Missing", "/Other"]);
      expect(fromTrees).toEqual(oneByOne);
      expect(gamePaths(fromTrees.games)).toContain("/Zizi/P2/Inner");
      expect(tree.treeListed()).toEqual(["/Zizi", "/Missing", "/Other"]);
      // Only the root the tree could not list is listed alone, for its own failure.
      expect(tree.listed()).toEqual(["/Missing"]);
    } finally {
      restore();
    }
  });

  it("has the shell count clip and breakdown files, and reads the names it leaves to the page as single listings do", async () => {
    const named: FolderTree = {
      Zizi: {
        Mixed: { "A.MP4": "", "b.Mp4": "", "Ωmega.mp4": "", "d.xLsX": "", "e.XLS": "", "Ärger.cSv": "", "clip.mp4 ": "", "notes.txt": "" },
        Packaged: { "Velic-Film-Package.JSON": "", "notes.txt": "" },
        // A Kelvin sign lower-cases to "k" here, which the shell does not fold.
        Kelvin: { "velic-film-pac\u212Aage.json": "" },
        Plain: { "notes.txt": "", Inner: gameFolder(1, { "plays.csv": "" }) },
      },
    };
    const restore = withPackages({ "/Zizi/Packaged": film("Packaged", 2), "/Zizi/Kelvin": film("Kelvin", 1) });
    try {
      serve(named);
      const oneByOne = await scanLibraryRoots(["/Zizi"]);
      fake?.host.uninstall();
      const tree = serve(named, { treeListings: true });
      const counted = await scanLibraryRoots(["/Zizi"]);
      expect(counted).toEqual(oneByOne);
      expect(counted.games.map((game) => [game.name, game.clipCount, game.breakdownCount, game.status])).toEqual([
        ["Kelvin", 1, 1, "ready"],
        ["Mixed", 3, 3, "ready"],
        ["Packaged", 2, 1, "ready"],
        ["Inner", 1, 1, "ready"],
      ]);
      expect(tree.listed()).toEqual([]);
      const [call] = tree.host.calls;
      expect(call?.args).toMatchObject({ countFileSuffixes: [".mp4", ".xlsx", ".xls", ".csv"], keepFileNames: ["velic-film-package.json"] });
    } finally {
      restore();
    }
  });

  it("keeps the 300-folder limit of each root", async () => {
    const root: FolderTree = {};
    for (let index = 1; index <= 301; index += 1) root[`Game ${index}`] = gameFolder(1);
    const tree = serve({ Zizi: root }, { treeListings: true });
    const { games } = await scanLibraryRoots(["/Zizi"]);
    expect(games).toHaveLength(300);
    expect(gamePaths(games)).not.toContain("/Zizi/Game 301");
    expect(tree.listed()).toEqual([]);
  });
});

describe("prepareLibraryRoots", () => {
  const library: FolderTree = { Zizi: { "2024": { "Game 1": gameFolder(2), "Game 2": gameFolder(1) } } };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("lists the trees at once and walks them only when the answer is asked for", async () => {
    const tree = serve(library, { treeListings: true });
    const run = libraryScan.prepareLibraryRoots!(["/Zizi"]);
    await settle();
    expect(tree.treeListed()).toEqual(["/Zizi"]);
    const { games } = await run();
    expect(gamePaths(games)).toEqual(["/Zizi/2024/Game 1", "/Zizi/2024/Game 2"]);
  });

  it("walks once the given wait settles, before the answer is asked for, and walks only once", async () => {
    const tree = serve(library);
    let release: () => void = () => undefined;
    const run = libraryScan.prepareLibraryRoots!(["/Zizi"], new Promise<void>((resolve) => (release = resolve)));
    await settle();
    expect(tree.listed()).toEqual([]);
    release();
    await settle();
    const walked = tree.listed();
    expect(walked).toContain("/Zizi/2024/Game 2");
    const { games } = await run();
    expect(gamePaths(games)).toEqual(["/Zizi/2024/Game 1", "/Zizi/2024/Game 2"]);
    expect(tree.listed()).toEqual(walked);
  });

  it("still walks when the wait fails", async () => {
    serve(library);
    const run = libraryScan.prepareLibraryRoots!(["/Zizi"], Promise.reject(new Error("no frame")));
    expect(gamePaths((await run()).games)).toEqual(["/Zizi/2024/Game 1", "/Zizi/2024/Game 2"]);
  });
});

// The walk tells a game's name, relative path and parent folders from the names it walked
// through; for every root and name, that must be what the game's path itself tells.
describe("scanLibraryRoots places every game as its path does", () => {
  const tree = [
    treeGame("Week 1 vs Central"),
    treeFolder("2024-25", [treeGame("Game 2"), treeGame("Ähre Cup "), treeGame("Back\\slash")]),
    treeFolder(" Spaced ", [treeGame(" Lead")]),
  ];

  it.each([
    ["a plain root", "/media/coach/Film"],
    ["a root in mixed case", "/Media/Coach/Film Library"],
    ["a root with a trailing separator", "/media/coach/Film/"],
    ["a root with a space at its end", "/media/coach/Film "],
    ["a root with a space at its start", " /media/coach/Film"],
    ["a root with backslashes", "D:\\Film\\Library"],
    ["a root of separators alone", "/"],
  ])("%s", async (_, root) => {
    const scan = scanOfTree(tree);
    const { games, unavailableRoots } = await scan.scanLibraryRoots([root]);
    expect(unavailableRoots).toEqual([]);
    expect(games).toHaveLength(5);
    for (const listed of games) {
      const relativePath = relativeGamePath(listed.path, root);
      expect({ name: listed.name, relativePath: listed.relativePath, parentSegments: listed.parentSegments }).toEqual({
        name: pathBaseName(listed.path),
        relativePath,
        parentSegments: parentSegmentsOf(relativePath),
      });
    }
  });
});

// Folders whose paths have the same comparison key are one folder to the walk: the first is
// taken, the others passed over, whatever the root's form.
describe("scanLibraryRoots takes folders whose paths compare alike once", () => {
  const tree = [
    treeGame("Game"),
    treeGame("GAME"),
    treeGame("Trail"),
    treeGame("Trail "),
    treeGame("ΑΣ"),
    treeGame("ας"),
    treeGame("Σ"),
    treeGame("σ"),
    treeFolder("Season ", [treeGame("One")]),
    treeFolder("season", [treeGame("Two")]),
    treeFolder("Week", [treeGame("One")]),
    treeFolder("WEEK", [treeGame("Three")]),
  ];
  const taken = ["Game", "Trail", "ΑΣ", "Σ", "Season /One", "Week/One"];

  it.each([
    ["a plain root", "/media/coach/Film"],
    ["a root with a trailing separator", "/media/coach/Film/"],
    ["a root with a space at its start", " /media/coach/Film"],
    ["a root with backslashes", "D:\\Film\\Library"],
  ])("%s", async (_, root) => {
    const scan = scanOfTree(tree);
    const { games } = await scan.scanLibraryRoots([root]);
    const expected = taken.map((relative) => relative.split("/").reduce((path, name) => joinFolderPath(path, name), root));
    expect(gamePaths(games).sort()).toEqual(expected.sort());
  });
});

describe("scanLibraryRoots counts a game's files by their extensions in any case", () => {
  it.each<[string, string[], number, number]>([
    ["upper, lower and mixed case", ["A.MP4", "b.Mp4", "c.mp4", "d.xLsX", "e.XLS", "f.Csv"], 3, 3],
    ["names that only look alike", ["clip.mp4 ", "clip.mp40", "sheet.csvx", "mp4", "notes.txt"], 0, 0],
    ["letters beyond ASCII", ["Ωmega.MP4", "Ärger.cSv", "clip.mp\u0130"], 1, 1],
  ])("%s", async (_, files, clips, breakdowns) => {
    const scan = scanOfTree([treeFolder("Game", [treeFile("Wide - Clip 001.mp4"), ...files.map(treeFile)])]);
    const { games } = await scan.scanLibraryRoots(["/media/coach/Film"]);
    expect(games.map((game) => [game.clipCount, game.breakdownCount])).toEqual([[1 + clips, breakdowns]]);
  });
});
