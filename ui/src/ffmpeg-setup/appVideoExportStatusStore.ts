// The application's video export status store: FFmpeg checked and chosen through the native
// commands, a verified choice saved by the persister the application gives when it creates it.
import { chooseFfmpeg, getVideoExportStatus } from "./ffmpegCommands";
import { createVideoExportStatusStore, type VideoExportStatusStore } from "./videoExportStatusStore";

/** Saves a verified FFmpeg path: the workspace settings patch {export: {customFfmpegPath: path}}. */
export type FfmpegPathPersister = (path: string) => Promise<unknown>;

export function createAppVideoExportStatusStore(persist: FfmpegPathPersister): VideoExportStatusStore {
  return createVideoExportStatusStore({ check: getVideoExportStatus, choose: chooseFfmpeg, persist });
}
