// The export services over the native commands and the file dialogs.
import { createGameDataStore } from "../data/gameData";
import { createWorkspaceSettingsFileStore } from "../data/workspaceSettings";
import { getVideoExportStatus } from "../ffmpeg-setup/ffmpegCommands";
import { createLibraryScan } from "../library/scan";
import { cancelPortableZizi, exportPortableZizi, readZiziPackage } from "../packages/packageCalls";
import { open, save } from "../shell/dialog";
import { shellFileSystem } from "../shell/ports";
import { defaultHighlightFileName } from "./exportDialogText";
import type { ExportServices } from "./exportRun";
import { createSavedPlaylistSources, resolveSavedPlaylistRows } from "./highlightJobs";
import { cancelHighlightVideo, exportHighlightVideo, revealHighlightVideo } from "./videoExportCalls";

export type { ExportServices, ProgressHandler } from "./exportRun";

async function chooseFolder(): Promise<string | null> {
  const chosen = await open({ title: "Choose Destination", directory: true, multiple: false });
  return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
}

function chooseVideo(name: string): Promise<string | null> {
  return save({
    title: "Choose Destination",
    defaultPath: defaultHighlightFileName(name),
    filters: [{ name: "MP4 Video", extensions: ["mp4"] }],
  });
}

/** The services over the native commands, with any of them replaced. */
export function createExportServices(changes: Partial<ExportServices> = {}): ExportServices {
  // A saved playlist's games are read afresh from the files when its export starts.
  const savedPlaylistSources = createSavedPlaylistSources({
    fs: shellFileSystem,
    gameData: createGameDataStore(shellFileSystem),
    settingsFile: createWorkspaceSettingsFileStore(shellFileSystem),
    libraryScan: createLibraryScan({ fs: shellFileSystem, readPackage: readZiziPackage }),
  });
  return {
    status: getVideoExportStatus,
    chooseFolder,
    chooseVideo,
    package: exportPortableZizi,
    resolve: (playlistId) => resolveSavedPlaylistRows(playlistId, savedPlaylistSources),
    render: exportHighlightVideo,
    cancelPackage: cancelPortableZizi,
    cancelVideo: cancelHighlightVideo,
    reveal: revealHighlightVideo,
    ...changes,
  };
}

/** The services the dialog uses unless it is given others. */
export const exportServices: ExportServices = createExportServices();
