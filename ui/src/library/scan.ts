// Finding games in library folders by folder and file names only; no video or spreadsheet
// is ever opened. All file access is a folder listing through the file-system port (and the
// package reader for film packages), both given when the scan is created.
import type { DirectoryEntry, DirectoryTreeCountRules, FileSystemPort } from "../primitives/ports";
import {
  angleFromClipFileName,
  clipNumberFromFileName,
  isMp4FileName,
  type BreakdownFile,
  type ClipFile,
  type SourceVideo,
} from "../records/clipFile";
import { compareNatural } from "../primitives/naturalOrder";
import { folderPathJoiner, joinFolderPath, normalizePath, pathBaseName, samePath } from "../primitives/paths";
import { errorMessageText } from "../primitives/errors";
import { createTreeListing, listingOfEntry, type FolderListing, type ListedEntry, type TreeListing } from "./treeListing";

/** A film package's one film, as far as the library reads it. */
export interface PackageZizi {
  metadata?: { displayName?: string } & Record<string, unknown>;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  [member: string]: unknown;
}

export interface ZiziScan {
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  breakdownFiles: BreakdownFile[];
  ziziPackage?: PackageZizi;
}

export type LibraryGameStatus = "ready" | "clips-only";

export interface LibraryGame {
  name: string;
  path: string;
  rootPath: string;
  relativePath: string;
  parentSegments: string[];
  clipCount: number;
  breakdownCount: number;
  status: LibraryGameStatus;
}

export interface UnavailableRoot {
  path: string;
  name: string;
  message: string;
  detail: string;
}

export interface LibraryScanResult {
  games: LibraryGame[];
  unavailableRoots: UnavailableRoot[];
}

export const libraryScanMaxDepth = 2;
export const libraryScanMaxFolders = 300;
export const packageExportWorkingPrefix = ".velic-export-";
export const packageManifestFileName = "velic-film-package.json";
export const unavailableRootMessage = "This library folder is unavailable.";
export const libraryScanSkipNames: readonly string[] = [
  "$recycle.bin",
  ".git",
  ".idea",
  ".vscode",
  "appdata",
  "dist",
  "node_modules",
  "program files",
  "program files (x86)",
  "system volume information",
  "target",
  "temp",
  "tmp",
  "windows",
];
const skipNames = new Set(libraryScanSkipNames);

export type ZiziPackageReader = (folder: string) => Promise<PackageZizi>;

/** What the scan reads through: folder listings, and film packages (read and validated by the package subsystem). */
export interface LibraryScanPorts {
  fs: Pick<FileSystemPort, "readDir" | "readDirTree" | "readDirTreeCounted">;
  readPackage: ZiziPackageReader;
}

/** The scan of one game folder and of library folders, over the ports it was created with. */
export interface LibraryScan {
  scanZiziFolder(folder: string): Promise<ZiziScan>;
  scanLibraryRoots(roots: string[]): Promise<LibraryScanResult>;
  /**
   * Asks the shell for the roots' trees now and answers their scan, to be run once soon after
   * (the start-up scan waits for the page's first frame; the shell lists the folders meanwhile).
   * With `walkAfter`, the scan goes through the listings once it settles, whether or not the
   * answer was asked for by then.
   */
  prepareLibraryRoots?(roots: string[], walkAfter?: Promise<unknown>): () => Promise<LibraryScanResult>;
}

export function createLibraryScan(ports: LibraryScanPorts): LibraryScan {
  return {
    scanZiziFolder: (folder) => scanZiziFolder(folder, ports),
    scanLibraryRoots: (roots) => scanLibraryRoots(roots, ports),
    prepareLibraryRoots: (roots, walkAfter) => {
      const listings = new Map(roots.map((root) => [root, createTreeListing(ports.fs, root, libraryTreeRules)]));
      for (const listing of listings.values()) listing.start();
      if (!walkAfter) return () => scanLibraryRoots(roots, ports, listings);
      // A failed wait still walks: the scan then only starts sooner than asked.
      const walked = walkAfter.then(
        () => scanLibraryRoots(roots, ports, listings),
        () => scanLibraryRoots(roots, ports, listings),
      );
      // Marked as handled here: the start-up scan awaits it, and reports its failure itself.
      walked.catch(() => undefined);
      return () => walked;
    },
  };
}

