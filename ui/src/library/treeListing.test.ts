import { describe, expect, it, vi } from "vitest";
import type { DirectoryCountedEntry, DirectoryCountedListing, DirectoryEntry, DirectoryTreeCountRules, DirectoryTreeEntry } from "../primitives/ports";
import { createTreeListing, listingOfEntry, treeBackedReadDir, type FolderListing, type ListedEntry } from "./treeListing";

const folder = (name: string, extra: Partial<DirectoryTreeEntry> = {}): DirectoryTreeEntry => ({
  name,
  isDirectory: true,
  isFile: false,
  isSymlink: false,
  ...extra,
});
const file = (name: string): DirectoryEntry => ({ name, isDirectory: false, isFile: true, isSymlink: false });

describe("listings answered from one tree listing", () => {
  const tree: DirectoryTreeEntry[] = [
    folder("Season", { entries: [folder("Game 1", { entries: [file("Clip 1.mp4")] }), folder("Game 2")] }),
    folder("Locked", { error: "failed to read directory at path: /Film/Locked: Permission denied (os error 13)" }),
    file("notes.txt"),
  ];

  it("answers listed folders from the tree, fails for refused ones and lists the rest alone", async () => {
    const readDir = vi.fn(async (path: string) => [file(`${path.split("/").pop()}.mp4`)]);
    const readDirTree = vi.fn(async () => structuredClone(tree));
    const list = treeBackedReadDir({ readDir, readDirTree }, "/Film", { depth: 2, maxFolders: 300 });

    expect((await list("/Film")).map((entry) => entry.name)).toEqual(["Season", "Locked", "notes.txt"]);
    // The tree's own members stay out of the listing.
    expect(await list("/Film/Season")).toEqual([folder("Game 1"), folder("Game 2")]);
    expect(await list("/Film/Season/Game 1")).toEqual([file("Clip 1.mp4")]);
    await expect(list("/Film/Locked")).rejects.toThrow("Permission denied (os error 13)");
    expect(readDir).not.toHaveBeenCalled();
    expect(await list("/Film/Season/Game 2")).toEqual([file("Game 2.mp4")]);
    expect(readDir).toHaveBeenCalledWith("/Film/Season/Game 2", undefined);
    expect(readDirTree).toHaveBeenCalledTimes(1);
  });

  it("lists every folder alone when the tree listing fails or is missing", async () => {
    const readDir = vi.fn(async () => [file("a.mp4")]);
    const failing = treeBackedReadDir({ readDir, readDirTree: async () => Promise.reject("Command not found") }, "/Film", {
      depth: 2,
      maxFolders: 300,
    });
    expect(await failing("/Film")).toEqual([file("a.mp4")]);
    const missing = treeBackedReadDir({ readDir }, "/Film", { depth: 2, maxFolders: 300 });
    expect(await missing("/Film/Season")).toEqual([file("a.mp4")]);
    expect(readDir).toHaveBeenCalledTimes(2);
  });

  it("answers the tree's folder as listed, its subfolders' entries carrying what the tree listed below them or its refusal", async () => {
    const listing = createTreeListing({ readDir: async () => [], readDirTree: async () => structuredClone(tree) }, "/Film", {
      depth: 2,
      maxFolders: 300,
    });
    const [season, locked, notes] = (await listing.read("/Film")).entries as [ListedEntry, ListedEntry, ListedEntry];
    const listed = listingOfEntry(season);
    expect(listed).toEqual({ entries: tree[0]?.entries });
    const [game1, game2] = (listed as FolderListing).entries as [ListedEntry, ListedEntry];
    expect(listingOfEntry(game1)).toEqual({ entries: [file("Clip 1.mp4")] });
    expect(listingOfEntry(game2)).toBeUndefined();
    expect(listingOfEntry(locked)).toEqual({ error: "failed to read directory at path: /Film/Locked: Permission denied (os error 13)" });
    expect(listingOfEntry(notes)).toBeUndefined();
  });
});

describe("listings answered from a tree that counts files", () => {
  const rules: DirectoryTreeCountRules = { depth: 2, maxFolders: 300, countFileSuffixes: [".mp4", ".csv"], keepFileNames: ["package.json"] };
  const countedFolder = (name: string, entries: DirectoryCountedEntry[], fileCounts: number[]): DirectoryCountedEntry => ({
    ...folder(name),
    entries,
    fileCounts,
  });
  const counted: DirectoryCountedListing = {
    entries: [
      countedFolder(
        "Season",
        [
          countedFolder("Game 1", [file("package.json")], [12, 1]),
          folder("Locked", { error: "failed to read directory at path: /Film/Season/Locked: Permission denied (os error 13)" }),
        ],
        [0, 0],
      ),
    ],
    fileCounts: [1, 0],
  };

  it("answers each folder's remaining entries with its counts, and lists the folders it left out alone", async () => {
    const readDir = vi.fn(async () => [file("Clip 1.mp4")]);
    const readDirTreeCounted = vi.fn(async () => structuredClone(counted));
    const readDirTree = vi.fn(async () => []);
    const listing = createTreeListing({ readDir, readDirTree, readDirTreeCounted }, "/Film", rules);

    expect(await listing.readDir("/Film")).toEqual([folder("Season")]);
    expect((await listing.read("/Film")).fileCounts).toEqual([1, 0]);
    expect(await listing.read("/Film/Season/Game 1")).toEqual({ entries: [file("package.json")], fileCounts: [12, 1] });
    await expect(listing.read("/Film/Season/Locked")).rejects.toThrow("Permission denied (os error 13)");
    expect(await listing.read("/Film/Other")).toEqual({ entries: [file("Clip 1.mp4")] });
    expect(readDirTreeCounted).toHaveBeenCalledExactlyOnceWith("/Film", rules);
    expect(readDirTree).not.toHaveBeenCalled();
  });

  it("asks a shell without the counting tree for its plain tree, and lists alone when the answer is not a counted tree", async () => {
    const readDirTree = vi.fn(async () => [folder("Season", { entries: [file("Clip 1.mp4")] })]);
    const plain = createTreeListing({ readDir: async () => [], readDirTree }, "/Film", rules);
    expect(await plain.read("/Film/Season")).toEqual({ entries: [file("Clip 1.mp4")] });
    expect(readDirTree).toHaveBeenCalledExactlyOnceWith("/Film", { depth: 2, maxFolders: 300 });

    const readDir = vi.fn(async () => [file("a.mp4")]);
    const olderShell = async () => [folder("Season")] as unknown as DirectoryCountedListing;
    const unread = createTreeListing({ readDir, readDirTreeCounted: olderShell }, "/Film", rules);
    expect(await unread.read("/Film")).toEqual({ entries: [file("a.mp4")] });
    expect(readDir).toHaveBeenCalledWith("/Film", undefined);
  });
});
