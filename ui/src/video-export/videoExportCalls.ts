// The page's calls of the video commands.
import * as videoShell from "../shell/videoExport";
import type { ExportProgress } from "../packages/exportRecords";
import type { HighlightExportJob, HighlightExportResult } from "./types";

/** Renders a highlight video; each progress message reaches onProgress in the order sent. */
export function exportHighlightVideo(
  job: HighlightExportJob,
  outputPath: string,
  jobId: string,
  onProgress: (progress: ExportProgress) => void,
): Promise<HighlightExportResult> {
  return videoShell.exportHighlightVideo({ ...job, outputPath, jobId }, (message) => onProgress(message as ExportProgress)) as Promise<HighlightExportResult>;
}

export function cancelHighlightVideo(jobId: string): Promise<null> {
  return videoShell.cancelHighlightVideo(jobId);
}

export function revealHighlightVideo(path: string): Promise<null> {
  return videoShell.revealHighlightVideo(path);
}
