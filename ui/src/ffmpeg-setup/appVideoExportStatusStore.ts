// The application's single video export status store.
import { chooseFfmpeg, getVideoExportStatus } from "./ffmpegCommands";
import { createVideoExportStatusStore } from "./videoExportStatusStore";

/** Saves a verified FFmpeg path: the workspace settings patch {export: {customFfmpegPath: path}}. */
export type FfmpegPathPersister = (path: string) => Promise<unknown>;

let persister: FfmpegPathPersister | null = null;

/**
 * Installs how a chosen FFmpeg is saved: the root component passes a function that applies
 * {export: {customFfmpegPath: path}} through the workspace settings write chain.
 */
export function setFfmpegPathPersister(next: FfmpegPathPersister | null): void {
  persister = next;
}

export const videoExportStatusStore = createVideoExportStatusStore({
  check: getVideoExportStatus,
  choose: chooseFfmpeg,
  persist: (path) =>
    persister ? persister(path) : Promise.reject(new Error("The workspace settings cannot be written yet.")),
});
