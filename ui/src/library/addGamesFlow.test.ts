import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { SnapshotReason } from "../records/snapshotReason";
import type { OpenGameOptions } from "../records/openGame";
import type { AddGameCard } from "../add-games/cards";
import { createGameDataStore, type GameDataStore } from "../data/gameDataStore";
import { createSeasonReconciliation } from "../data/seasonReconciliation";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { createWorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { gameIdForFolder } from "../records/gameData";
import { createOverlaySaveQueue } from "../review/overlaySaveQueue";
import { createAddGamesFlow, type AddGamesFlow } from "./addGamesFlow";
import { addLibraryRoot, setLibraryRootCollapsed } from "./libraryState";
import { createLibraryStore, type LibraryStore } from "./libraryStore";
import { createLibraryScan } from "./scan";

let fs: MemoryFs;
let gameData: GameDataStore;
let library: LibraryStore;
let flow: AddGamesFlow;
let picks: Array<string | null>;
let openGame: Mock<(folder: string, options: OpenGameOptions) => Promise<boolean>>;
let snapshot: Mock<(reason: SnapshotReason) => Promise<boolean>>;

function clips(folder: string, count: number, extra: string[] = []) {
  for (let index = 1; index <= count; index += 1) fs.putFile(`${folder}/Wide - Clip ${String(index).padStart(3, "0")}.mp4`, "");
  for (const name of extra) fs.putFile(`${folder}/${name}`, "");
}

function makeFlow(options: { withOpenGame?: boolean } = {}) {
  gameData = createGameDataStore(fs.fileSystem);
  const settingsFile = createWorkspaceSettingsFileStore(fs.fileSystem);
  const seasons = createSeasonReconciliation({ gameData, settingsFile });
  const scan = createLibraryScan({ fs: fs.fileSystem, readPackage: () => Promise.reject(new Error("no packages here")) });
  library = createLibraryStore({ scan, confirm: () => true });
  flow = createAddGamesFlow({
    library,
    scan,
    fs: fs.fileSystem,
    dialogs: { open: async () => picks.shift() ?? null },
    loadWorkspaceSettings: settingsFile.loadWorkspaceSettings,
    gameData,
    seasons,
    queue: createOverlaySaveQueue(gameData.saveGameOverlay),
    takeAutomaticSnapshot: snapshot,
    ...(options.withOpenGame === false ? {} : { openGame }),
  });
}

async function pickAndReview(folder: string): Promise<AddGameCard[]> {
  picks.push(folder);
  await flow.startAddGames();
  return flow.getSnapshot().cards;
}

const gameDataWrites = () => fs.log.filter((entry) => entry.command === "write_text_file" && entry.path.includes("/game-data/"));

beforeEach(() => {
  localStorage.clear();
  fs = installMemoryFs({ appDataDir: "/data/velic" });
  picks = [];
  openGame = vi.fn(async () => true);
  snapshot = vi.fn(async () => true);
});
afterEach(() => {
  fs.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("picking a folder", () => {
  it("opens the review with resolved cards, and a damaged data file does not spoil the pick", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    clips("/film/2024/Week 1 vs North", 2, ["plays.csv"]);
    clips("/film/2024/Week 2 at South", 2);
    makeFlow();
    fs.putFile(`/data/velic/game-data/${gameIdForFolder("/film/2024/Week 2 at South")}.json`, "{broken");
    const cards = await pickAndReview("/film");
    expect(cards.map((card) => card.sourceFolderName)).toEqual(["Week 1 vs North", "Week 2 at South"]);
    expect(flow.getSnapshot()).toMatchObject({ isOpen: true, pickedFolder: "/film" });
    expect(library.getSnapshot()).toMatchObject({ libraryStatus: "Review 2 detected film folders before adding.", isScanning: false });
    expect(warn).toHaveBeenCalledWith("Saved film details could not be read", expect.objectContaining({ gameFolder: "/film/2024/Week 2 at South" }));
  });

  it("does nothing on cancel and shows the library error for an unreadable folder", async () => {
    makeFlow();
    await pickAndReview(null as unknown as string);
    expect(flow.getSnapshot().isOpen).toBe(false);
    await pickAndReview("/gone");
    expect(flow.getSnapshot().isOpen).toBe(false);
    expect(library.getSnapshot()).toMatchObject({
      libraryStatus: "",
      libraryError:
        "Velic Zizi could not open that Zizi Library folder. Check that the drive is connected, cloud files are available offline, and try again.",
    });
  });
});

describe("adding one game", () => {
  it("saves the details, makes the folder a root, opens and remembers the game", async () => {
    clips("/film/Football/2024-09-06 vs Central", 3, ["plays.xlsx"]);
    makeFlow();
    const cards = await pickAndReview("/film/Football/2024-09-06 vs Central");
    await flow.addReadyGames(cards, cards);
    const folder = "/film/Football/2024-09-06 vs Central";
    expect(snapshot).toHaveBeenCalledWith("beforeBulkImport");
    expect(openGame).toHaveBeenCalledWith(folder, {
      rememberRecentGame: false,
      rootPath: folder,
      preferredBreakdownFile: `${folder}/plays.xlsx`,
    });
    const saved = await gameData.loadGameOverlay(folder);
    expect(saved.gameMetadata).toMatchObject({
      sourceMode: "linked",
      sourceOrigin: "archiveAdd",
      originalSourcePath: folder,
      sportProfileId: "football",
      seasonLabel: "2024",
      opponent: "Central",
      ziziCategory: "game",
      parentEventTitle: "vs Central",
    });
    expect(saved.settings).toEqual({ sportProfileId: "football", playbackNavigationMode: "clips" });
    const state = library.getSnapshot();
    expect(state.libraryState.libraryRoots).toEqual([folder]);
    expect(state.libraryState.recentGames[0]).toMatchObject({ path: folder, name: "2024-09-06 vs Central", rootPath: folder });
    expect(state.games.map((game) => game.path)).toEqual([folder]);
    expect(state.libraryStatus).toBe("Added to Library Zizi and opened with breakdown data.");
    expect(flow.getSnapshot().isOpen).toBe(false);
  });

  it("commits nothing when the game does not open", async () => {
    clips("/film/Game 1", 1);
    makeFlow();
    openGame.mockResolvedValue(false);
    const cards = await pickAndReview("/film/Game 1");
    await flow.addReadyGames(cards, cards);
    expect(library.getSnapshot().libraryState.libraryRoots).toEqual([]);
    expect(flow.getSnapshot()).toMatchObject({
      isOpen: true,
      notice: { key: "add-games-review", tone: "warning", message: "Velic Zizi could not open that game folder. No files were changed." },
    });
  });

  it("adds and lists the game without the review, skipping only the opening", async () => {
    clips("/film/Game 1", 1);
    makeFlow({ withOpenGame: false });
    const cards = await pickAndReview("/film/Game 1");
    await flow.addReadyGames(cards, cards);
    expect(library.getSnapshot().libraryState.libraryRoots).toEqual(["/film/Game 1"]);
    expect(library.getSnapshot().games).toHaveLength(1);
    expect(library.getSnapshot().libraryStatus).toBe(
      "Added to Library Zizi and opened in Clips Only mode. You can review video and enter basic clip data.",
    );
  });

  it("keeps the dialog and commits nothing when the write fails, and never runs two adds at once", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    clips("/film/Game 1", 1);
    makeFlow();
    const cards = await pickAndReview("/film/Game 1");
    const stop = fs.addFault((command) => (command === "write_text_file" ? "No space left on device (os error 28)" : undefined));
    const first = flow.addReadyGames(cards, cards);
    await flow.addReadyGames(cards, cards);
    await first;
    stop();
    expect(snapshot).toHaveBeenCalledTimes(1);
    expect(flow.getSnapshot()).toMatchObject({
      isOpen: true,
      isAdding: false,
      notice: { tone: "warning", message: "Velic Zizi could not save the reviewed film metadata. Your video files were not changed." },
    });
    expect(library.getSnapshot().libraryState.libraryRoots).toEqual([]);
    expect(openGame).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith("Reviewed film metadata save error", {
      gameFolder: "/film/Game 1",
      message: "No space left on device (os error 28)",
    });
  });

  it("asks for a ready card first", async () => {
    makeFlow();
    await flow.addReadyGames([], []);
    expect(flow.getSnapshot().notice?.message).toBe("Mark at least one playable game Ready before adding.");
    expect(snapshot).not.toHaveBeenCalled();
  });
});

describe("adding several games", () => {
  it("makes the picked folder the root and lists only the added games", async () => {
    clips("/film/2024/Week 1 vs North", 2);
    clips("/film/2024/Week 2 at South", 2);
    clips("/film/2024/Week 3 vs East", 2);
    makeFlow();
    const cards = await pickAndReview("/film");
    const ready = cards.slice(0, 2);
    await flow.addReadyGames(ready, cards);
    const state = library.getSnapshot();
    expect(state.libraryState.libraryRoots).toEqual(["/film"]);
    expect(state.games.map((game) => game.name)).toEqual(["Week 1 vs North", "Week 2 at South"]);
    expect(state.libraryStatus).toBe("Added 2 new zizi folders. 1 folder was already in Velic Zizi or still need review.");
    expect(openGame).not.toHaveBeenCalled();
    expect((await gameData.loadGameOverlay("/film/2024/Week 2 at South")).gameMetadata).toMatchObject({ homeAwayNeutral: "away" });
    expect((await gameData.loadGameOverlay("/film/2024/Week 3 vs East")).gameMetadata).toBeUndefined();
  });

  it("refreshes and expands an existing root, keeping its listed games, and saves a folder once", async () => {
    clips("/film/2023/Old Game", 1);
    clips("/film/2024/Week 1 vs North", 2);
    clips("/film/2024/Week 2 at South", 2);
    makeFlow();
    library.commitLibraryState(setLibraryRootCollapsed(addLibraryRoot(library.getSnapshot().libraryState, "/film"), "/film", true));
    await library.scanLibraries(library.getSnapshot().libraryState);
    const cards = await pickAndReview("/film/2024");
    const writesBefore = gameDataWrites().length;
    await flow.addReadyGames([cards[0]!, cards[0]!, cards[1]!], cards);
    expect(gameDataWrites().length - writesBefore).toBe(2);
    const state = library.getSnapshot();
    expect(state.libraryState.collapsedLibraryRoots).toEqual([]);
    expect(state.games.map((game) => game.name)).toEqual(["Old Game", "Week 1 vs North", "Week 2 at South"]);
    expect(state.libraryStatus).toMatch(/^film is already in Library Zizi\. Refreshed and expanded it in the sidebar\. Added /);
  });
});
