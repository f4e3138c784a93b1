// In-memory folder trees answering the shell's folder listings, for tests.
import { readZiziPackage } from "../packages/packageCalls";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { shellDialogs, shellFileSystem } from "../shell/shellPorts";
import { createLibraryScan } from "./scan";
import type { DirCountedEntry, DirCountedListing, DirTreeCountRules, DirTreeEntry, DirTreeRules } from "../shell/fs";

type TreeEntry = DirTreeEntry;

/** The shell's tree listing over single listings: depth first in listing order, one folder counter. */
function listTree(folder: string, listing: (path: string) => TreeEntry[], rules: DirTreeRules): TreeEntry[] {
  const lower = (texts: readonly string[] | undefined) => (texts ?? []).map((text) => text.toLowerCase());
  const skipNames = lower(rules.skipNames);
  const skipPrefixes = lower(rules.skipPrefixes);
  const leafSuffixes = lower(rules.leafFileSuffixes);
  let counter = 0;
  const walk = (path: string, entries: TreeEntry[], depth: number) => {
    if (depth >= rules.depth) return;
    for (const entry of entries) {
      if (counter >= rules.maxFolders) return;
      const name = entry.name.toLowerCase();
      if (!entry.isDirectory || skipNames.includes(name.trim()) || skipPrefixes.some((prefix) => name.startsWith(prefix))) continue;
      counter += 1;
      const child = `${path.replace(/\/+$/, "")}/${entry.name}`;
      try {
        entry.entries = listing(child);
      } catch (error) {
        entry.error = String(error);
        continue;
      }
      const isLeaf = entry.entries.some((inner) => inner.isFile && leafSuffixes.some((suffix) => inner.name.toLowerCase().endsWith(suffix)));
      if (!isLeaf) walk(child, entry.entries, depth + 1);
    }
  };
  const entries = listing(folder);
  walk(folder, entries, 0);
  return entries;
}

/**
 * The shell's counting tree over its plain one: files counted under the first suffix their name
 * ends in (ASCII letters folded), and of the others only kept names and names beyond ASCII listed.
 */
function countedTree(entries: TreeEntry[], rules: DirTreeCountRules): DirCountedListing {
  const asciiLower = (text: string) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
  const suffixes = rules.countFileSuffixes.map(asciiLower);
  const keptNames = (rules.keepFileNames ?? []).map(asciiLower);
  const count = (listed: TreeEntry[]): DirCountedListing => {
    const fileCounts = suffixes.map(() => 0);
    const kept: DirCountedEntry[] = [];
    for (const entry of listed) {
      if (entry.isDirectory) {
        const inner = entry.entries && count(entry.entries);
        kept.push(inner ? { ...entry, ...inner } : entry);
        continue;
      }
      if (!entry.isFile) continue;
      const name = asciiLower(entry.name);
      const counted = suffixes.findIndex((suffix) => name.endsWith(suffix));
      if (counted >= 0) fileCounts[counted] += 1;
      else if (keptNames.includes(name) || /[^\u0000-\u007f]/.test(entry.name)) kept.push(entry);
    }
    return { entries: kept, fileCounts };
  };
  return count(entries);
}

/** The window's confirmation prompt, which tests answer with a spy on window.confirm. */
export const testConfirm = shellDialogs.confirm;

/** A folder: names mapped to sub-folders (objects) or files (any text). */
export interface FolderTree {
  [name: string]: FolderTree | string;
}

export interface FakeTree {
  host: FakeHost;
  /** Folders asked for as tree listings, in order. */
  treeListed(): string[];
  /** Number of folder listings answered so far. */
  listings(): number;
  /** Folders that were listed, in order. */
  listed(): string[];
}

export interface FakeTreeOptions {
  /** Folders (exact paths) whose listing fails. */
  unreadable?: string[];
  /** Package answers by folder path; a text rejects the read with it. */
  packages?: Record<string, unknown>;
  /** Answers tree listings too (read_dir_tree), by the rules the call gives; without it they fail like an older shell's. */
  treeListings?: boolean;
  /** Other commands. */
  otherCall?: (cmd: string, args: Record<string, unknown>) => unknown;
}

function findFolder(tree: FolderTree, path: string): FolderTree | null {
  const segments = path.split(/[\\/]/).filter(Boolean);
  let folder: FolderTree | string = tree;
  for (const segment of segments) {
    if (typeof folder === "string") return null;
    const next: FolderTree | string | undefined = folder[segment];
    if (next === undefined) return null;
    folder = next;
  }
  return typeof folder === "string" ? null : folder;
}

/** Installs a fake native side over a tree whose top-level names are absolute from "/". */
export function installFakeTree(tree: FolderTree, options: FakeTreeOptions = {}): FakeTree {
  const listed: string[] = [];
  const treeListed: string[] = [];
  const listing = (path: string): TreeEntry[] => {
    const folder = options.unreadable?.includes(path) ? null : findFolder(tree, path);
    if (!folder) throw `No such file or directory (os error 2): ${path}`;
    return Object.entries(folder).map(([name, value]) => ({
      name,
      isDirectory: typeof value !== "string",
      isFile: typeof value === "string",
      isSymlink: false,
    }));
  };
  const host = installFakeHost((cmd, args) => {
    if (cmd === "plugin:fs|read_dir") {
      const path = String(args.path);
      listed.push(path);
      return listing(path);
    }
    if (cmd === "plugin:fs|read_dir_tree" && options.treeListings) {
      const path = String(args.path);
      treeListed.push(path);
      const entries = listTree(path, listing, args as unknown as DirTreeRules);
      return "countFileSuffixes" in args ? countedTree(entries, args as unknown as DirTreeCountRules) : entries;
    }
    if (cmd === "plugin:fs|exists") return findFolder(tree, String(args.path)) !== null;
    if (cmd === "read_zizi_package") {
      const answer = options.packages?.[String(args.folder)];
      if (answer === undefined) throw "Velic Zizi package manifest is missing.";
      if (typeof answer === "string") throw answer;
      return answer;
    }
    if (options.otherCall) return options.otherCall(cmd, args);
    throw `Command ${cmd} not found`;
  });
  return { host, listings: () => listed.length, listed: () => [...listed], treeListed: () => [...treeListed] };
}

/** A game folder holding `count` numbered clips of one angle (plus extra files). */
export function gameFolder(count: number, extra: FolderTree = {}): FolderTree {
  const folder: FolderTree = { ...extra };
  for (let index = 1; index <= count; index += 1) {
    folder[`Wide - Clip ${String(index).padStart(3, "0")}.mp4`] = "";
  }
  return folder;
}

/** The library scan over the shell's file system and package reader, which a fake tree answers. */
export const testLibraryScan = createLibraryScan({ fs: shellFileSystem, readPackage: readZiziPackage });
