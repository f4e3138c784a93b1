// Folder listings answered from one tree listing: a walk that would list folder after folder
// over the bridge asks for the whole tree once, then reads each folder's listing from it. A
// folder the tree did not reach (its rules stopped earlier than the walk) is listed on its own,
// so the walk finds exactly what single listings would find.
import type { DirectoryEntry, DirectoryTreeEntry, DirectoryTreeRules, FileSystemPort } from "../primitives/ports";
import { joinFolderPath } from "../primitives/paths";

type ReadDir = FileSystemPort["readDir"];
type Listing = { entries: DirectoryEntry[] } | { error: string };

function plainEntry(entry: DirectoryTreeEntry): DirectoryEntry {
  return { name: entry.name, isDirectory: entry.isDirectory, isFile: entry.isFile, isSymlink: entry.isSymlink };
}

/** Every listing in the tree by the path a walk builds for it (`joinFolderPath` from the folder). */
export function listingsOfTree(folder: string, entries: DirectoryTreeEntry[]): Map<string, Listing> {
  const listings = new Map<string, Listing>();
  const add = (path: string, listed: DirectoryTreeEntry[]) => {
    // A file's entry is plain as listed; only folders carry what the tree listed below them.
    listings.set(path, { entries: listed.map((entry) => (entry.entries === undefined && entry.error === undefined ? entry : plainEntry(entry))) });
    for (const entry of listed) {
      if (entry.entries) add(joinFolderPath(path, entry.name), entry.entries);
      else if (typeof entry.error === "string") listings.set(joinFolderPath(path, entry.name), { error: entry.error });
    }
  };
  add(folder, entries);
  return listings;
}

/** Listings of one folder's tree: `readDir` answers from it, `start` asks for it ahead of the walk. */
export interface TreeListing {
  readDir: ReadDir;
  start(): void;
  /**
   * The folder's entries as the tree listed them, answered at once; undefined until the tree is
   * read, or when the tree did not list the folder or could not (`readDir` then answers).
   */
  listedEntries(path: string): DirectoryEntry[] | undefined;
}

/**
 * Listings that answer from one tree listing of `folder` where they can. The tree is read at the
 * first listing asked for (or at `start`); when the tree listing is missing or fails, every
 * folder is listed on its own (the folder's own failure then comes from its single listing).
 */
export function createTreeListing(
  fs: { readDir: ReadDir; readDirTree?: FileSystemPort["readDirTree"] },
  folder: string,
  rules: DirectoryTreeRules,
): TreeListing {
  let tree: Promise<Map<string, Listing>> | undefined;
  let read: Map<string, Listing> | undefined;
  const loadTree = () =>
    (tree ??= (
      fs.readDirTree
        ? fs.readDirTree(folder, rules).then(
            (entries) => listingsOfTree(folder, entries),
            () => new Map<string, Listing>(),
          )
        : Promise.resolve(new Map<string, Listing>())
    ).then((listings) => (read = listings)));
  return {
    start: () => void loadTree(),
    listedEntries(path) {
      const listing = read?.get(path);
      return listing && "entries" in listing ? listing.entries : undefined;
    },
    readDir: async (path, options) => {
      if (options?.baseDir) return fs.readDir(path, options);
      const listing = (await loadTree()).get(path);
      if (!listing) return fs.readDir(path, options);
      if ("error" in listing) throw new Error(listing.error);
      return listing.entries;
    },
  };
}

/** A `readDir` answered from one tree listing of `folder` where it can (see `createTreeListing`). */
export function treeBackedReadDir(
  fs: { readDir: ReadDir; readDirTree?: FileSystemPort["readDirTree"] },
  folder: string,
  rules: DirectoryTreeRules,
): ReadDir {
  return createTreeListing(fs, folder, rules).readDir;
}
