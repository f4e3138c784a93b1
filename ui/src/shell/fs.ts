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

export async function readFile(path: string, options: FsOptions = {}): Promise<Uint8Array> {
  const base64 = await invoke<string>("plugin:fs|read_file", { path, ...options });
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export function readTextFile(path: string, options: FsOptions = {}): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path, ...options });
}

export function writeTextFile(path: string, contents: string, options: FsOptions = {}): Promise<void> {
  return invoke<void>("plugin:fs|write_text_file", { path, contents, ...options });
}

/** Copies a file; fails when the destination exists (nothing is ever replaced). */
export function copyFile(fromPath: string, toPath: string, options: FsOptions = {}): Promise<void> {
  return invoke<void>("plugin:fs|copy_file", { fromPath, toPath, ...options });
}

export function remove(path: string, options: FsOptions & { recursive?: boolean } = {}): Promise<void> {
  return invoke<void>("plugin:fs|remove", { path, ...options });
}
