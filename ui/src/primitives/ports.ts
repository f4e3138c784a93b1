// The ports through which stores reach files, dialogs and known folders. A store receives the
// ports it needs when it is created: the application passes the shell's (shell/ports.ts), page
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

export interface FileSystemPort {
  readTextFile(path: string, options?: FileSystemOptions): Promise<string>;
  writeTextFile(path: string, contents: string, options?: FileSystemOptions): Promise<void>;
  readDir(path: string, options?: FileSystemOptions): Promise<DirectoryEntry[]>;
  exists(path: string, options?: FileSystemOptions): Promise<boolean>;
  mkdir(path: string, options?: FileSystemOptions & { recursive?: boolean }): Promise<void>;
  remove(path: string, options?: FileSystemOptions & { recursive?: boolean }): Promise<void>;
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
}

/** The user's known folders, for the folder a save dialog starts in. */
export interface KnownFoldersPort {
  documentDir(): Promise<string>;
  desktopDir(): Promise<string>;
}
