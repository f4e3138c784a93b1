// The player's preferences on this computer: muted audio and looping the current clip.
import { readStorageText, writeStorageText } from "../primitives/storage";
import { loopCurrentClipStorageKey, playerMutedStorageKey } from "./constants";

export function loadPlayerMuted(storage?: Storage | null): boolean {
  return readStorageText(playerMutedStorageKey, storage) === "true";
}

export function savePlayerMuted(muted: boolean, storage?: Storage | null): void {
  writeStorageText(playerMutedStorageKey, muted ? "true" : "false", storage);
}

export function loadLoopCurrentClip(storage?: Storage | null): boolean {
  return readStorageText(loopCurrentClipStorageKey, storage) === "true";
}

export function saveLoopCurrentClip(enabled: boolean, storage?: Storage | null): void {
  writeStorageText(loopCurrentClipStorageKey, enabled ? "true" : "false", storage);
}
