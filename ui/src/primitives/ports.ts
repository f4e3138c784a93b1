// The ports through which stores reach files, dialogs and known folders. A store receives the
// ports it needs when it is created: the application passes the shell's (shell/shellPorts.ts), page
// tests pass the same functions answered by the in-memory file system of data/testing.

/** "appData" resolves a relative path against the application-data folder. */
export interface FileSystemOptions {
  baseDir?: "appData";
}

export interface DirectoryEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

/**
 * Reads refuse anything but a regular file and files larger than `maxBytes` (64 MiB unless
 * given; at most 1 GiB).
 */
export interface ReadFileOptions extends FileSystemOptions {
  maxBytes?: number;
}

/** How far a tree listing reaches below its folder (the shell's `readDirTree` rules). */
export interface DirectoryTreeRules {
  depth: number;
  maxFolders: number;
  skipNames?: readonly string[];
  skipPrefixes?: readonly string[];
  leafFileSuffixes?: readonly string[];
}

/** A listed entry; a subfolder the tree listed carries its `entries`, or the listing's failure as `error`. */
export interface DirectoryTreeEntry extends DirectoryEntry {
  entries?: DirectoryTreeEntry[];
  error?: string;
}

/**
 * A tree listing that counts files: each listing gives the number of its files whose name ends in
 * each of `countFileSuffixes` (a file counts under the first it ends in) in place of their entries,
 * and lists of its other files only those named one of `keepFileNames` or with a name beyond
 * ASCII. Names are compared with their ASCII letters in lower case.
 */
export interface DirectoryTreeCountRules extends DirectoryTreeRules {
  countFileSuffixes: readonly string[];
  keepFileNames?: readonly string[];
}

/** A listed entry of a counting tree; a subfolder the tree listed carries its `entries` and `fileCounts`, or `error`. */
export interface DirectoryCountedEntry extends DirectoryEntry {
  entries?: DirectoryCountedEntry[];
  fileCounts?: number[];
  error?: string;
}

/** A folder listed by a counting tree: its entries and its files' counts, in the order of the suffixes. */
export interface DirectoryCountedListing {
  entries: DirectoryCountedEntry[];
  fileCounts: number[];
}

/** What a path reaches; `revision` changes whenever the file is replaced, written or touched. */
export interface FileStatus {
  isDirectory: boolean;
  isFile: boolean;
  size: number;
  revision: string;
}

export interface FileSystemPort {
  stat(path: string, options?: FileSystemOptions): Promise<FileStatus>;
  readTextFile(path: string, options?: ReadFileOptions): Promise<string>;
  readFile(path: string, options?: ReadFileOptions): Promise<Uint8Array>;
  writeTextFile(path: string, contents: string, options?: FileSystemOptions): Promise<void>;
  readDir(path: string, options?: FileSystemOptions): Promise<DirectoryEntry[]>;
  /** A folder and its subfolders listed in one call; absent where only single listings exist. */
  readDirTree?(path: string, rules: DirectoryTreeRules): Promise<DirectoryTreeEntry[]>;
  /** A folder and its subfolders listed in one call, their files counted (see `DirectoryTreeCountRules`). */
  readDirTreeCounted?(path: string, rules: DirectoryTreeCountRules): Promise<DirectoryCountedListing>;
  exists(path: string, options?: FileSystemOptions): Promise<boolean>;
  mkdir(path: string, options?: FileSystemOptions & { recursive?: boolean }): Promise<void>;
  remove(path: string, options?: FileSystemOptions & { recursive?: boolean }): Promise<void>;
  /** Copies a file byte for byte; never replaces anything (fails when `to` exists). `baseDir` applies to both paths. */
  copyFile(from: string, to: string, options?: FileSystemOptions): Promise<void>;
}

export interface DialogFileFilter {
  name: string;
  extensions: string[];
}

export interface OpenFileDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFileFilter[];
  directory?: boolean;
  multiple?: boolean;
}

export interface SaveFileDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFileFilter[];
}

export interface DialogPort {
  /** The chosen path (or paths when `multiple`), or null when the user cancels. */
  open(options?: OpenFileDialogOptions): Promise<string | string[] | null>;
  /** The chosen path, or null when the user cancels. */
  save(options?: SaveFileDialogOptions): Promise<string | null>;
  message(text: string, options?: { title?: string; kind?: "info" | "warning" | "error" }): Promise<void>;
  /** The window's confirmation prompt; true only when the user confirms. */
  confirm(question: string): boolean;
}

/** The user's known folders, for the folder a save dialog starts in. */
export interface KnownFoldersPort {
  documentDir(): Promise<string>;
  desktopDir(): Promise<string>;
}
