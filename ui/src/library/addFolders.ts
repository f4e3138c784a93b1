// The folder that the user picks with Add Game(s): the pick, the read two levels deep and the
// folders proposed as films, turned into the review's cards. Nothing is written here.
import { analyzeFolderTrees, type AddGameCard, type ImportCandidateFolder } from "../add-games/cards";
import type { DialogPort, DirectoryEntry, DirectoryTreeRules, FileSystemPort } from "../primitives/ports";
import { compareNatural } from "../primitives/naturalOrder";
import { errorMessageText } from "../primitives/errors";
import { joinFolderPath, normalizePath, pathBaseName, samePath } from "../primitives/paths";
import { portableMetadataKeys, type PortableMetadata } from "../records/gameMetadata";
import { libraryScanSkipNames, packageExportWorkingPrefix, packageManifestFileName, type ZiziScan } from "./scan";
import type { RecentGame } from "./libraryState";
import type { GameMetadataSummaries, GameMetadataSummary } from "./gameSummaryLookup";
import { treeBackedReadDir } from "./treeListing";

export interface FolderTreeFile {
  name: string;
  path: string;
  isFile: true;
}

export interface FolderTreeNode {
  name: string;
  path: string;
  files: FolderTreeFile[];
  childFolders?: FolderTreeNode[];
  portableMetadata?: PortableMetadata;
}

export const folderScanMaxDepth = 2;
export const folderScanMaxFolders = 300;
export const addGamesPickerTitle = "Add Game(s)";

/** The library walk's skipped names and four more that Add Game(s) never reads. */
export const ignoredFolderNames: readonly string[] = [...libraryScanSkipNames, "build", "bundle", "logs", "vendor"].sort();
const ignoredNames = new Set(ignoredFolderNames);

/** What reading a picked folder uses: folder listings and the scan of a package folder. */
export interface FolderTreePorts {
  fs: Pick<FileSystemPort, "readDir" | "readDirTree">;
  scanZiziFolder(folder: string): Promise<ZiziScan>;
}

/** The folder picked for Add Game(s), or null when the user cancels. */
export async function pickAddGamesFolder(dialogs: Pick<DialogPort, "open">, startFolder?: string): Promise<string | null> {
  const ask = async (defaultPath?: string) => {
    const picked = await dialogs.open({ title: addGamesPickerTitle, directory: true, multiple: false, ...(defaultPath ? { defaultPath } : {}) });
    return Array.isArray(picked) ? (picked[0] ?? null) : picked;
  };
  if (!startFolder) return ask();
  try {
    return await ask(startFolder);
  } catch (error) {
    console.warn("Add Game(s) picker default path failed; retrying without a start folder.", {
      startFolder,
      message: errorMessageText(error),
    });
    return ask();
  }
}

function isSkippedTreeFolder(name: string): boolean {
  return name.toLowerCase().startsWith(packageExportWorkingPrefix) || ignoredNames.has(name.trim().toLowerCase());
}

function portableMetadataOf(value: unknown): PortableMetadata {
  const metadata: PortableMetadata = {};
  if (!value || typeof value !== "object") return metadata;
  for (const key of portableMetadataKeys) {
    const member = Object.hasOwn(value, key) ? (value as Record<string, unknown>)[key] : undefined;
    if (typeof member === "string") metadata[key] = member;
  }
  return metadata;
}

async function readFolderTreeLevel(
  folder: string,
  depth: number,
  counter: { read: number },
  ports: FolderTreePorts,
): Promise<FolderTreeNode> {
  const entries: DirectoryEntry[] = [...(await ports.fs.readDir(folder))].sort((a, b) => compareNatural(a.name, b.name));
  const name = pathBaseName(folder);
  if (entries.some((entry) => entry.isFile && entry.name.toLowerCase() === packageManifestFileName)) {
    const scan = await ports.scanZiziFolder(folder);
    const media = [...scan.clips, ...scan.sourceVideos].map((file) => ({ ...file, isFile: true as const }));
    return { name, path: folder, files: media, portableMetadata: portableMetadataOf(scan.ziziPackage?.metadata) };
  }
  const files: FolderTreeFile[] = [];
  const childFolders: FolderTreeNode[] = [];
  for (const entry of entries) {
    if (entry.isFile) {
      files.push({ name: entry.name, path: joinFolderPath(folder, entry.name), isFile: true });
      continue;
    }
    if (!entry.isDirectory) continue;
    if (depth >= folderScanMaxDepth || counter.read >= folderScanMaxFolders || isSkippedTreeFolder(entry.name)) continue;
    counter.read += 1;
    try {
      childFolders.push(await readFolderTreeLevel(joinFolderPath(folder, entry.name), depth + 1, counter, ports));
    } catch {
      // An unreadable subfolder is left out of the tree.
    }
  }
  return childFolders.length > 0 ? { name, path: folder, files, childFolders } : { name, path: folder, files };
}

