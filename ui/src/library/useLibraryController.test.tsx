import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createLibraryStore } from "./libraryStore";
import { useLibraryController } from "./useLibraryController";
import { gameFolder, installFakeTree, testLibraryScan, testConfirm, type FakeTree } from "./testTree";

let fake: FakeTree | null = null;
beforeEach(() => {
  localStorage.clear();
  fake = installFakeTree({
    Zizi: { "2024": { "1 North": gameFolder(2, { "plays.csv": "" }), "2 South": gameFolder(1) } },
    Film: { "1 East": gameFolder(1) },
  });
});
afterEach(() => {
  fake?.host.uninstall();
  vi.restoreAllMocks();
});

const stored = () => JSON.parse(localStorage.getItem("morvane.settings") ?? "null");

function storeState(state: object) {
  localStorage.setItem("morvane.settings", JSON.stringify(state));
}

describe("useLibraryController", () => {
  it("scans at start-up and reopens the last game", async () => {
    storeState({ libraryRoots: ["/Zizi", "/Gone"], lastOpenedGamePath: "/Zizi/2024/1 North" });
    const openGame = vi.fn(async () => true);
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, openGame });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.startLibrary());
    expect(result.current.games.map((game) => game.name)).toEqual(["1 North", "2 South"]);
    expect(result.current.unavailableRoots.map((root) => root.path)).toEqual(["/Gone"]);
    expect(result.current.libraryStatus).toBe("2 library folders - 1 ready film folder - 1 clips-only - 1 unavailable");
    expect(result.current.isScanning).toBe(false);
    expect(openGame).toHaveBeenCalledWith("/Zizi/2024/1 North", { suppressError: true });
  });

  it("asks for the stored roots' trees when the store is made, scans them once at start-up, and lists again on a rescan", async () => {
    fake?.host.uninstall();
    const tree = installFakeTree({ Zizi: { "2024": { "1 North": gameFolder(2, { "plays.csv": "" }) } } }, { treeListings: true });
    fake = tree;
    storeState({ libraryRoots: ["/Zizi"] });
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm });
    // Before any scan runs, the tree is asked for.
    expect(tree.host.calls.map((call) => [call.cmd, call.args.path])).toEqual([["plugin:fs|read_dir_tree", "/Zizi"]]);
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.startLibrary());
    expect(result.current.games.map((game) => game.name)).toEqual(["1 North"]);
    expect(tree.treeListed()).toEqual(["/Zizi"]);
    expect(tree.listings()).toBe(0);
    await act(() => result.current.scanLibraries(result.current.libraryState));
    expect(tree.treeListed()).toEqual(["/Zizi", "/Zizi"]);
  });

  it("lists the stored folders and reopens the last game once the page's first frame is drawn, the start-up job joining that one scan", async () => {
    fake?.host.uninstall();
    const tree = installFakeTree({ Zizi: { "2024": { "1 North": gameFolder(2) } } }, { treeListings: true });
    fake = tree;
    storeState({ libraryRoots: ["/Zizi"], lastOpenedGamePath: "/Zizi/2024/1 North" });
    let paint!: () => void;
    const painted = new Promise<void>((resolve) => (paint = resolve));
    const openGame = vi.fn(async () => true);
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, openGame, afterPageFirstPaint: () => painted });
    const { result } = renderHook(() => useLibraryController(store));
    await act(async () => undefined);
    expect(result.current.games).toEqual([]);
    await act(async () => paint());
    await vi.waitFor(() => expect(openGame).toHaveBeenCalledTimes(1));
    expect(result.current.games.map((game) => game.name)).toEqual(["1 North"]);
    await act(() => result.current.startLibrary());
    expect(tree.treeListed()).toEqual(["/Zizi"]);
    expect(openGame).toHaveBeenCalledTimes(1);
  });

  it("keeps the records of games a rescan finds unchanged, in a new list", async () => {
    fake?.host.uninstall();
    const season = { "1 North": gameFolder(2), "2 South": gameFolder(1) };
    fake = installFakeTree({ Zizi: { "2024": season } }, { treeListings: true });
    storeState({ libraryRoots: ["/Zizi"] });
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.startLibrary());
    const [north, south] = result.current.games;
    season["2 South"] = gameFolder(1, { "plays.csv": "" });
    await act(() => result.current.scanLibraries(result.current.libraryState));
    const rescanned = result.current.games;
    expect(rescanned[0]).toBe(north);
    expect(rescanned[1]).not.toBe(south);
    expect(rescanned[1]).toMatchObject({ name: "2 South", status: "ready", breakdownCount: 1 });
  });

  it("forgets the last game when it no longer opens", async () => {
    storeState({ libraryRoots: ["/Zizi"], lastOpenedGamePath: "/Zizi/2024/Gone" });
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, openGame: async () => false });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.scanLibraries(result.current.libraryState, true));
    expect(result.current.libraryState.lastOpenedGamePath).toBe("");
    expect(stored().lastOpenedGamePath).toBe("");
  });

  it("only reopens the last game at start-up when no library is stored", async () => {
    storeState({ lastOpenedGamePath: "/Manual/Game" });
    const openGame = vi.fn(async () => true);
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, openGame });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.startLibrary());
    expect(openGame).toHaveBeenCalledWith("/Manual/Game", { suppressError: true });
    expect(fake!.listings()).toBe(0);
    expect(result.current.libraryStatus).toBe("");
  });

  it("resets the libraries only after confirming, keeping the open game and view preferences", async () => {
    storeState({ libraryRoots: ["/Zizi"], recentGames: [{ path: "/Zizi/2024/1 North" }] });
    localStorage.setItem("morvane.librarySportFilter", "soccer");
    const snapshot = vi.fn(async () => false);
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm, takeAutomaticSnapshot: snapshot });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.scanLibraries(result.current.libraryState));

    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await act(() => result.current.resetLibraries());
    expect(result.current.libraryState.libraryRoots).toEqual(["/Zizi"]);
    expect(snapshot).not.toHaveBeenCalled();

    confirm.mockReturnValue(true);
    await act(() => result.current.resetLibraries());
    expect(confirm).toHaveBeenLastCalledWith(expect.stringMatching(/^Reset Velic Zizi libraries\?/));
    expect(snapshot).toHaveBeenCalledWith("beforeResetLibraries");
    expect(result.current.libraryState.libraryRoots).toEqual([]);
    expect(result.current.libraryState.recentGames).toEqual([]);
    expect(result.current.games).toEqual([]);
    expect(result.current.libraryStatus).toBe(
      "Libraries reset in Velic Zizi. Automatic recovery snapshot could not be created; your files were not deleted.",
    );
    expect(localStorage.getItem("morvane.settings")).toBeNull();
    expect(localStorage.getItem("morvane.librarySportFilter")).toBe("soccer");
  });

  it("removes one library after confirming and rescans the rest", async () => {
    storeState({
      libraryRoots: ["/Zizi", "/Film"],
      recentGames: [{ path: "/Zizi/2024/1 North" }, { path: "/Film/1 East" }],
      lastOpenedGamePath: "/Zizi/2024/1 North",
    });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm });
    const { result } = renderHook(() => useLibraryController(store));
    await act(() => result.current.scanLibraries(result.current.libraryState));
    await act(() => result.current.removeLibrary("/zizi/"));
    expect(result.current.libraryState.libraryRoots).toEqual(["/Film"]);
    expect(result.current.libraryState.recentGames.map((game) => game.path)).toEqual(["/Film/1 East"]);
    expect(result.current.libraryState.lastOpenedGamePath).toBe("");
    expect(result.current.games.map((game) => game.path)).toEqual(["/Film/1 East"]);
    expect(result.current.libraryStatus).toBe("Library removed from Velic Zizi. Your files were not deleted.");
    expect(stored().libraryRoots).toEqual(["/Film"]);
  });

  it("remembers an opened game with its root", () => {
    storeState({ libraryRoots: ["/Zizi"], collapsedLibraryRoots: ["/Zizi"] });
    const store = createLibraryStore({ scan: testLibraryScan, confirm: testConfirm });
    const { result } = renderHook(() => useLibraryController(store));
    act(() => result.current.rememberOpenedGame("/Zizi/2024/1 North"));
    expect(result.current.libraryState.recentGames[0]).toMatchObject({ path: "/Zizi/2024/1 North", name: "1 North", rootPath: "/Zizi" });
    expect(result.current.libraryState.collapsedLibraryRoots).toEqual([]);
    expect(stored().lastOpenedGamePath).toBe("/Zizi/2024/1 North");
  });
});
