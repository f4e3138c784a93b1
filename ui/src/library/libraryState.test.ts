import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addLibraryRoot, clearLastOpenedGame, emptyLibraryState, isGroupCollapsed, loadLibraryState, normalizeLibraryState, readGroupCollapsePrefs, readSportFilter, rememberRecentGame, removeLibraryRoot, resetLibraryState, setLibraryRootCollapsed, toggleGroupCollapse, writeGroupCollapsePrefs, writeSportFilter, type LibraryState } from "./libraryState";

const loadTime = "2026-01-02T03:04:05.000Z";

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(loadTime));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const stored = (): unknown => JSON.parse(localStorage.getItem("morvane.settings") ?? "null");

describe("normalizeLibraryState", () => {
  it("repairs a stored state field by field", () => {
    const recent = Array.from({ length: 25 }, (_, index) => ({
      path: `D:\\Zizi\\Game ${index}`,
      name: `Game ${index}`,
      lastOpenedAt: "2024-09-06T18:30:00.000Z",
    }));
    const state = normalizeLibraryState({
      version: 2,
      libraryRoots: ["D:\\Zizi", "d:/zizi/", "  ", 7, "E:\\Film"],
      collapsedLibraryRoots: ["D:/ZIZI", "F:\\Gone"],
      sidebarCollapsed: "true",
      recentGames: [{ name: "No path" }, { path: "D:\\Zizi\\2024\\Central" }, ...recent],
      lastOpenedGamePath: 5,
    });
    expect(state.version).toBe(4);
    expect(state.libraryRoots).toEqual(["D:\\Zizi", "E:\\Film"]);
    expect(state.collapsedLibraryRoots).toEqual(["D:/ZIZI"]);
    expect(state.sidebarCollapsed).toBe(false);
    expect(state.recentGames).toHaveLength(20);
    expect(state.recentGames[0]).toEqual({
      path: "D:\\Zizi\\2024\\Central",
      name: "Central",
      rootPath: "D:\\Zizi",
      lastOpenedAt: loadTime,
    });
    expect(state.recentGames[19].name).toBe("Game 18");
    expect(state.lastOpenedGamePath).toBe("");
    expect(Object.keys(state)).toEqual([
      "version",
      "libraryRoots",
      "collapsedLibraryRoots",
      "sidebarCollapsed",
      "recentGames",
      "lastOpenedGamePath",
    ]);
    expect(Object.keys(state.recentGames[0])).toEqual(["path", "name", "rootPath", "lastOpenedAt"]);
  });

  it.each([null, "text", [1, 2], 42])("gives the empty state for %j", (value) => {
    expect(normalizeLibraryState(value)).toEqual(emptyLibraryState());
  });
});