/**
 * What the read of a pick asks of the shell in one tree listing: the same levels, limit and
 * skipped names. The tree counts folders in listing order and this read in name order, so past
 * the limit a folder the tree left out is listed alone.
 */
export const pickedTreeRules: DirectoryTreeRules = {
  depth: folderScanMaxDepth,
  maxFolders: folderScanMaxFolders,
  skipNames: ignoredFolderNames,
  skipPrefixes: [packageExportWorkingPrefix],
};

/** The picked folder read two levels deep; fails when it cannot be listed or is an unreadable package. */
export function readFolderTree(folder: string, ports: FolderTreePorts): Promise<FolderTreeNode> {
  const listed: FolderTreePorts = { ...ports, fs: { readDir: treeBackedReadDir(ports.fs, folder, pickedTreeRules) } };
  return readFolderTreeLevel(folder, 0, { read: 0 }, listed);
}

/** Folders that Add Game(s) never proposes: export working folders and skipped names anywhere in the path. */
export function isSkippedCandidateFolder(node: Pick<FolderTreeNode, "name" | "path">): boolean {
  if (node.name.toLowerCase().startsWith(packageExportWorkingPrefix)) return true;
  if (ignoredNames.has(node.name.trim().toLowerCase())) return true;
  return node.path
    .split(/[\\/]+/)
    .filter((segment) => segment.length > 0)
    .some((segment) => ignoredNames.has(segment.trim().toLowerCase()));
}

function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot >= 0 ? name.slice(dot).toLowerCase() : "";
}

const candidateExtensions = new Set([".mp4", ".xlsx", ".xls", ".csv"]);

function candidateOf(node: FolderTreeNode, rootPath: string): ImportCandidateFolder {
  const files = node.files
    .map((file) => ({ name: file.name, path: file.path, extension: fileExtension(file.name) }))
    .filter((file) => candidateExtensions.has(file.extension))
    .sort((a, b) => compareNatural(a.name, b.name));
  return {
    folderPath: node.path,
    ...(node.portableMetadata !== undefined ? { portableMetadata: node.portableMetadata } : {}),
    rootPath,
    files,
  };
}

function relativeKey(path: string, root: string): string {
  const pathKey = normalizePath(path);
  const rootKey = normalizePath(root);
  return rootKey !== "" && pathKey.startsWith(`${rootKey}/`) ? path.slice(root.replace(/[\\/]+$/, "").length + 1) : path;
}

/** The folders with video under the picked folder (the picked folder alone when none has any). */
export function collectCandidateFolders(tree: FolderTreeNode, rootPath: string, maxDepth = folderScanMaxDepth): ImportCandidateFolder[] {
  const seen = new Set<string>();
  const candidates: ImportCandidateFolder[] = [];
  const visit = (node: FolderTreeNode, depth: number) => {
    if (depth > maxDepth || isSkippedCandidateFolder(node)) return;
    const key = normalizePath(node.path);
    if (!seen.has(key) && node.files.some((file) => fileExtension(file.name) === ".mp4")) {
      seen.add(key);
      candidates.push(candidateOf(node, rootPath));
    }
    // A skipped child is left out when visited.
    const children = [...(node.childFolders ?? [])].sort((a, b) => compareNatural(a.name, b.name) || compareNatural(a.path, b.path));
    for (const child of children) visit(child, depth + 1);
  };
  visit(tree, 0);
  if (candidates.length === 0) return [candidateOf(tree, rootPath)];
  // Each folder's key worked out once, not again in every comparison of the sort.
  const keyed = candidates.map((candidate) => ({ candidate, key: relativeKey(candidate.folderPath, rootPath) }));
  keyed.sort((a, b) => compareNatural(a.key, b.key) || compareNatural(a.candidate.folderPath, b.candidate.folderPath));
  return keyed.map((entry) => entry.candidate);
}

/** The review's cards of a picked folder. */
export function candidatesFromFolderTree(
  tree: FolderTreeNode,
  options: { rootPath: string; maxDepth?: number },
): AddGameCard[] {
  return analyzeFolderTrees(collectCandidateFolders(tree, options.rootPath, options.maxDepth ?? folderScanMaxDepth));
}

/** The films the library already knows: the recent games and every film with saved details. */
export function gamePathsWithMetadata(recentGames: readonly RecentGame[], summaries: GameMetadataSummaries): string[] {
  const paths: string[] = [];
  const add = (path: string) => {
    if (!paths.some((known) => samePath(known, path))) paths.push(path);
  };
  for (const game of recentGames) add(game.path);
  const entries: Iterable<[string, GameMetadataSummary]> =
    summaries instanceof Map ? summaries.entries() : Object.entries(summaries as Record<string, GameMetadataSummary>);
  for (const [path, summary] of entries) if (summary.gameMetadata) add(path);
  return paths;
}
