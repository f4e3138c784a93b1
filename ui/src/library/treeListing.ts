// Folder listings answered from one tree listing: a walk that would list folder after folder
// over the bridge asks for the whole tree once, then reads each folder's listing from it. A
// folder the tree did not reach (its rules stopped earlier than the walk) is listed on its own,
// so the walk finds exactly what single listings would find.
import type {
  DirectoryCountedEntry,
  DirectoryCountedListing,
  DirectoryEntry,
  DirectoryTreeCountRules,
  DirectoryTreeEntry,
  DirectoryTreeRules,
  FileSystemPort,
} from "../primitives/ports";
import { joinFolderPath } from "../primitives/paths";

type ReadDir = FileSystemPort["readDir"];
type TreePorts = { readDir: ReadDir } & Partial<Pick<FileSystemPort, "readDirTree" | "readDirTreeCounted">>;

/**
 * A folder's listing. When a counting tree listed it, the files it counted are left out of
 * `entries` and `fileCounts` holds their numbers, in the order of the rules' suffixes; a folder
 * listed otherwise has all its entries and no counts.
 */
export interface FolderListing {
  entries: DirectoryEntry[];
  fileCounts?: readonly number[];
}

type Listing = FolderListing | { error: string };
type ListedEntry = DirectoryTreeEntry | DirectoryCountedEntry;

function plainEntry(entry: DirectoryEntry): DirectoryEntry {
  return { name: entry.name, isDirectory: entry.isDirectory, isFile: entry.isFile, isSymlink: entry.isSymlink };
}

/** Every listing in the tree by the path a walk builds for it (`joinFolderPath` from the folder). */
export function listingsOfTree(folder: string, entries: ListedEntry[], fileCounts?: readonly number[]): Map<string, Listing> {
  const listings = new Map<string, Listing>();
  const add = (path: string, listed: ListedEntry[], counts: readonly number[] | undefined) => {
    // A file's entry is plain as listed; only folders carry what the tree listed below them.
    const plain = listed.map((entry) => (entry.entries === undefined && entry.error === undefined ? entry : plainEntry(entry)));
    listings.set(path, counts ? { entries: plain, fileCounts: counts } : { entries: plain });
    for (const entry of listed) {
      if (entry.entries) add(joinFolderPath(path, entry.name), entry.entries, "fileCounts" in entry ? entry.fileCounts : undefined);
      else if (typeof entry.error === "string") listings.set(joinFolderPath(path, entry.name), { error: entry.error });
    }
  };
  add(folder, entries, fileCounts);
  return listings;
}

/** Listings of one folder's tree: `read` answers from it, `start` asks for it ahead of the walk. */
export interface TreeListing {
  /** A folder's listing: from the tree where it reached, else listed alone; fails as the listing did. */
  read(path: string): Promise<FolderListing>;
  /** A folder's entries as `read` answers them (of a counting tree, without the files it counted). */
  readDir: ReadDir;
  start(): void;
  /**
   * The folder's listing as the tree listed it, answered at once; undefined until the tree is
   * read, or when the tree did not list the folder or could not (`read` then answers).
   */
  listed(path: string): FolderListing | undefined;
}

const isCountRules = (rules: DirectoryTreeRules | DirectoryTreeCountRules): rules is DirectoryTreeCountRules =>
  "countFileSuffixes" in rules;

function isCountedListing(value: unknown): value is DirectoryCountedListing {
  const listing = value as Partial<DirectoryCountedListing> | null;
  return typeof listing === "object" && listing !== null && Array.isArray(listing.entries) && Array.isArray(listing.fileCounts);
}

/** The listings of `folder`'s tree as the ports can list it; empty when they cannot. */
function readTree(fs: TreePorts, folder: string, rules: DirectoryTreeRules | DirectoryTreeCountRules): Promise<Map<string, Listing>> {
  const none = () => new Map<string, Listing>();
  if (isCountRules(rules)) {
    const { countFileSuffixes, keepFileNames, ...treeRules } = rules;
    if (fs.readDirTreeCounted) {
      return fs.readDirTreeCounted(folder, { ...treeRules, countFileSuffixes, ...(keepFileNames ? { keepFileNames } : {}) }).then(
        (listing) => (isCountedListing(listing) ? listingsOfTree(folder, listing.entries, listing.fileCounts) : none()),
        none,
      );
    }
    // Without counts, the tree lists every file.
    rules = treeRules;
  }
  if (!fs.readDirTree) return Promise.resolve(none());
  return fs.readDirTree(folder, rules).then((entries) => listingsOfTree(folder, entries), none);
}

/**
 * Listings that answer from one tree listing of `folder` where they can. The tree is read at the
 * first listing asked for (or at `start`); when the tree listing is missing or fails, every
 * folder is listed on its own (the folder's own failure then comes from its single listing).
 * With counting rules, the shell's counting tree is asked for when it has one, else its plain
 * tree.
 */
export function createTreeListing(fs: TreePorts, folder: string, rules: DirectoryTreeRules | DirectoryTreeCountRules): TreeListing {
  let tree: Promise<Map<string, Listing>> | undefined;
  let read: Map<string, Listing> | undefined;
  const loadTree = () => (tree ??= readTree(fs, folder, rules).then((listings) => (read = listings)));
  const readListing = async (path: string, options?: Parameters<ReadDir>[1]): Promise<FolderListing> => {
    const listing = (await loadTree()).get(path);
    if (!listing) return { entries: await fs.readDir(path, options) };
    if ("error" in listing) throw new Error(listing.error);
    return listing;
  };
  return {
    start: () => void loadTree(),
    listed(path) {
      const listing = read?.get(path);
      return listing && "entries" in listing ? listing : undefined;
    },
    read: (path) => readListing(path),
    readDir: async (path, options) => {
      if (options?.baseDir) return fs.readDir(path, options);
      return (await readListing(path, options)).entries;
    },
  };
}

/** A `readDir` answered from one tree listing of `folder` where it can (see `createTreeListing`). */
export function treeBackedReadDir(fs: TreePorts, folder: string, rules: DirectoryTreeRules): ReadDir {
  return createTreeListing(fs, folder, rules).readDir;
}