/** A breakdown spreadsheet or CSV file, by its extension. */
export function isBreakdownFileName(fileName: string): boolean {
  const lower = fileName.toLowerCase();
  return lower.endsWith(".xlsx") || lower.endsWith(".xls") || lower.endsWith(".csv");
}

export function isSkippedLibraryFolder(name: string): boolean {
  return isSkippedLowerName(name.toLowerCase());
}

/** `isSkippedLibraryFolder` of a name given in lower case. */
function isSkippedLowerName(lower: string): boolean {
  return lower.startsWith(packageExportWorkingPrefix) || skipNames.has(lower.trim());
}

function holdsPackageManifest(entries: DirectoryEntry[]): boolean {
  return entries.some((entry) => entry.isFile && entry.name.toLowerCase() === packageManifestFileName);
}

function compareClips(a: ClipFile, b: ClipFile): number {
  return a.clipNumber - b.clipNumber || compareNatural(a.angle, b.angle) || compareNatural(a.name, b.name);
}

async function scanListing(folder: string, entries: DirectoryEntry[], ports: LibraryScanPorts): Promise<ZiziScan> {
  if (holdsPackageManifest(entries)) {
    const film = await ports.readPackage(folder);
    return { clips: film.clips, sourceVideos: film.sourceVideos, breakdownFiles: [], ziziPackage: film };
  }
  const clips: ClipFile[] = [];
  const sourceVideos: SourceVideo[] = [];
  const breakdownFiles: BreakdownFile[] = [];
  for (const entry of entries) {
    if (!entry.isFile) continue;
    const path = joinFolderPath(folder, entry.name);
    if (isMp4FileName(entry.name)) {
      const clipNumber = clipNumberFromFileName(entry.name);
      if (clipNumber === null) sourceVideos.push({ name: entry.name, path });
      else clips.push({ name: entry.name, path, clipNumber, angle: angleFromClipFileName(entry.name) });
    } else if (isBreakdownFileName(entry.name)) {
      breakdownFiles.push({ name: entry.name, path });
    }
  }
  clips.sort(compareClips);
  sourceVideos.sort((a, b) => compareNatural(a.name, b.name));
  breakdownFiles.sort((a, b) => compareNatural(a.name, b.name));
  return { clips, sourceVideos, breakdownFiles };
}

/** What one folder holds; fails when it cannot be listed or its package cannot be read. */
async function scanZiziFolder(folder: string, ports: LibraryScanPorts): Promise<ZiziScan> {
  return scanListing(folder, await ports.fs.readDir(folder), ports);
}

export function hasPlayableMedia(scan: ZiziScan): boolean {
  return scan.clips.length + scan.sourceVideos.length > 0;
}

export function relativeGamePath(folder: string, root: string): string {
  const rootText = root.replace(/[\\/]+$/, "");
  const folderKey = normalizePath(folder);
  const rootKey = normalizePath(rootText);
  if (folderKey === rootKey) return pathBaseName(folder);
  if (rootKey && folderKey.startsWith(`${rootKey}/`)) return folder.slice(rootText.length).replace(/^[\\/]+/, "");
  return pathBaseName(folder);
}

export function parentSegmentsOf(relativePath: string): string[] {
  return relativePath.split(/[\\/]+/).filter((segment) => segment.length > 0).slice(0, -1);
}

export function libraryGameFromScan(folder: string, root: string, scan: ZiziScan): LibraryGame {
  const packageName = scan.ziziPackage?.metadata?.displayName;
  const isPackage = scan.ziziPackage !== undefined;
  return libraryGameRecord(folder, root, {
    name: typeof packageName === "string" && packageName ? packageName : undefined,
    clipCount: scan.clips.length + scan.sourceVideos.length,
    breakdownCount: isPackage ? 1 : scan.breakdownFiles.length,
    isPackage,
  });
}

/** Where a folder lies under its root, as the walk that reached it knows it. */
interface WalkPlace {
  /** The folder's own name (its base name). */
  name: string;
  relativePath: string;
  parentSegments: string[];
}