describe("state operations", () => {
  const base = (): LibraryState =>
    normalizeLibraryState({
      libraryRoots: ["/z/A", "/z/B"],
      collapsedLibraryRoots: ["/z/A"],
      recentGames: [
        { path: "/z/A/g1", name: "g1", lastOpenedAt: "t1" },
        { path: "/elsewhere/g2", name: "g2", rootPath: "/z/A/", lastOpenedAt: "t2" },
        { path: "/z/B/g3", name: "g3", lastOpenedAt: "t3" },
      ],
      lastOpenedGamePath: "/Z/A/g1",
    });

  it("adds a root once and expands it", () => {
    const state = addLibraryRoot(base(), "/Z/a/");
    expect(state.libraryRoots).toEqual(["/z/A", "/z/B"]);
    expect(state.collapsedLibraryRoots).toEqual([]);
    expect(addLibraryRoot(base(), "   ")).toEqual(base());
    expect(addLibraryRoot(base(), "/z/C").libraryRoots).toEqual(["/z/A", "/z/B", "/z/C"]);
  });

  it("removes a root with its recent games and the last opened game under it", () => {
    const input = base();
    const state = removeLibraryRoot(input, "/z/a");
    expect(state.libraryRoots).toEqual(["/z/B"]);
    expect(state.collapsedLibraryRoots).toEqual([]);
    expect(state.recentGames.map((game) => game.path)).toEqual(["/z/B/g3"]);
    expect(state.lastOpenedGamePath).toBe("");
    expect(input.libraryRoots).toEqual(["/z/A", "/z/B"]);
  });

  it("remembers a game first, expanding its root and dropping the 21st", () => {
    const many = normalizeLibraryState({
      ...base(),
      recentGames: Array.from({ length: 20 }, (_, index) => ({ path: `/z/A/g${index}`, name: "x", lastOpenedAt: "t" })),
    });
    const state = rememberRecentGame(many, { path: "/Z/A/G5/" });
    expect(state.recentGames).toHaveLength(20);
    expect(state.recentGames[0]).toEqual({ path: "/Z/A/G5/", name: "G5", rootPath: "/z/A", lastOpenedAt: loadTime });
    expect(state.recentGames.filter((game) => game.path.toLowerCase().includes("g5"))).toHaveLength(1);
    expect(state.collapsedLibraryRoots).toEqual([]);
    expect(state.lastOpenedGamePath).toBe("/Z/A/G5/");

    const added = rememberRecentGame(many, { path: "/z/A/new" });
    expect(added.recentGames).toHaveLength(20);
    expect(added.recentGames.map((game) => game.path)).not.toContain("/z/A/g19");
    expect(rememberRecentGame(many, { path: "/manual/x" }).recentGames[0]).not.toHaveProperty("rootPath");
  });

  it("leaves the lists it does not change as they are when a game is remembered or the last one cleared", () => {
    const state = normalizeLibraryState({
      ...base(),
      collapsedLibraryRoots: ["/z/A", "/z/B"],
      recentGames: [{ path: "/z/B/g1", name: "g1", lastOpenedAt: "t" }],
    });
    const remembered = rememberRecentGame(state, { path: "/manual/x" });
    expect(remembered.libraryRoots).toBe(state.libraryRoots);
    expect(remembered.collapsedLibraryRoots).toBe(state.collapsedLibraryRoots);
    // A game of a collapsed root opens that root.
    expect(rememberRecentGame(state, { path: "/z/b/g2" }).collapsedLibraryRoots).toEqual(["/z/A"]);

    const cleared = clearLastOpenedGame(remembered);
    expect(cleared.lastOpenedGamePath).toBe("");
    expect(remembered.lastOpenedGamePath).toBe("/manual/x");
    for (const key of ["libraryRoots", "collapsedLibraryRoots", "recentGames"] as const) expect(cleared[key]).toBe(remembered[key]);
    expect(clearLastOpenedGame(cleared)).toBe(cleared);
  });

  it("collapses and expands a root", () => {
    const collapsed = setLibraryRootCollapsed(base(), "/z/B", true);
    expect(collapsed.collapsedLibraryRoots).toEqual(["/z/A", "/z/B"]);
    expect(setLibraryRootCollapsed(collapsed, "/Z/A", false).collapsedLibraryRoots).toEqual(["/z/B"]);
  });
});

