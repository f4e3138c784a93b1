import { describe, expect, it } from "vitest";
import { addPathOnce, formatGameDate, readyCountText, recentAndLibraryGamePaths, recentZiziToShow, rootCountText, textHash, togglePath } from "./sidebarModel";

describe("sidebar helpers", () => {
  it("hashes texts like a 32-bit h * 31 + unit", () => {
    expect(textHash("")).toBe("0");
    expect(textHash("a")).toBe((97).toString(36));
    expect(textHash("ab")).toBe((97 * 31 + 98).toString(36));
    // "hello world" wraps around 32 bits: 1794106052 as a signed 32-bit hash.
    expect(textHash("hello world")).toBe((1794106052).toString(36));
    expect(textHash("polygenelubricants")).toBe((2147483648).toString(36));
  });

  it("counts ready and clips-only folders", () => {
    const items = (ready: number, clips: number) => [
      ...Array(ready).fill({ status: "ready" }),
      ...Array(clips).fill({ status: "clips-only" }),
    ];
    expect(readyCountText(items(2, 1))).toBe("2 ready, 1 clips only");
    expect(readyCountText(items(0, 3))).toBe("3 clips only");
    expect(readyCountText(items(0, 0))).toBe("0 ready");
    const group = (ready: number, clips: number) => ({ rootPath: "/z", rootName: "z", games: items(ready, clips) as never[] });
    expect(rootCountText(group(1, 0))).toBe("1 film folder");
    expect(rootCountText(group(3, 0))).toBe("3 film folders");
    expect(rootCountText(group(0, 2))).toBe("2 clips only");
    expect(rootCountText({ ...group(1, 1), unavailableRoot: { path: "/z", name: "z", message: "", detail: "" } })).toBe("Unavailable");
  });

  it("keeps an invalid date text as it is", () => {
    expect(formatGameDate("next week")).toBe("next week");
    expect(formatGameDate("2024-02-30x")).toBe("2024-02-30x");
  });

  it("shows three recent games, the open one first when it is further down", () => {
    const recent = ["a", "b", "c", "d", "e"].map((name) => ({ path: `/z/${name}`, name, lastOpenedAt: "t" }));
    expect(recentZiziToShow(recent, "/Z/D").map((game) => game.name)).toEqual(["d", "a", "b"]);
    expect(recentZiziToShow(recent, "/z/b").map((game) => game.name)).toEqual(["a", "b", "c"]);
    expect(recentZiziToShow(recent, "").map((game) => game.name)).toEqual(["a", "b", "c"]);
  });

  it("manages path lists by path key", () => {
    expect(recentAndLibraryGamePaths([{ path: "/z/a" }], [{ path: "/Z/A/" }, { path: "/z/b" }])).toEqual(["/z/a", "/z/b"]);
    expect(addPathOnce(["/z/a"], "/Z/a")).toEqual(["/z/a"]);
    expect(togglePath(["/z/a", "/z/b"], "/Z/A")).toEqual(["/z/b"]);
    expect(togglePath(["/z/b"], "/z/a")).toEqual(["/z/b", "/z/a"]);
  });
});