function libraryGameRecord(
  folder: string,
  root: string,
  counts: { name?: string; clipCount: number; breakdownCount: number; isPackage: boolean },
  place?: WalkPlace,
): LibraryGame {
  const relativePath = place?.relativePath ?? relativeGamePath(folder, root);
  return {
    name: counts.name ?? place?.name ?? pathBaseName(folder),
    path: folder,
    rootPath: root,
    relativePath,
    parentSegments: place ? place.parentSegments : parentSegmentsOf(relativePath),
    clipCount: counts.clipCount,
    breakdownCount: counts.breakdownCount,
    status: counts.isPackage || counts.breakdownCount > 0 ? "ready" : "clips-only",
  };
}

/** What a folder's listing holds, from one look at each file name. */
interface ListingCounts {
  clipCount: number;
  breakdownCount: number;
  hasPackageManifest: boolean;
}

/**
 * True when the name's lower-case form ends with `suffix` (lower-case ASCII), as
 * `name.toLowerCase().endsWith(suffix)` answers: ASCII letters at the end are compared folded,
 * and a name with another character there is lower-cased whole. A library's thousands of clip
 * names so make no lower-case copies.
 */
function endsWithFolded(name: string, suffix: string): boolean {
  const start = name.length - suffix.length;
  if (start < 0) return name.toLowerCase().endsWith(suffix);
  for (let index = 0; index < suffix.length; index += 1) {
    let code = name.charCodeAt(start + index);
    if (code >= 128) return name.toLowerCase().endsWith(suffix);
    if (code >= 65 && code <= 90) code += 32;
    if (code !== suffix.charCodeAt(index)) return false;
  }
  return true;
}

/** The file name suffixes the shell's tree counts for the walk: clips first, then breakdowns. */
const countedClipSuffixes = [".mp4"];
const countedBreakdownSuffixes = [".xlsx", ".xls", ".csv"];

/** What a folder's listing holds: its entries' files, and the files a counting tree counted. */
function countListing({ entries, fileCounts }: FolderListing): ListingCounts {
  let clipCount = 0;
  let breakdownCount = 0;
  let hasPackageManifest = false;
  if (fileCounts) {
    for (let index = 0; index < fileCounts.length; index += 1) {
      const count = fileCounts[index] ?? 0;
      if (index < countedClipSuffixes.length) clipCount += count;
      else breakdownCount += count;
    }
  }
  for (const entry of entries) {
    if (!entry.isFile) continue;
    const { name } = entry;
    if (endsWithFolded(name, ".mp4")) clipCount += 1;
    else if (endsWithFolded(name, ".xlsx") || endsWithFolded(name, ".xls") || endsWithFolded(name, ".csv")) breakdownCount += 1;
    else if (name.toLowerCase() === packageManifestFileName) hasPackageManifest = true;
  }
  return { clipCount, breakdownCount, hasPackageManifest };
}

/**
 * The library's record of a listed folder that is not a film package, or null when it holds no
 * video. It is counted from its names alone, as its clips are not needed until the game opens: a
 * video is a clip or a source video, so all of them count.
 */
function countedLibraryGame(folder: string, root: string, counts: ListingCounts, place?: WalkPlace): LibraryGame | null {
  const { clipCount, breakdownCount } = counts;
  return clipCount > 0 ? libraryGameRecord(folder, root, { clipCount, breakdownCount, isPackage: false }, place) : null;
}

/** The library's record of a listed folder, or null when it holds no video; only a package is read (`scanListing`). */
async function libraryGameOfListing(
  folder: string,
  root: string,
  listing: FolderListing,
  ports: LibraryScanPorts,
): Promise<LibraryGame | null> {
  const counts = countListing(listing);
  if (counts.hasPackageManifest) {
    const scan = await scanListing(folder, listing.entries, ports);
    return hasPlayableMedia(scan) ? libraryGameFromScan(folder, root, scan) : null;
  }
  return countedLibraryGame(folder, root, counts);
}

export function unavailableRootRecord(root: string, error: unknown): UnavailableRoot {
  return { path: root, name: pathBaseName(root), message: unavailableRootMessage, detail: errorMessageText(error) };
}

