// The export services over the native commands and the file dialogs and stores they are made with.
import { getVideoExportStatus } from "../ffmpeg-setup/ffmpegCommands";
import { cancelPortableZizi, exportPortableZizi } from "../packages/packageCalls";
import type { DialogPort } from "../primitives/ports";
import { defaultHighlightFileName } from "./exportDialogText";
import type { ExportServices } from "./exportRun";
import { resolveSavedPlaylistRows, type SavedPlaylistSources } from "./highlightJobs";
import { cancelHighlightVideo, exportHighlightVideo, revealHighlightVideo } from "./videoExportCalls";

export type { ExportServices, ProgressHandler } from "./exportRun";

/** What the export services ask and read through, given when they are made. */
export interface ExportServiceDependencies {
  dialogs: Pick<DialogPort, "open" | "save">;
  /** Where a saved playlist's games are read afresh when its export starts. */
  savedPlaylistSources: SavedPlaylistSources;
}

/** The services over the native commands, with any of them replaced. */
export function createExportServices(
  { dialogs, savedPlaylistSources }: ExportServiceDependencies,
  changes: Partial<ExportServices> = {},
): ExportServices {
  async function chooseFolder(): Promise<string | null> {
    const chosen = await dialogs.open({ title: "Choose Destination", directory: true, multiple: false });
    return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
  }

  function chooseVideo(name: string): Promise<string | null> {
    return dialogs.save({
      title: "Choose Destination",
      defaultPath: defaultHighlightFileName(name),
      filters: [{ name: "MP4 Video", extensions: ["mp4"] }],
    });
  }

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
