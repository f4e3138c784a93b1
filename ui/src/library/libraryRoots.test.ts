import { describe, expect, it } from "vitest";
import { libraryRootGroups, seasonFolderNames, sortLibraryRoots } from "./libraryRoots";
import { listedGame as game } from "./testGames";

describe("library roots", () => {
  it("hides a nested root whose games the outer scan reached", () => {
    const games = [game("D:/Zizi", "2024/1 A")];
    expect(libraryRootGroups(["D:/Zizi", "D:/Zizi/2024"], games, []).map((group) => group.rootPath)).toEqual(["D:/Zizi"]);
    const beyondReach = [game("D:/Zizi/2024", "1 A")];
    expect(libraryRootGroups(["D:/Zizi", "D:/Zizi/2024"], beyondReach, []).map((group) => group.rootPath)).toEqual([
      "D:/Zizi",
      "D:/Zizi/2024",
    ]);
  });

  it("gives each root its games and its unavailable record", () => {
    const unavailable = { path: "E:\\Film", name: "Film", message: "This library folder is unavailable.", detail: "" };
    const groups = libraryRootGroups(["D:/Zizi", "e:/film/"], [game("D:/zizi", "1 A")], [unavailable]);
    expect(groups).toEqual([
      { rootPath: "D:/Zizi", rootName: "Zizi", games: [expect.objectContaining({ name: "1 A" })] },
      { rootPath: "e:/film/", rootName: "film", games: [], unavailableRoot: unavailable },
    ]);
  });

  it("sorts roots and season folder names newest first", () => {
    expect(sortLibraryRoots(["/b/Zizi 2", "/a/Zizi 10", "/c/Archive"])).toEqual(["/c/Archive", "/a/Zizi 10", "/b/Zizi 2"]);
    const games = [game("/Z", "2023/1 A"), game("/Z", "2024/1 B"), game("/Z", "2024/2 C"), game("/Y", "2025/1 D"), game("/Z", "1 E")];
    expect(seasonFolderNames(games, "/z")).toEqual(["2024", "2023"]);
  });
});