interface WalkState {
  visited: Set<string>;
  counter: number;
  /**
   * The separator the walk joins names with, when the folders' places can be told from the names
   * walked through (the root's path is kept as it is by the comparison keys); else undefined, and
   * each game's place is worked out from its path.
   */
  placeSeparator: string | undefined;
  /** The root's listings, for the folders its tree did not list. */
  listing: TreeListing;
}

/**
 * The separator of a walk from `root` whose places follow from the names walked through: the
 * root's comparison key is its path with "/" for "\\" and lower case, and nothing more (no
 * whitespace or trailing separator trimmed), so every folder under it has the relative path of
 * its names joined. Undefined otherwise (such as for a root of only separators).
 */
function placeSeparatorOf(root: string): string | undefined {
  const rootText = root.replace(/[\\/]+$/, "");
  if (rootText === "" || rootText !== root || normalizePath(rootText) !== rootText.replace(/\\/g, "/").toLowerCase()) return undefined;
  return root.includes("\\") ? "\\" : "/";
}

/**
 * A walked folder's place below the root, known when its games' places can be told from the
 * names walked through.
 */
interface FolderPlace {
  /** The folder's names below the root; its games' records share them as their parent segments. */
  segments: string[];
  /** The folder's relative path and a separator ("" for the root): a child's relative path is this and its name. */
  prefix: string;
  /**
   * The folder path's comparison key, when it is the path with "/" for "\\" in lower case and
   * nothing trimmed (a child's key is then this, "/" and its name in lower case); else undefined.
   */
  key: string | undefined;
}

/** Walks the listed folder's subfolders; game folders are leaves. `at`: the folder's place, when known. */
async function walkLibraryFolders(
  ports: LibraryScanPorts,
  folder: string,
  root: string,
  depth: number,
  games: LibraryGame[],
  walk: WalkState,
  entries: ListedEntry[],
  at?: FolderPlace,
): Promise<void> {
  if (depth >= libraryScanMaxDepth || walk.counter >= libraryScanMaxFolders) return;
  const childPath = folderPathJoiner(folder);
  for (const entry of entries) {
    if (walk.counter >= libraryScanMaxFolders) return;
    if (!entry.isDirectory) continue;
    const { name } = entry;
    const lower = name.toLowerCase();
    if (isSkippedLowerName(lower)) continue;
    const child = childPath(name);
    // A name holding a separator reads as more than one segment: its place comes from its path.
    const placed = at !== undefined && name !== "" && !name.includes("\\") && !name.includes("/");
    // A name ending in white space is trimmed from the end of the path's key.
    const keyOfNames = placed && at.key !== undefined && name.trimEnd() === name ? `${at.key}/${lower}` : undefined;
    const key = keyOfNames ?? normalizePath(child);
    if (walk.visited.has(key)) continue;
    walk.visited.add(key);
    walk.counter += 1;
    const place: WalkPlace | undefined = placed ? { name, relativePath: at.prefix + name, parentSegments: at.segments } : undefined;
    let childListing: FolderListing;
    let game: LibraryGame | null;
    try {
      // What the tree listed is gone through without a pause per folder: a library of thousands
      // of games is listed in one go.
      const listed = listingOfEntry(entry);
      if (listed && "error" in listed) continue;
      childListing = listed ?? (await walk.listing.read(child));
      const counts = countListing(childListing);
      game = counts.hasPackageManifest
        ? await libraryGameOfListing(child, root, childListing, ports)
        : countedLibraryGame(child, root, counts, place);
    } catch {
      continue;
    }
    if (game) {
      games.push(game);
      continue;
    }
    const childAt: FolderPlace | undefined = placed
      ? { segments: [...at.segments, name], prefix: `${at.prefix}${name}${walk.placeSeparator}`, key: keyOfNames }
      : undefined;
    await walkLibraryFolders(ports, child, root, depth + 1, games, walk, childListing.entries, childAt);
  }
}

/**
 * What one root's walk lists, asked of the shell in one tree listing: the levels the walk
 * examines, its folder limit and skipped names, and folders with video as leaves. A package
 * folder without video is walked like the others; whatever the tree leaves out is listed alone.
 * The walk needs only the numbers of clip and breakdown files and whether a package manifest is
 * there, so the tree counts those files rather than listing each (with names beyond ASCII left
 * to the page's own rules).
 */
