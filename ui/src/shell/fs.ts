import { invoke } from "./bridge";

/** "appData" resolves a relative path against the application-data folder. */
export type BaseDirectory = "appData";

export interface FsOptions {
  baseDir?: BaseDirectory;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export function exists(path: string, options: FsOptions = {}): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path, ...options });
}

export function mkdir(path: string, options: FsOptions & { recursive?: boolean } = {}): Promise<void> {
  return invoke<void>("plugin:fs|mkdir", { path, ...options });
}

export function readDir(path: string, options: FsOptions = {}): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path, ...options });
}

/**
 * How far `readDirTree` lists below its folder: `depth` levels, at most `maxFolders` subfolders in
 * all, walked depth first in listing order. Names are compared in lower case; a subfolder whose
 * trimmed name is in `skipNames` or that begins with one of `skipPrefixes` is not listed, and one
 * holding a file whose name ends in one of `leafFileSuffixes` is listed but not walked into.
 */
export interface DirTreeRules {
  depth: number;
  maxFolders: number;
  skipNames?: readonly string[];
  skipPrefixes?: readonly string[];
  leafFileSuffixes?: readonly string[];
}

/** A listed entry; a subfolder the tree listed carries its `entries`, or the listing's failure as `error`. */
export interface DirTreeEntry extends DirEntry {
  entries?: DirTreeEntry[];
  error?: string;
}

/** A folder and the subfolders its rules reach, listed in one call. */
export function readDirTree(path: string, rules: DirTreeRules): Promise<DirTreeEntry[]> {
  return invoke<DirTreeEntry[]>("plugin:fs|read_dir_tree", { path, ...rules });
}

/**
 * Tree rules that count files: each listing gives the number of its files whose name ends in each
 * of `countFileSuffixes` (a file counts under the first it ends in) in place of their entries, and
 * lists of its other files only those named one of `keepFileNames` or with a name beyond ASCII.
 * Names are compared with their ASCII letters in lower case; the shell folds no other letters,
 * so names beyond ASCII are left to the caller's own rules.
 */
export interface DirTreeCountRules extends DirTreeRules {
  countFileSuffixes: readonly string[];
  keepFileNames?: readonly string[];
}

/** A listed entry of a counting tree; a subfolder the tree listed carries its `entries` and `fileCounts`, or `error`. */
export interface DirCountedEntry extends DirEntry {
  entries?: DirCountedEntry[];
  fileCounts?: number[];
  error?: string;
}

export interface DirCountedListing {
  entries: DirCountedEntry[];
  fileCounts: number[];
}

/**
 * A folder and the subfolders its rules reach, listed in one call with their files counted: a
 * short answer for a tree of thousands of files of which only the numbers matter.
 */
export function readDirTreeCounted(path: string, rules: DirTreeCountRules): Promise<DirCountedListing> {
  return invoke<DirCountedListing>("plugin:fs|read_dir_tree", { path, ...rules });
}

/**
 * Reads refuse anything but a regular file ("not a regular file: <path>") and files larger than
 * `maxBytes` (64 MiB unless given; at most 1 GiB).
 */
export interface ReadOptions extends FsOptions {
  maxBytes?: number;
}

function bytesOfBase64(base64: string): Uint8Array {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export async function readFile(path: string, options: ReadOptions = {}): Promise<Uint8Array> {
  return bytesOfBase64(await invoke<string>("plugin:fs|read_file", { path, ...options }));
}

export interface FileInfo {
  isDirectory: boolean;
  isFile: boolean;
  size: number;
  /** Changes whenever the file is replaced, written or touched. */
  revision: string;
}

/** What the path reaches (a final link is followed). */
export function stat(path: string, options: FsOptions = {}): Promise<FileInfo> {
  return invoke<FileInfo>("plugin:fs|stat", { path, ...options });
}

/**
 * At most `length` bytes (up to 4 MiB) of a regular file from byte `offset` on: fewer at its end,
 * none past it. Reading a large file this way keeps each reply small.
 */
export async function readFileRange(path: string, offset: number, length: number, options: FsOptions = {}): Promise<Uint8Array> {
  return bytesOfBase64(await invoke<string>("plugin:fs|read_file_range", { path, offset, length, ...options }));
}

export function readTextFile(path: string, options: ReadOptions = {}): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path, ...options });
}

export function writeTextFile(path: string, contents: string, options: FsOptions = {}): Promise<void> {
  return invoke<void>("plugin:fs|write_text_file", { path, contents, ...options });
}

export function remove(path: string, options: FsOptions & { recursive?: boolean } = {}): Promise<void> {
  return invoke<void>("plugin:fs|remove", { path, ...options });
}

/**
 * Copies a file byte for byte, flushed to the disk. Never replaces anything: fails when
 * `to` exists. `baseDir` applies to both paths.
 */
export function copyFile(from: string, to: string, options: FsOptions = {}): Promise<void> {
  return invoke<void>("plugin:fs|copy_file", { from, to, ...options });
}
