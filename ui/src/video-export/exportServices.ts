// Everything the Export Zizi dialog reaches outside itself, as one record of operations.
import { getVideoExportStatus } from "../ffmpeg-setup/ffmpegCommands";
import type { VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";
import type { ExportProgress, ExportResult, PackageExportJob } from "../packages/exportRecords";
import { cancelPortableZizi, exportPortableZizi } from "../packages/packageCalls";
import { open, save } from "../shell/dialog";
import { defaultHighlightFileName } from "./exportDialogText";
import { resolveSavedPlaylistRows } from "./highlightJobs";
import type { HighlightExportJob, HighlightExportResult } from "./types";
import { cancelHighlightVideo, exportHighlightVideo, revealHighlightVideo } from "./videoExportCalls";

export type ProgressHandler = (progress: ExportProgress) => void;

export interface ExportServices {
  status(): Promise<VideoExportStatus>;
  chooseFolder(): Promise<string | null>;
  chooseVideo(name: string): Promise<string | null>;
  package(
    job: PackageExportJob & { jobId: string },
    destination: string,
    folderName: string,
    onProgress: ProgressHandler,
  ): Promise<ExportResult>;
  resolve(playlistId: string): Promise<HighlightExportJob>;
  render(job: HighlightExportJob, outputPath: string, jobId: string, onProgress: ProgressHandler): Promise<HighlightExportResult>;
  cancelPackage(jobId: string): Promise<unknown>;
  cancelVideo(jobId: string): Promise<unknown>;
  reveal(path: string): Promise<unknown>;
}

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
  return {
    status: getVideoExportStatus,
    chooseFolder,
    chooseVideo,
    package: exportPortableZizi,
    resolve: (playlistId) => resolveSavedPlaylistRows(playlistId),
    render: exportHighlightVideo,
    cancelPackage: cancelPortableZizi,
    cancelVideo: cancelHighlightVideo,
    reveal: revealHighlightVideo,
    ...changes,
  };
}

/** The services the dialog uses unless it is given others. */
export const exportServices: ExportServices = createExportServices();