export const libraryTreeRules: DirectoryTreeCountRules = {
  depth: libraryScanMaxDepth,
  maxFolders: libraryScanMaxFolders,
  skipNames: libraryScanSkipNames,
  skipPrefixes: [packageExportWorkingPrefix],
  leafFileSuffixes: [".mp4"],
  countFileSuffixes: [...countedClipSuffixes, ...countedBreakdownSuffixes],
  keepFileNames: [packageManifestFileName],
};

/** Every game under one root, in library order; fails when the root cannot be listed. */
async function scanLibraryRoot(root: string, listing: TreeListing, ports: LibraryScanPorts): Promise<LibraryGame[]> {
  const rootListing = await listing.read(root);
  const { entries } = rootListing;
  if (holdsPackageManifest(entries)) {
    return [libraryGameFromScan(root, root, await scanListing(root, entries, ports))];
  }
  const games: LibraryGame[] = [];
  const placeSeparator = placeSeparatorOf(root);
  const walk: WalkState = { visited: new Set(), counter: 0, placeSeparator, listing };
  const rootGame = await libraryGameOfListing(root, root, rootListing, ports);
  if (rootGame) {
    games.push(rootGame);
    walk.visited.add(normalizePath(root));
  }
  const rootPlace = placeSeparator === undefined ? undefined : { segments: [], prefix: "", key: normalizePath(root) };
  await walkLibraryFolders(ports, root, root, 0, games, walk, entries, rootPlace);
  // In walk order: the scan of all roots puts every game in library order.
  return games;
}

async function scanLibraryRoots(
  roots: string[],
  ports: LibraryScanPorts,
  prepared: ReadonlyMap<string, TreeListing> = new Map(),
): Promise<LibraryScanResult> {
  const games: LibraryGame[] = [];
  const unavailableRoots: UnavailableRoot[] = [];
  // Every root's tree is asked for at once, so the shell lists the next roots while the page
  // goes through the first; the roots are still gone through one after another.
  const listings = roots.map((root) => prepared.get(root) ?? createTreeListing(ports.fs, root, libraryTreeRules));
  for (const listing of listings) listing.start();
  for (const [position, root] of roots.entries()) {
    try {
      games.push(...(await scanLibraryRoot(root, listings[position] as TreeListing, ports)));
    } catch (error) {
      unavailableRoots.push(unavailableRootRecord(root, error));
    }
  }
  return { games: sortLibraryGames(games), unavailableRoots };
}

// Equal texts are equal in natural order too: most comparisons of a library's games meet the same
// root name and the same season folder, and are answered without the collator.
const compareNames = (a: string, b: string): number => (a === b ? 0 : compareNatural(a, b));

export function compareSegmentLists(a: string[], b: string[]): number {
  // The games of one folder share its list.
  if (a === b) return 0;
  const length = Math.max(a.length, b.length);
  for (let index = 0; index < length; index += 1) {
    const order = compareNames(a[index] ?? "", b[index] ?? "");
    if (order !== 0) return order;
  }
  return 0;
}

/** Library order: root name, parent segments, name, relative path, then input position. */
export function sortLibraryGames(games: LibraryGame[]): LibraryGame[] {
  const rootNames = new Map<string, string>();
  const rootNameOf = (root: string) => {
    let name = rootNames.get(root);
    if (name === undefined) rootNames.set(root, (name = pathBaseName(root)));
    return name;
  };
  return games
    .map((game, index) => ({ game, index, rootName: rootNameOf(game.rootPath) }))
    .sort(
      (a, b) =>
        compareNames(a.rootName, b.rootName) ||
        compareSegmentLists(a.game.parentSegments, b.game.parentSegments) ||
        compareNames(a.game.name, b.game.name) ||
        compareNames(a.game.relativePath, b.game.relativePath) ||
        a.index - b.index,
    )
    .map(({ game }) => game);
}

/** The entry at the given path; without a path, the only entry of a one-entry list. */
export function gameAtPathOrOnly<T extends { path: string }>(entries: T[], path?: string | null): T | undefined {
  if (path) return entries.find((entry) => samePath(entry.path, path));
  return entries.length === 1 ? entries[0] : undefined;
}
