import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createGameDataStore, type GameDataStore } from "../data/gameDataStore";
import { mergeOverlayIntoRows, resolveReviewRows, updateClipUserData } from "../data/clipUserData";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { createLibraryScan } from "../library/scan";
import { createGameOverlay, type GameOverlay } from "../records/gameData";
import { clipReferenceKey } from "../records/savedPlaylist";
import { deferred, putGame, settle, type Deferred } from "../review/reviewTestGame";
import { shellFileSystem } from "../shell/shellPorts";
import { createCrossGameClipIndex, type ClipIndexInputs, type CrossGameClipIndex, type LiveGame } from "./crossGameClipIndex";

const clips = ["Clip 001.mp4", "Clip 002.mp4", "Clip 003.mp4"];
let fs: MemoryFs;
let gameData: GameDataStore;
let index: CrossGameClipIndex;
let reads: string[];
let scans: string[];
let loading: number;
let mostLoading: number;
/** Game folders whose next data read waits for the test. */
let heldReads: Map<string, Deferred<void>>;

async function putFavorites(folder: string, favoriteNumbers: readonly number[], change: Partial<GameOverlay> = {}): Promise<GameOverlay> {
  let overlay: GameOverlay = { ...createGameOverlay(folder), ...change };
  for (const number of favoriteNumbers) overlay = updateClipUserData(overlay, `clip-${number}`, number, (entry) => ({ ...entry, favorite: true }));
  return gameData.saveGameOverlay(overlay);
}

function inputs(change: Partial<ClipIndexInputs> = {}): ClipIndexInputs {
  return { favoriteGamePaths: [], playlists: [], libraryGames: null, openGamePath: "", ...change };
}

async function liveGame(folder: string, overlay: GameOverlay): Promise<LiveGame> {
  const scan = await createLibraryScan({ fs: shellFileSystem, readPackage: async () => ({ clips: [], sourceVideos: [] }) }).scanZiziFolder(folder);
  const rows = mergeOverlayIntoRows(resolveReviewRows([], scan.clips, scan.sourceVideos, undefined).reviewRows, overlay);
  return { gamePath: folder, overlay, rows, videoPaths: scan.clips.map((clip) => clip.path) };
}

const favorites = () => index.getSnapshot().items.map((item) => `${item.gameName} ${item.clipId}`);

beforeEach(() => {
  fs = installMemoryFs();
  gameData = createGameDataStore(fs.fileSystem);
  reads = [];
  scans = [];
  loading = 0;
  mostLoading = 0;
  heldReads = new Map();
  const scan = createLibraryScan({ fs: shellFileSystem, readPackage: async () => ({ clips: [], sourceVideos: [] }) });
  index = createCrossGameClipIndex({
    async loadGameOverlay(path) {
      reads.push(path);
      loading += 1;
      mostLoading = Math.max(mostLoading, loading);
      try {
        const held = heldReads.get(path);
        heldReads.delete(path);
        if (held) await held.promise;
        return await gameData.loadGameOverlay(path);
      } finally {
        loading -= 1;
      }
    },
    async scanZiziFolder(path) {
      scans.push(path);
      return scan.scanZiziFolder(path);
    },
    readBreakdown: async () => {
      throw new Error("unreadable");
    },
  });
});

afterEach(() => {
  index.dispose();
  fs.uninstall();
});

