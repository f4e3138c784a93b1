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

export function installMemoryFs(options: MemoryFsOptions = {}): MemoryFs {
  const appDataDir = normalizeAbsolute(options.appDataDir ?? "/home/coach/.local/share/velic-zizi");
  const files = new Map<string, Uint8Array>();
  // Every write stores new bytes, so a file's revision is that of the bytes it holds.
  const revisionOf = (bytes: Uint8Array | undefined): string => {
    if (bytes === undefined) return "folder";
    let revision = revisions.get(bytes);
    if (revision === undefined) {
      revisionCount += 1;
      revision = `r${revisionCount}`;
      revisions.set(bytes, revision);
    }
    return revision;
  };
  const dirs = new Set<string>(["/"]);
  const faults: FsFault[] = [];
  const log: MemoryFs["log"] = [];
  const scopes = scopesFor(appDataDir);

  const putDir = (path: string) => {
    let current = normalizeAbsolute(path);
    const chain: string[] = [];
    while (!dirs.has(current)) {
      chain.push(current);
      current = parentOf(current);
    }
    for (const dir of chain) dirs.add(dir);
  };

  const resolve = (args: Record<string, unknown>, key = "path"): string => {
    const path = String(args[key] ?? "");
    if (args.baseDir === "appData") return normalizeAbsolute(`${appDataDir}/${path}`);
    if (!path.startsWith("/")) throw `path must be absolute: ${path}`;
    return normalizeAbsolute(path);
  };

  const run = (command: FsCommand, path: string, args: Record<string, unknown>): unknown => {
    switch (command) {
      case "exists":
        return files.has(path) || dirs.has(path);
      case "mkdir": {
        if (files.has(path)) throw "File exists (os error 17)";
        if (args.recursive === true) {
          putDir(path);
          return null;
        }
        if (dirs.has(path)) throw "File exists (os error 17)";
        if (!dirs.has(parentOf(path))) throw notFound;
        dirs.add(path);
        return null;
      }
      case "read_dir": {
        if (!dirs.has(path)) throw notFound;
        const prefix = path === "/" ? "/" : `${path}/`;
        const entries: Array<{ name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }> = [];
        for (const dir of dirs) {
          if (dir !== path && dir.startsWith(prefix) && !dir.slice(prefix.length).includes("/")) {
            entries.push({ name: dir.slice(prefix.length), isDirectory: true, isFile: false, isSymlink: false });
          }
        }
        for (const file of files.keys()) {
          if (file.startsWith(prefix) && !file.slice(prefix.length).includes("/")) {
            entries.push({ name: file.slice(prefix.length), isDirectory: false, isFile: true, isSymlink: false });
          }
        }
        return entries;
      }
      case "stat": {
        const bytes = files.get(path);
        if (bytes === undefined && !dirs.has(path)) throw `failed to get information about path: ${path}: ${notFound}`;
        return { isDirectory: bytes === undefined, isFile: bytes !== undefined, size: bytes?.length ?? 0, revision: revisionOf(bytes) };
      }
      case "read_file_range": {
        const bytes = files.get(path);
        if (bytes === undefined) throw dirs.has(path) ? `not a regular file: ${path}` : `failed to open file at path: ${path}: ${notFound}`;
        const offset = Number(args.offset);
        return toBase64(bytes.subarray(offset, offset + Number(args.length)));
      }
      case "read_file":
      case "read_text_file": {
        const bytes = files.get(path);
        if (bytes === undefined) throw dirs.has(path) ? `not a regular file: ${path}` : notFound;
        const limit = typeof args.maxBytes === "number" ? args.maxBytes : defaultReadLimit;
        if (bytes.length > limit) throw `file too large to read: ${path} is larger than ${limit} bytes`;
        if (command === "read_file") return toBase64(bytes);
        try {
          return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
        } catch {
          throw `failed to read file as text at path: ${path}: stream did not contain valid UTF-8`;
        }
      }
      case "write_text_file": {
        if (dirs.has(path)) throw "Is a directory (os error 21)";
        if (!dirs.has(parentOf(path))) throw notFound;
        files.set(path, new TextEncoder().encode(String(args.contents ?? "")));
        return null;
      }
      case "copy_file": {
        const from = resolve(args, "from");
        const failure = `failed to copy file from ${from} to ${path}: `;
        const bytes = files.get(from);
        if (bytes === undefined) throw dirs.has(from) ? `not a regular file: ${from}` : failure + notFound;
        if (files.has(path) || dirs.has(path)) throw `${failure}File exists (os error 17)`;
        if (!dirs.has(parentOf(path))) throw failure + notFound;
        files.set(path, bytes.slice());
        return null;
      }
      case "remove": {
        if (files.delete(path)) return null;
        if (dirs.has(path)) {
          const prefix = `${path}/`;
          const occupied = [...files.keys(), ...dirs].some((entry) => entry.startsWith(prefix));
          if (occupied) throw "Directory not empty (os error 39)";
          dirs.delete(path);
          return null;
        }
        throw notFound;
      }
      default: {
        const unknownCommand: never = command;
        throw `unknown command ${String(unknownCommand)}`;
      }
    }
  };

  const handler: FakeCallHandler = (cmd, args, host) => {
    if (!cmd.startsWith("plugin:fs|")) {
      if (options.fallback) return options.fallback(cmd, args, host);
      throw `Command ${cmd} not found`;
    }
    const command = cmd.slice("plugin:fs|".length) as FsCommand;
    if (!(command in scopes)) throw `Command ${cmd} not allowed`;
    const isCopy = command === "copy_file";
    const path = resolve(args, isCopy ? "to" : "path");
    const from = isCopy ? resolve(args, "from") : undefined;
    log.push(from === undefined ? { command, path } : { command, path, from });
    const checked = from === undefined ? [path] : [from, path];
    for (const each of checked) {
      if (!scopes[command].some((scope) => scope.test(each))) throw `forbidden path: ${each}`;
    }
    for (const fault of faults) {
      for (const each of checked) {
        const error = fault(command, each);
        if (error !== undefined) throw error;
      }
    }
    return run(command, path, args);
  };

  const host = installFakeHost(handler);
  return {
    host,
    fileSystem: shellFileSystem,
    appDataDir,
    appPath: (relative) => normalizeAbsolute(`${appDataDir}/${relative}`),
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
