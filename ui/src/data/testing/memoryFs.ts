// An in-memory file system behind the fake shell for page tests. It answers the file-system
// service's calls the way the program does and refuses paths outside the same scopes as the
// program's access list ("forbidden path: " + path). Stores under test take `fileSystem`, the
// file-system port whose every call this memory answers.
import type { FileSystemPort } from "../../primitives/ports";
import { installFakeHost, type FakeCallHandler, type FakeHost } from "../../shell/fakeHost";
import { shellFileSystem } from "../../shell/shellPorts";

export type FsCommand =
  | "exists"
  | "stat"
  | "mkdir"
  | "read_dir"
  | "read_file"
  | "read_file_range"
  | "read_text_file"
  | "write_text_file"
  | "remove"
  | "copy_file";

export interface MemoryFsOptions {
  /** Absolute path of the application-data folder; default "/home/coach/.local/share/velic-zizi". */
  appDataDir?: string;
  /** Answers every call that is not a file-system call (dialogs, paths, commands). */
  fallback?: FakeCallHandler;
}

/** Return an error text to make the call fail, or undefined to let it run. copy_file asks with each of its paths. */
export type FsFault = (command: FsCommand, path: string) => string | undefined;

export interface MemoryFs {
  host: FakeHost;
  /** The file-system port answered by this memory, for the stores under test. */
  fileSystem: FileSystemPort;
  appDataDir: string;
  /** Absolute path of a path relative to the application-data folder. */
  appPath(relative: string): string;
  /** Writes a file directly (no scope check), creating its folders. */
  putFile(path: string, text: string): void;
  /** Writes a file of any bytes directly (no scope check), creating its folders. */
  putBytes(path: string, bytes: Uint8Array): void;
  /** Creates a folder directly (no scope check), with its parents. */
  putDir(path: string): void;
  /** Removes a file, or a folder with all it holds, directly (no scope check). */
  removeTree(path: string): void;
  /** The text of a file (bytes that are not UTF-8 shown as U+FFFD), or undefined. */
  fileText(path: string): string | undefined;
  /** The bytes of a file, or undefined. */
  fileBytes(path: string): Uint8Array | undefined;
  hasDir(path: string): boolean;
  /** Absolute paths of the files directly inside a folder, sorted. */
  filesIn(folder: string): string[];
  /** Adds a fault; returns a function that removes it. */
  addFault(fault: FsFault): () => void;
  /** The file-system calls made so far, in order (copy_file: `path` is the destination). */
  log: Array<{ command: FsCommand; path: string; from?: string }>;
  uninstall(): void;
}

const notFound = "No such file or directory (os error 2)";
// Revisions are never given twice, not even by two memories one after the other, as on a disk.
const revisions = new WeakMap<Uint8Array, string>();
let revisionCount = 0;
const defaultReadLimit = 64 * 1024 * 1024;

/** Resolves "." and ".." lexically and drops duplicate and trailing separators. */
export function normalizeAbsolute(path: string): string {
  const parts: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") parts.pop();
    else parts.push(part);
  }
  return `/${parts.join("/")}`;
}

function parentOf(path: string): string {
  const index = path.lastIndexOf("/");
  return index <= 0 ? "/" : path.slice(0, index);
}

function globToRegExp(pattern: string): RegExp {
  let source = "";
  for (let index = 0; index < pattern.length; index += 1) {
    const char = pattern[index];
    if (char === "*" && pattern[index + 1] === "*") {
      source += ".*";
      index += 1;
    } else if (char === "*") {
      source += "[^/]*";
    } else {
      source += char.replace(/[.+?^${}()|[\]\\]/g, "\\$&");
    }
  }
  return new RegExp(`^${source}$`);
}

