import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost } from "../shell/fakeHost";
import { createGameFolder, createGameFolderErrorText, defaultNewFolderRoot, folderNameError, folderOpenErrorText, gameFolderFormError, invalidFolderNameText, libraryScanStatusText, newGameFolderPath, unavailableLibraryFoldersText } from "./libraryOperations";
import type { LibraryGame } from "./scan";

const games = (ready: number, clipsOnly: number): LibraryGame[] =>
  [...Array(ready).fill("ready"), ...Array(clipsOnly).fill("clips-only")].map((status, index) => ({
    name: `g${index}`,
    path: `/z/g${index}`,
    rootPath: "/z",
    relativePath: `g${index}`,
    parentSegments: [],
    clipCount: 1,
    breakdownCount: status === "ready" ? 1 : 0,
    status,
  }));

describe("status texts", () => {
  it.each<[LibraryGame[], number, number, string]>([
    [[], 2, 1, "2 library folders - no film folders found - 1 unavailable."],
    [[], 2, 2, "2 library folders are unavailable."],
    [[], 1, 1, "1 library folder is unavailable."],
    [[], 1, 0, "1 library folder - no film folders found."],
    [games(3, 1), 1, 0, "1 library folder - 3 ready film folders - 1 clips-only"],
    [games(1, 0), 2, 1, "2 library folders - 1 ready film folder - 1 unavailable"],
    [games(0, 2), 1, 0, "1 library folder - 0 ready film folders - 2 clips-only"],
  ])("%#: %s", (list, roots, unavailable, text) => {
    expect(libraryScanStatusText(list, roots, unavailable)).toBe(text);
  });

  it("counts unavailable saved folders", () => {
    expect(unavailableLibraryFoldersText(1, 1)).toBe("All 1 saved library folder is unavailable.");
    expect(unavailableLibraryFoldersText(3, 3)).toBe("All 3 saved library folders are unavailable.");
    expect(unavailableLibraryFoldersText(1, 3)).toBe("1 saved library folder is unavailable.");
    expect(unavailableLibraryFoldersText(2, 3)).toBe("2 saved library folders are unavailable.");
  });

  it("passes known folder errors through", () => {
    expect(folderOpenErrorText(new Error("Velic Zizi could not read this package. x"), "library")).toBe(
      "Velic Zizi could not read this package. x",
    );
    expect(folderOpenErrorText("boom", "library")).toBe(
      "Velic Zizi could not open that Zizi Library folder. Check that the drive is connected, cloud files are available offline, and try again.",
    );
  });
});

describe("game folder form", () => {
  it.each([
    ["", "Enter a season and game name."],
    ["   ", "Enter a season and game name."],
    [" 2024", invalidFolderNameText],
    ["Week 1.", invalidFolderNameText],
    ["..", invalidFolderNameText],
    ["a:b", invalidFolderNameText],
    ["CON", invalidFolderNameText],
    ["con.txt", invalidFolderNameText],
    ["Lpt9", invalidFolderNameText],
    ["COM0", ""],
    ["CONSOLE", ""],
    ["Con Game", ""],
    ["2024 Game Zizi", ""],
  ])("%j → %j", (name, text) => {
    expect(folderNameError(name)).toBe(text);
  });

  it("checks the root, then the season, then the game", () => {
    expect(gameFolderFormError({ libraryRoot: " ", seasonName: "x", gameName: "y" })).toBe(
      "Choose a saved library folder first.",
    );
    expect(gameFolderFormError({ libraryRoot: "/z", seasonName: "2024", gameName: "" })).toBe(
      "Enter a season and game name.",
    );
    expect(gameFolderFormError({ libraryRoot: "/z", seasonName: "2024", gameName: "1 North" })).toBe("");
  });

  it("previews the folder with the root's separator", () => {
    expect(newGameFolderPath({ libraryRoot: " D:\\Zizi\\ ", seasonName: " 2024 ", gameName: "" })).toBe(
      "D:\\Zizi\\2024\\Game",
    );
    expect(newGameFolderPath({ libraryRoot: "/z", seasonName: "", gameName: "1 A" })).toBe("/z/Season/1 A");
    expect(newGameFolderPath({ libraryRoot: "", seasonName: "a", gameName: "b" })).toBe("");
  });

  it("reads command errors", () => {
    expect(createGameFolderErrorText("That game folder already exists. x ")).toBe("That game folder already exists. x");
    expect(createGameFolderErrorText({ message: " " })).toBe(
      "Velic Zizi could not create that folder. Check permissions or choose another library.",
    );
    expect(createGameFolderErrorText(42)).toBe(
      "Velic Zizi could not create that folder. Check permissions or choose another library.",
    );
  });

  it("picks the innermost saved root holding the default new-folder path", () => {
    const roots = ["/a", "/a/b", "/c"];
    expect(defaultNewFolderRoot(roots, { library: { defaultNewFolderRootPath: " /A/B/season " } })).toBe("/a/b");
    expect(defaultNewFolderRoot(roots, { library: { defaultNewFolderRootPath: "/elsewhere" } })).toBeUndefined();
    expect(defaultNewFolderRoot(roots, null)).toBeUndefined();
  });
});

describe("createGameFolder", () => {
  let uninstall = () => {};
  afterEach(() => uninstall());

  it("sends trimmed names and the root as chosen", async () => {
    const host = installFakeHost(() => ({ path: "/z/2024/1 North" }));
    uninstall = host.uninstall;
    await expect(createGameFolder({ libraryRoot: " /z ", seasonName: "2024", gameName: "1 North" })).resolves.toEqual({
      path: "/z/2024/1 North",
    });
    expect(host.calls).toEqual([
      { cmd: "create_game_folder", args: { args: { libraryRoot: " /z ", seasonName: "2024", gameName: "1 North" } } },
    ]);
  });

  it("refuses an invalid form before any call", async () => {
    const host = installFakeHost(() => null);
    uninstall = host.uninstall;
    await expect(createGameFolder({ libraryRoot: "/z", seasonName: "a|b", gameName: "g" })).rejects.toThrow(
      invalidFolderNameText,
    );
    expect(host.calls).toEqual([]);
  });
});