describe("loading the games", () => {
  it("tells its subscribers only of changes they show, and hands out unchanged games' clips as they were", async () => {
    const games = ["/film/A no favourites", "/film/B favourites", "/film/C no favourites", "/film/D no favourites"];
    for (const game of games) putGame(fs, game, clips);
    await putFavorites("/film/B favourites", [1, 3]);
    const heard: { items: unknown; resolved: unknown; isLoading: boolean }[] = [];
    index.subscribe(() => {
      const { items, resolvedClips, isLoading } = index.getSnapshot();
      heard.push({ items, resolved: resolvedClips, isLoading });
    });
    index.setInputs(inputs({ favoriteGamePaths: games }));
    await settle();
    // The start of the run, the one game with clips, the end of the run; not the three games without.
    expect(heard.map((snapshot) => snapshot.isLoading)).toEqual([true, true, false]);
    expect(favorites()).toEqual(["B favourites clip-1", "B favourites clip-3"]);
    const [loaded, , ended] = heard;
    expect(ended?.items).toBe(index.getSnapshot().items);
    expect(ended?.resolved).not.toBe(loaded?.resolved);

    const before = index.getSnapshot();
    // A published snapshot's entries never change afterwards.
    const publishedB = before.entries.get("/film/b favourites");
    index.markUnavailable("/film/C no favourites");
    expect(heard).toHaveLength(3);
    expect(index.getSnapshot().entries.get("/film/c no favourites")).toBeNull();
    expect(index.getSnapshot().items).toBe(before.items);
    index.updateFavorite({ gamePath: "/film/B favourites", clipId: "clip-3" }, false);
    expect(heard).toHaveLength(4);
    expect(favorites()).toEqual(["B favourites clip-1"]);
    // The unchanged clip is the same object as before the change.
    expect(index.getSnapshot().items[0]).toBe(before.items[0]);
    expect(before.entries.get("/film/b favourites")).toBe(publishedB);
    expect(index.getSnapshot().entries.get("/film/b favourites")).not.toBe(publishedB);
  });

  it("loads two games at a time in path order and scans only games with favourites or playlist items", async () => {
    const games = ["/film/Week 10", "/film/Week 2", "/film/Scout", "/film/Bye", "/film/Playlist only"];
    for (const game of games) putGame(fs, game, clips);
    await putFavorites("/film/Week 10", [2]);
    await putFavorites("/film/Week 2", [3, 1]);
    index.setInputs(
      inputs({
        favoriteGamePaths: games.slice(0, 4),
        playlists: [{ items: [{ gamePath: "/film/Playlist only", clipId: "clip-2" }] }],
      }),
    );
    expect(index.getSnapshot().isLoading).toBe(true);
    await settle();
    expect(index.getSnapshot().isLoading).toBe(false);
    expect(reads).toEqual(["/film/Bye", "/film/Playlist only", "/film/Scout", "/film/Week 10", "/film/Week 2"]);
    expect(mostLoading).toBe(2);
    expect(scans.sort()).toEqual(["/film/Playlist only", "/film/Week 10", "/film/Week 2"]);
    expect(favorites()).toEqual(["Week 2 clip-1", "Week 2 clip-3", "Week 10 clip-2"]);
    const resolved = index.getSnapshot().resolvedClips.get(clipReferenceKey({ gamePath: "/FILM/playlist only", clipId: "clip-2" }));
    expect(resolved).toMatchObject({ gamePath: "/film/Playlist only", clipSequence: 2 });
  });

  it("reads nothing again when only the open game changes, and indexes a changed list of games", async () => {
    const games = ["/film/A", "/film/B"];
    for (const game of games) putGame(fs, game, clips);
    await putFavorites("/film/A", [1]);
    const same = inputs({ favoriteGamePaths: games });
    index.setInputs(same);
    await settle();
    expect(reads).toEqual(["/film/A", "/film/B"]);
    index.setInputs({ ...same, openGamePath: "/film/B" });
    index.setInputs({ ...same, openGamePath: "" });
    await settle();
    expect(reads).toEqual(["/film/A", "/film/B"]);
    expect(favorites()).toEqual(["A clip-1"]);
    putGame(fs, "/film/C", clips);
    await putFavorites("/film/C", [2]);
    index.setInputs({ ...same, favoriteGamePaths: [...games, "/film/C"] });
    await settle();
    expect(reads).toEqual(["/film/A", "/film/B", "/film/C"]);
    expect(favorites()).toEqual(["A clip-1", "C clip-2"]);
  });

  it("gives a missing folder no entry and drops a favourite whose video file was deleted", async () => {
    putGame(fs, "/film/A", ["Clip 001.mp4", "Clip 003.mp4"]);
    await putFavorites("/film/A", [1, 2]);
    await putFavorites("/film/Gone", [1]);
    index.setInputs(inputs({ favoriteGamePaths: ["/film/A", "/film/Gone"] }));
    await settle();
    expect(favorites()).toEqual(["A clip-1"]);
    expect(index.getSnapshot().entries.get("/film/gone")).toBeNull();
  });

  it("drops a load that an optimistic change overtook, and undoes a change only while it is the latest", async () => {
    putGame(fs, "/film/A", clips);
    await putFavorites("/film/A", [1, 2]);
    index.setInputs(inputs({ favoriteGamePaths: ["/film/A"] }));
    await settle();
    expect(favorites()).toEqual(["A clip-1", "A clip-2"]);

    const undoFirst = index.updateFavorite({ gamePath: "/film/A", clipId: "clip-1" }, false);
    expect(favorites()).toEqual(["A clip-2"]);
    const undoSecond = index.updateFavorite({ gamePath: "/film/a", clipId: "clip-3" }, true);
    undoFirst();
    expect(favorites()).toEqual(["A clip-2", "A clip-3"]);
    undoSecond();
    expect(favorites()).toEqual(["A clip-2"]);

    // A reload that started before a change never lands over it.
    heldReads.set("/film/A", deferred<void>());
    const hold = heldReads.get("/film/A") as Deferred<void>;
    index.refresh();
    index.removeItem({ gamePath: "/film/A", clipId: "clip-2" });
    hold.resolve();
    await settle();
    expect(favorites()).toEqual([]);
  });

  it("marks a game unavailable until its next reload", async () => {
    putGame(fs, "/film/A", clips);
    await putFavorites("/film/A", [1]);
    index.setInputs(inputs({ favoriteGamePaths: ["/film/A"], libraryGames: "first scan" }));
    await settle();
    index.markUnavailable("/FILM/A");
    expect(favorites()).toEqual([]);
    index.setInputs(inputs({ favoriteGamePaths: ["/film/A"], libraryGames: "first scan" }));
    await settle();
    expect(favorites()).toEqual([]);
    index.setInputs(inputs({ favoriteGamePaths: ["/film/A"], libraryGames: "second scan" }));
    await settle();
    expect(favorites()).toEqual(["A clip-1"]);
  });
});

