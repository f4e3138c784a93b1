import { describe, expect, it, vi } from "vitest";
import type { DirectoryEntry, DirectoryTreeEntry } from "../primitives/ports";
import { createTreeListing, treeBackedReadDir } from "./treeListing";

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

  it("answers what the tree listed at once once it is read, and nothing for folders it left out or refused", async () => {
    const listing = createTreeListing({ readDir: async () => [], readDirTree: async () => structuredClone(tree) }, "/Film", {
      depth: 2,
      maxFolders: 300,
    });
    expect(listing.listedEntries("/Film/Season")).toBeUndefined();
    await listing.readDir("/Film");
    expect(listing.listedEntries("/Film/Season")).toEqual([folder("Game 1"), folder("Game 2")]);
    expect(listing.listedEntries("/Film/Season/Game 1")).toEqual([file("Clip 1.mp4")]);
    expect(listing.listedEntries("/Film/Locked")).toBeUndefined();
    expect(listing.listedEntries("/Film/Season/Game 2")).toBeUndefined();
  });
});