describe("loadLibraryState", () => {
  it("gives the default state for text that is not JSON and stores it back", () => {
    localStorage.setItem("morvane.settings", "{not json");
    expect(loadLibraryState()).toEqual(emptyLibraryState());
    expect(stored()).toEqual(emptyLibraryState());
  });

  it("merges the older library folder at every load until a reset", () => {
    localStorage.setItem("morvane.libraryFolder", "D:\\Old Zizi");
    localStorage.setItem(
      "morvane.settings",
      JSON.stringify({ libraryRoots: ["E:\\Film", "d:/old zizi"], collapsedLibraryRoots: ["D:\\Old Zizi"] }),
    );
    const first = loadLibraryState();
    expect(first.libraryRoots).toEqual(["E:\\Film", "d:/old zizi"]);
    expect(first.collapsedLibraryRoots).toEqual([]);

    // The user removes it; the next start lists it again at the end.
    localStorage.setItem("morvane.settings", JSON.stringify(removeLibraryRoot(first, "d:/old zizi")));
    expect(loadLibraryState().libraryRoots).toEqual(["E:\\Film", "D:\\Old Zizi"]);
    expect(localStorage.getItem("morvane.libraryFolder")).toBe("D:\\Old Zizi");

    resetLibraryState();
    expect(loadLibraryState().libraryRoots).toEqual([]);
  });

  it("makes the older last game the first recent game when no game was open", () => {
    localStorage.setItem("morvane.lastGameFolder", "D:\\Zizi\\2024\\Central");
    localStorage.setItem(
      "morvane.settings",
      JSON.stringify({ libraryRoots: ["D:\\Zizi"], recentGames: [{ path: "D:\\Zizi\\North", lastOpenedAt: "t" }] }),
    );
    const state = loadLibraryState();
    expect(state.recentGames[0]).toEqual({
      path: "D:\\Zizi\\2024\\Central",
      name: "Central",
      rootPath: "D:\\Zizi",
      lastOpenedAt: loadTime,
    });
    expect(state.lastOpenedGamePath).toBe("D:\\Zizi\\2024\\Central");

    localStorage.setItem("morvane.settings", JSON.stringify({ ...state, lastOpenedGamePath: "D:\\Zizi\\North" }));
    expect(loadLibraryState().lastOpenedGamePath).toBe("D:\\Zizi\\North");
  });

  it("starts from the default state when storage is unavailable", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    expect(loadLibraryState()).toEqual(emptyLibraryState());
  });

  it("reset removes the three library keys and keeps the sidebar's preferences", () => {
    for (const key of [
      "morvane.settings",
      "morvane.libraryFolder",
      "morvane.lastGameFolder",
      "morvane.collapsedLibraryMetadataGroups",
      "morvane.librarySportFilter",
    ]) {
      localStorage.setItem(key, "x");
    }
    expect(resetLibraryState()).toEqual(emptyLibraryState());
    expect(Object.keys(localStorage).sort()).toEqual([
      "morvane.collapsedLibraryMetadataGroups",
      "morvane.librarySportFilter",
    ]);
  });
});

describe("sidebar preferences", () => {
  it("reads group preferences defensively and toggles them", () => {
    localStorage.setItem(
      "morvane.collapsedLibraryMetadataGroups",
      JSON.stringify({ collapsedGroupKeys: ["a", "a", " ", 3, "b"], expandedGroupKeys: "c" }),
    );
    let prefs = readGroupCollapsePrefs();
    expect(prefs).toEqual({ collapsedGroupKeys: ["a", "b"], expandedGroupKeys: [] });
    prefs = toggleGroupCollapse(prefs, "a", false);
    prefs = toggleGroupCollapse(prefs, "c", true);
    expect(prefs).toEqual({ collapsedGroupKeys: ["b", "c"], expandedGroupKeys: ["a"] });
    writeGroupCollapsePrefs(prefs);
    expect(readGroupCollapsePrefs()).toEqual(prefs);
    expect(isGroupCollapsed("a", true, prefs)).toBe(false);
    expect(isGroupCollapsed("b", false, prefs)).toBe(true);
    expect(isGroupCollapsed("z", true, prefs)).toBe(true);

    localStorage.setItem("morvane.collapsedLibraryMetadataGroups", "[broken");
    expect(readGroupCollapsePrefs()).toEqual({ collapsedGroupKeys: [], expandedGroupKeys: [] });
  });

  it("keeps only known sport filters", () => {
    expect(readSportFilter()).toBe("all");
    localStorage.setItem("morvane.librarySportFilter", "hockey");
    expect(readSportFilter()).toBe("all");
    writeSportFilter("soccer");
    expect(readSportFilter()).toBe("soccer");
    writeSportFilter("curling");
    expect(localStorage.getItem("morvane.librarySportFilter")).toBe("all");
  });
});