function scopesFor(appDataDir: string): Record<FsCommand, RegExp[]> {
  const app = (suffix: string) => globToRegExp(`${appDataDir}/${suffix}`);
  const dataFolders = ["game-data", "workspace-settings", "metadata-snapshots"];
  const folderAndContents = dataFolders.flatMap((folder) => [app(folder), app(`${folder}/**`)]);
  return {
    exists: folderAndContents,
    mkdir: folderAndContents,
    read_dir: [globToRegExp("**")],
    read_file: [globToRegExp("**")],
    read_file_range: [globToRegExp("**")],
    stat: [globToRegExp("**")],
    read_text_file: [app("game-data/**"), app("workspace-settings/**")],
    write_text_file: [
      app("game-data/**"),
      app("workspace-settings/**"),
      app("metadata-snapshots/**"),
      globToRegExp("**/*.morvane-backup.json"),
      globToRegExp("**/*.csv"),
    ],
    remove: [app("metadata-snapshots/**")],
    copy_file: [
      app("game-data/**"),
      app("workspace-settings/**"),
      app("metadata-snapshots/**"),
      globToRegExp("**/*.morvane-backup.json"),
      globToRegExp("**/*.csv"),
    ],
  };
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// What the memory holds: file bytes by absolute path, and the folders (the root always).
interface MemoryTree {
  files: Map<string, Uint8Array>;
  dirs: Set<string>;
}

// Every write stores new bytes, so a file's revision is that of the bytes it holds.
function revisionOf(bytes: Uint8Array | undefined): string {
  if (bytes === undefined) return "folder";
  let revision = revisions.get(bytes);
  if (revision === undefined) {
    revisionCount += 1;
    revision = `r${revisionCount}`;
    revisions.set(bytes, revision);
  }
  return revision;
}

function putDirIn(tree: MemoryTree, path: string): void {
  let current = normalizeAbsolute(path);
  const chain: string[] = [];
  while (!tree.dirs.has(current)) {
    chain.push(current);
    current = parentOf(current);
  }
  for (const dir of chain) tree.dirs.add(dir);
}

/** The absolute path named by an argument: relative to the application-data folder, or absolute. */
function resolveArgument(appDataDir: string, args: Record<string, unknown>, key = "path"): string {
  const path = String(args[key] ?? "");
  if (args.baseDir === "appData") return normalizeAbsolute(`${appDataDir}/${path}`);
  if (!path.startsWith("/")) throw `path must be absolute: ${path}`;
  return normalizeAbsolute(path);
}

function makeDir(tree: MemoryTree, path: string, args: Record<string, unknown>): null {
  if (tree.files.has(path)) throw "File exists (os error 17)";
  if (args.recursive === true) {
    putDirIn(tree, path);
    return null;
  }
  if (tree.dirs.has(path)) throw "File exists (os error 17)";
  if (!tree.dirs.has(parentOf(path))) throw notFound;
  tree.dirs.add(path);
  return null;
}

function readDir(tree: MemoryTree, path: string): Array<{ name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }> {
  if (!tree.dirs.has(path)) throw notFound;
  const prefix = path === "/" ? "/" : `${path}/`;
  const entries: Array<{ name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }> = [];
  for (const dir of tree.dirs) {
    if (dir !== path && dir.startsWith(prefix) && !dir.slice(prefix.length).includes("/")) {
      entries.push({ name: dir.slice(prefix.length), isDirectory: true, isFile: false, isSymlink: false });
    }
  }
  for (const file of tree.files.keys()) {
    if (file.startsWith(prefix) && !file.slice(prefix.length).includes("/")) {
      entries.push({ name: file.slice(prefix.length), isDirectory: false, isFile: true, isSymlink: false });
    }
  }
  return entries;
}

function statPath(tree: MemoryTree, path: string): { isDirectory: boolean; isFile: boolean; size: number; revision: string } {
  const bytes = tree.files.get(path);
  if (bytes === undefined && !tree.dirs.has(path)) throw `failed to get information about path: ${path}: ${notFound}`;
  return { isDirectory: bytes === undefined, isFile: bytes !== undefined, size: bytes?.length ?? 0, revision: revisionOf(bytes) };
}

function readRange(tree: MemoryTree, path: string, args: Record<string, unknown>): string {
  const bytes = tree.files.get(path);
  if (bytes === undefined) throw tree.dirs.has(path) ? `not a regular file: ${path}` : `failed to open file at path: ${path}: ${notFound}`;
  const offset = Number(args.offset);
  return toBase64(bytes.subarray(offset, offset + Number(args.length)));
}

function readWhole(tree: MemoryTree, command: "read_file" | "read_text_file", path: string, args: Record<string, unknown>): string {
  const bytes = tree.files.get(path);
  if (bytes === undefined) throw tree.dirs.has(path) ? `not a regular file: ${path}` : notFound;
  const limit = typeof args.maxBytes === "number" ? args.maxBytes : defaultReadLimit;
  if (bytes.length > limit) throw `file too large to read: ${path} is larger than ${limit} bytes`;
  if (command === "read_file") return toBase64(bytes);
  try {
    // The shell hands a byte-order mark on as the text's first character.
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    throw `failed to read file as text at path: ${path}: stream did not contain valid UTF-8`;
  }
}

function writeText(tree: MemoryTree, path: string, args: Record<string, unknown>): null {
  if (tree.dirs.has(path)) throw "Is a directory (os error 21)";
  if (!tree.dirs.has(parentOf(path))) throw notFound;
  tree.files.set(path, new TextEncoder().encode(String(args.contents ?? "")));
  return null;
}

function copyFile(tree: MemoryTree, from: string, path: string): null {
  const failure = `failed to copy file from ${from} to ${path}: `;
  const bytes = tree.files.get(from);
  if (bytes === undefined) throw tree.dirs.has(from) ? `not a regular file: ${from}` : failure + notFound;
  if (tree.files.has(path) || tree.dirs.has(path)) throw `${failure}File exists (os error 17)`;
  if (!tree.dirs.has(parentOf(path))) throw failure + notFound;
  tree.files.set(path, bytes.slice());
  return null;
}

function removePath(tree: MemoryTree, path: string): null {
  if (tree.files.delete(path)) return null;
  if (tree.dirs.has(path)) {
    const prefix = `${path}/`;
    const occupied = [...tree.files.keys(), ...tree.dirs].some((entry) => entry.startsWith(prefix));
    if (occupied) throw "Directory not empty (os error 39)";
    tree.dirs.delete(path);
    return null;
  }
  throw notFound;
}

/** Runs one file-system command whose paths have passed the scope and fault checks. */
function runCommand(tree: MemoryTree, command: FsCommand, path: string, from: string | undefined, args: Record<string, unknown>): unknown {
  switch (command) {
    case "exists":
      return tree.files.has(path) || tree.dirs.has(path);
    case "mkdir":
      return makeDir(tree, path, args);
    case "read_dir":
      return readDir(tree, path);
    case "stat":
      return statPath(tree, path);
    case "read_file_range":
      return readRange(tree, path, args);
    case "read_file":
    case "read_text_file":
      return readWhole(tree, command, path, args);
    case "write_text_file":
      return writeText(tree, path, args);
    case "copy_file":
      return copyFile(tree, from ?? "", path);
    case "remove":
      return removePath(tree, path);
    default: {
      const unknownCommand: never = command;
      throw `unknown command ${String(unknownCommand)}`;
    }
  }
}

interface HandlerState {
  tree: MemoryTree;
  appDataDir: string;
  scopes: Record<FsCommand, RegExp[]>;
  faults: FsFault[];
  log: MemoryFs["log"];
  fallback?: FakeCallHandler;
}

/** The fake host's handler: file-system calls checked against the scopes and faults, then run; others to the fallback. */
function createHandler(state: HandlerState): FakeCallHandler {
  return (cmd, args, host) => {
    if (!cmd.startsWith("plugin:fs|")) {
      if (state.fallback) return state.fallback(cmd, args, host);
      throw `Command ${cmd} not found`;
    }
    const command = cmd.slice("plugin:fs|".length) as FsCommand;
    if (!(command in state.scopes)) throw `Command ${cmd} not allowed`;
    const isCopy = command === "copy_file";
    const path = resolveArgument(state.appDataDir, args, isCopy ? "to" : "path");
    const from = isCopy ? resolveArgument(state.appDataDir, args, "from") : undefined;
    state.log.push(from === undefined ? { command, path } : { command, path, from });
    const checked = from === undefined ? [path] : [from, path];
    for (const each of checked) {
      if (!state.scopes[command].some((scope) => scope.test(each))) throw `forbidden path: ${each}`;
    }
    for (const fault of state.faults) {
      for (const each of checked) {
        const error = fault(command, each);
        if (error !== undefined) throw error;
      }
    }
    return runCommand(state.tree, command, path, from, args);
  };
}

/** The direct accessors of a memory (no scope checks), for tests to arrange and inspect files. */
function directAccess(
  tree: MemoryTree,
): Pick<MemoryFs, "putFile" | "putBytes" | "putDir" | "removeTree" | "fileText" | "fileBytes" | "hasDir" | "filesIn"> {
  const { files, dirs } = tree;
  const putDir = (path: string) => putDirIn(tree, path);
  return {
    putFile: (path, text) => {
      const absolute = normalizeAbsolute(path);
      putDir(parentOf(absolute));
      files.set(absolute, new TextEncoder().encode(text));
    },
    putBytes: (path, bytes) => {
      const absolute = normalizeAbsolute(path);
      putDir(parentOf(absolute));
      files.set(absolute, bytes.slice());
    },
    putDir,
    removeTree: (path) => {
      const absolute = normalizeAbsolute(path);
      const inside = (entry: string) => entry === absolute || entry.startsWith(`${absolute}/`);
      for (const file of [...files.keys()]) if (inside(file)) files.delete(file);
      for (const dir of [...dirs]) if (dir !== "/" && inside(dir)) dirs.delete(dir);
    },
    fileText: (path) => {
      const bytes = files.get(normalizeAbsolute(path));
      return bytes === undefined ? undefined : new TextDecoder().decode(bytes);
    },
    fileBytes: (path) => files.get(normalizeAbsolute(path))?.slice(),
    hasDir: (path) => dirs.has(normalizeAbsolute(path)),
    filesIn: (folder) => {
      const prefix = `${normalizeAbsolute(folder)}/`;
      return [...files.keys()].filter((file) => file.startsWith(prefix) && !file.slice(prefix.length).includes("/")).sort();
    },
  };
}

export function installMemoryFs(options: MemoryFsOptions = {}): MemoryFs {
  const appDataDir = normalizeAbsolute(options.appDataDir ?? "/home/coach/.local/share/velic-zizi");
  const tree: MemoryTree = { files: new Map(), dirs: new Set(["/"]) };
  const faults: FsFault[] = [];
  const log: MemoryFs["log"] = [];
  const host = installFakeHost(createHandler({ tree, appDataDir, scopes: scopesFor(appDataDir), faults, log, fallback: options.fallback }));
  return {
    host,
    fileSystem: shellFileSystem,
    appDataDir,
    appPath: (relative) => normalizeAbsolute(`${appDataDir}/${relative}`),
    ...directAccess(tree),
    addFault: (fault) => {
      faults.push(fault);
      return () => {
        const index = faults.indexOf(fault);
        if (index >= 0) faults.splice(index, 1);
      };
    },
    log,
    uninstall: () => host.uninstall(),
  };
}
