// Texts and steps of the library's own operations: scan status, the Create Game Folder form,
// and the command call that creates the folder.
import { createGameFolderAt, type CreateGameFolderResult } from "../shell/gameFolders";
export type { CreateGameFolderResult } from "../shell/gameFolders";
export type { StatusMessage } from "../records/statusMessage";
import { joinFolderPath, normalizePath, pathContains } from "../primitives/paths";
import { errorMessageText } from "../primitives/errors";
import type { LibraryGame } from "./scan";


export interface CreateGameFolderForm {
  libraryRoot: string;
  seasonName: string;
  gameName: string;
}

export const scanningStatusText = "Scanning film folders...";
export const invalidFolderNameText = 'Use a folder name without Windows reserved characters: < > : " / \\ | ? *.';
export const emptyFolderNameText = "Enter a season and game name.";
export const noLibraryRootChosenText = "Choose a saved library folder first.";
export const cannotCreateFolderText =
  "Velic Zizi could not create that folder. Check permissions or choose another library.";
export const addLibraryBeforeCreatingText = "Add a library folder before creating a game folder.";
export const folderCreatedText = "Folder created. Add clips named like Clip 001.mp4, then refresh libraries.";
export const creatingFolderText = "Creating folder...";
export const noVideosFoundText =
  "No supported .mp4 videos were found in that folder. Choose a film folder with video files, or a parent folder containing film folders.";
export const resetLibrariesQuestion =
  "Reset Velic Zizi libraries? This removes saved library folders and recent games from Velic Zizi. It does NOT delete video files, breakdown spreadsheets, or saved notes/favorites/playlists/fields. You can add folders again later with Add Game(s).";
export const removeLibraryQuestion =
  "Remove this library from Velic Zizi? Your video files and spreadsheets will stay on your computer. This does NOT delete saved Velic Zizi notes, favorites, playlists, or fields. This only removes the folder from the Velic Zizi sidebar. You can add it again later with Add Game(s).";
export const librariesResetText = "Libraries reset in Velic Zizi. Your files were not deleted.";
export const librariesResetWithoutSnapshotText =
  "Libraries reset in Velic Zizi. Automatic recovery snapshot could not be created; your files were not deleted.";
export const libraryRemovedText = "Library removed from Velic Zizi. Your files were not deleted.";

const plural = (count: number, word: string): string => `${count} ${word}${count === 1 ? "" : "s"}`;
const folderVerb = (count: number): string => (count === 1 ? " is" : "s are");

export function libraryScanStatusText(games: LibraryGame[], rootCount: number, unavailableCount = 0): string {
  if (games.length === 0 && rootCount > 0 && unavailableCount >= rootCount) {
    return `${rootCount} library folder${folderVerb(rootCount)} unavailable.`;
  }
  const roots = plural(rootCount, "library folder");
  const unavailable = unavailableCount > 0 ? ` - ${unavailableCount} unavailable` : "";
  if (games.length === 0) return `${roots} - no film folders found${unavailable}.`;
  const ready = games.filter((game) => game.status === "ready").length;
  const clipsOnly = games.length - ready;
  return `${roots} - ${plural(ready, "ready film folder")}${clipsOnly > 0 ? ` - ${clipsOnly} clips-only` : ""}${unavailable}`;
}

export function unavailableLibraryFoldersText(unavailableCount: number, rootCount: number): string {
  if (unavailableCount >= rootCount) return `All ${rootCount} saved library folder${folderVerb(rootCount)} unavailable.`;
  return `${unavailableCount} saved library folder${folderVerb(unavailableCount)} unavailable.`;
}

export function isKnownFolderErrorText(text: string): boolean {
  return text === noVideosFoundText || text.startsWith("Velic Zizi could not read");
}

export function folderOpenErrorText(error: unknown, kind: "library" | "game"): string {
  const text = errorMessageText(error);
  if (isKnownFolderErrorText(text)) return text;
  return `Velic Zizi could not open that ${kind === "library" ? "Zizi Library folder" : "game folder"}. Check that the drive is connected, cloud files are available offline, and try again.`;
}

const reservedDeviceName = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\..*)?$/is;

export function folderNameError(name: string): string {
  const trimmed = name.trim();
  if (!trimmed) return emptyFolderNameText;
  if (
    name !== trimmed ||
    name.endsWith(".") ||
    name.includes("..") ||
    /[<>:"/\\|?*]/.test(name) ||
    reservedDeviceName.test(name)
  ) {
    return invalidFolderNameText;
  }
  return "";
}

export function gameFolderFormError(form: CreateGameFolderForm): string {
  if (!form.libraryRoot.trim()) return noLibraryRootChosenText;
  return folderNameError(form.seasonName) || folderNameError(form.gameName);
}

export function newGameFolderPath(form: CreateGameFolderForm): string {
  const root = form.libraryRoot.trim();
  if (!root) return "";
  return joinFolderPath(joinFolderPath(root, form.seasonName.trim() || "Season"), form.gameName.trim() || "Game");
}

export function createGameFolderErrorText(error: unknown): string {
  const text = errorMessageText(error).trim();
  return text || cannotCreateFolderText;
}

/** Checks the form again, then asks the native side to create root/season/game. */
export async function createGameFolder(form: CreateGameFolderForm): Promise<CreateGameFolderResult> {
  const formError = gameFolderFormError(form);
  if (formError) throw new Error(formError);
  return createGameFolderAt({ libraryRoot: form.libraryRoot, seasonName: form.seasonName.trim(), gameName: form.gameName.trim() });
}

/** The innermost root that holds the path. */
export function innermostLibraryRoot(roots: string[], path: string | undefined): string | undefined {
  if (!path?.trim()) return undefined;
  let best: string | undefined;
  for (const root of roots) {
    if (pathContains(root, path) && (!best || normalizePath(root).length > normalizePath(best).length)) best = root;
  }
  return best;
}

export function defaultNewFolderRoot(roots: string[], settings: unknown): string | undefined {
  const library = (settings as { library?: { defaultNewFolderRootPath?: unknown } } | null | undefined)?.library;
  const path = typeof library?.defaultNewFolderRootPath === "string" ? library.defaultNewFolderRootPath.trim() : "";
  return innermostLibraryRoot(roots, path);
}
