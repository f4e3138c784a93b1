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
import { folderPathJoiner } from "../primitives/paths";

type ReadDir = FileSystemPort["readDir"];
type TreePorts = { readDir: ReadDir } & Partial<Pick<FileSystemPort, "readDirTree" | "readDirTreeCounted">>;

/** An entry of a listing; a subfolder that a tree listed carries what it found below it (see `listingOfEntry`). */
export type ListedEntry = DirectoryEntry | DirectoryTreeEntry | DirectoryCountedEntry;

/**
 * A folder's listing. When a counting tree listed it, the files it counted are left out of
 * `entries` and `fileCounts` holds their numbers, in the order of the rules' suffixes; a folder
 * listed otherwise has all its entries and no counts.
 */
export interface FolderListing {
  entries: ListedEntry[];
  fileCounts?: readonly number[];
}

type Listing = FolderListing | { error: string };

/** What the tree listed below one of its entries: the subfolder's listing, its failure, or undefined when it did not list it. */
export function listingOfEntry(entry: ListedEntry): Listing | undefined {
  if ("entries" in entry && entry.entries) {
    const fileCounts = "fileCounts" in entry ? entry.fileCounts : undefined;
    return fileCounts ? { entries: entry.entries, fileCounts } : { entries: entry.entries };
  }
  if ("error" in entry && typeof entry.error === "string") return { error: entry.error };
  return undefined;
}

function plainEntry(entry: ListedEntry): DirectoryEntry {
  if (listingOfEntry(entry) === undefined) return entry;
  return { name: entry.name, isDirectory: entry.isDirectory, isFile: entry.isFile, isSymlink: entry.isSymlink };
}

/** Every listing in the tree by the path a walk builds for it (`joinFolderPath` from the folder). */
export function listingsOfTree(folder: string, root: FolderListing): Map<string, Listing> {
  const listings = new Map<string, Listing>();
  const add = (path: string, listing: FolderListing) => {
    listings.set(path, listing);
    const childPath = folderPathJoiner(path);
    for (const entry of listing.entries) {
      const below = listingOfEntry(entry);
      if (!below) continue;
      if ("error" in below) listings.set(childPath(entry.name), below);
      else add(childPath(entry.name), below);
    }
  };
  add(folder, root);
  return listings;
}

/** Listings of one folder's tree: `read` and `readDir` answer from it, `start` asks for it ahead of the walk. */
export interface TreeListing {
  /**
   * A folder's listing: as the tree answered it where it reached (its subfolders' entries carry
   * what the tree listed below them, see `listingOfEntry`), else listed alone; fails as the
   * listing did.
   */
  read(path: string): Promise<FolderListing>;
  /** A folder's entries as `read` answers them, each plain (of a counting tree, without the files it counted). */
  readDir: ReadDir;
  start(): void;
}

const isCountRules = (rules: DirectoryTreeRules | DirectoryTreeCountRules): rules is DirectoryTreeCountRules =>
  "countFileSuffixes" in rules;

function isCountedListing(value: unknown): value is DirectoryCountedListing {
  const listing = value as Partial<DirectoryCountedListing> | null;
  return typeof listing === "object" && listing !== null && Array.isArray(listing.entries) && Array.isArray(listing.fileCounts);
}

/** The tree's listing of `folder` as the ports can list it; undefined when they cannot. */
function readTree(fs: TreePorts, folder: string, rules: DirectoryTreeRules | DirectoryTreeCountRules): Promise<FolderListing | undefined> {
  const none = () => undefined;
  if (isCountRules(rules)) {
    const { countFileSuffixes, keepFileNames, ...treeRules } = rules;
    if (fs.readDirTreeCounted) {
      return fs
        .readDirTreeCounted(folder, { ...treeRules, countFileSuffixes, ...(keepFileNames ? { keepFileNames } : {}) })
        .then((listing) => (isCountedListing(listing) ? listing : undefined), none);
    }
    // Without counts, the tree lists every file.
    rules = treeRules;
  }
  if (!fs.readDirTree) return Promise.resolve(undefined);
  return fs.readDirTree(folder, rules).then((entries) => ({ entries }), none);
}

/**
 * Listings that answer from one tree listing of `folder` where they can. The tree is read at the
 * first listing asked for (or at `start`); when the tree listing is missing or fails, every
 * folder is listed on its own (the folder's own failure then comes from its single listing).
 * With counting rules, the shell's counting tree is asked for when it has one, else its plain
 * tree. The answer is kept as it came; the listings of its subfolders are looked up by path only
 * once a subfolder's listing is asked for by path.
 */
export function createTreeListing(fs: TreePorts, folder: string, rules: DirectoryTreeRules | DirectoryTreeCountRules): TreeListing {
  let tree: Promise<FolderListing | undefined> | undefined;
  let byPath: Map<string, Listing> | undefined;
  const loadTree = () => (tree ??= readTree(fs, folder, rules));
  const readListing = async (path: string, options?: Parameters<ReadDir>[1]): Promise<FolderListing> => {
    const root = await loadTree();
    const listing = root && (path === folder ? root : (byPath ??= listingsOfTree(folder, root)).get(path));
    if (!listing) return { entries: await fs.readDir(path, options) };
    if ("error" in listing) throw new Error(listing.error);
    return listing;
  };
  return {
    start: () => void loadTree(),
    read: (path) => readListing(path),
    readDir: async (path, options) => {
      if (options?.baseDir) return fs.readDir(path, options);
      return (await readListing(path, options)).entries.map(plainEntry);
    },
  };
}

/** A `readDir` answered from one tree listing of `folder` where it can (see `createTreeListing`). */
export function treeBackedReadDir(fs: TreePorts, folder: string, rules: DirectoryTreeRules): ReadDir {
  return createTreeListing(fs, folder, rules).readDir;
}