describe("the open game", () => {
  it("follows the review's state and is never read from disk, even by a new scan or a refresh", async () => {
    putGame(fs, "/film/Open", clips);
    putGame(fs, "/film/Other", clips);
    await putFavorites("/film/Open", [1]);
    await putFavorites("/film/Other", [2]);
    const stored = await putFavorites("/film/Open", [1]);
    index.setLiveGame(await liveGame("/film/Open", stored));
    index.setInputs(inputs({ favoriteGamePaths: ["/film/Open", "/film/Other"], openGamePath: "/film/Open", libraryGames: 1 }));
    await settle();
    expect(favorites()).toEqual(["Open clip-1", "Other clip-2"]);

    // A favourite set in the table shows at once, with no read.
    const starred = updateClipUserData(stored, "clip-3", 3, (entry) => ({ ...entry, favorite: true }));
    index.setLiveGame(await liveGame("/film/Open", starred));
    expect(favorites()).toEqual(["Open clip-1", "Open clip-3", "Other clip-2"]);

    index.setInputs(inputs({ favoriteGamePaths: ["/film/Open", "/film/Other"], openGamePath: "/film/Open", libraryGames: 2 }));
    await settle();
    index.refresh();
    await settle();
    expect(reads.filter((path) => path === "/film/Open")).toEqual([]);
    expect(reads.filter((path) => path === "/film/Other")).toHaveLength(3);
    expect(favorites()).toEqual(["Open clip-1", "Open clip-3", "Other clip-2"]);
  });

  it("hands out every clip of the open game that a star left alone as it was", async () => {
    putGame(fs, "/film/Open", clips);
    const stored = await putFavorites("/film/Open", [1]);
    const scan = await createLibraryScan({ fs: shellFileSystem, readPackage: async () => ({ clips: [], sourceVideos: [] }) }).scanZiziFolder("/film/Open");
    const { reviewRows } = resolveReviewRows([], scan.clips, scan.sourceVideos, undefined);
    // As the review merges them: a row whose saved data did not change keeps its object.
    const merged = new WeakMap();
    const live = (overlay: GameOverlay): LiveGame => ({
      gamePath: "/film/Open",
      overlay,
      rows: mergeOverlayIntoRows(reviewRows, overlay, merged),
      videoPaths: scan.clips.map((clip) => clip.path),
    });
    index.setLiveGame(live(stored));
    index.setInputs(inputs({ favoriteGamePaths: ["/film/Open"], openGamePath: "/film/Open", libraryGames: 1 }));
    await settle();
    const before = index.getSnapshot();

    index.setLiveGame(live(updateClipUserData(stored, "clip-3", 3, (entry) => ({ ...entry, favorite: true }))));
    expect(favorites()).toEqual(["Open clip-1", "Open clip-3"]);
    const after = index.getSnapshot();
    expect(after.items[0]).toBe(before.items[0]);
    const second = clipReferenceKey({ gamePath: "/film/Open", clipId: "clip-2" });
    expect(after.resolvedClips.get(second)).toBe(before.resolvedClips.get(second));
  });
});
