// Everything the Export Zizi dialog reaches outside itself, as one record of operations.
import { open, save } from "../shell/dialog";
import { defaultHighlightFileName } from "./exportDialogText";
import {
  cancelHighlightVideo,
  exportHighlightVideo,
  getVideoExportStatus,
  revealHighlightVideo,
} from "./videoExportCalls";
import type {
  ExportProgress,
  HighlightExportJob,
  HighlightExportResult,
  PackageExportJob,
  PackageExportResult,
  VideoExportStatus,
} from "./types";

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
  ): Promise<PackageExportResult>;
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

/** The services record; the package export, its cancel and the saved-playlist preparation come from their own modules. */
export function createExportServices(
  parts: Pick<ExportServices, "package" | "cancelPackage" | "resolve">,
): ExportServices {
  return {
    status: getVideoExportStatus,
    chooseFolder,
    chooseVideo,
    render: exportHighlightVideo,
    cancelVideo: cancelHighlightVideo,
    reveal: revealHighlightVideo,
    ...parts,
  };
}
