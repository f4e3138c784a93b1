// The shell's file system, dialogs and known folders as the ports the page's stores receive.
import type { DialogPort, FileSystemPort, KnownFoldersPort } from "../primitives/ports";
import { confirmStep, message, open, save } from "./dialog";
import { copyFile, exists, mkdir, readDir, readDirTree, readDirTreeCounted, readFile, readFileRange, readTextFile, remove, stat, writeTextFile } from "./fs";
import { desktopDir, documentDir } from "./path";

export const shellFileSystem: FileSystemPort = {
  stat,
  readTextFile,
  readFile,
  writeTextFile,
  readDir,
  readDirTree,
  readDirTreeCounted,
  exists,
  mkdir,
  remove,
  copyFile,
};

/** A file's size and its bytes a range at a time, for reading breakdowns in pieces. */
export const shellFileRanges = { stat, readFileRange };

export const shellDialogs: DialogPort = { open, save, message, confirm: confirmStep };

export const shellKnownFolders: KnownFoldersPort = { documentDir, desktopDir };
