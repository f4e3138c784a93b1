// The page's calls of the video commands.
import { Channel, invoke } from "../shell/bridge";
import type { ExportProgress } from "../packages/exportRecords";
import type { HighlightExportJob, HighlightExportResult } from "./types";

/** Renders a highlight video; each progress message reaches onProgress in the order sent. */
export function exportHighlightVideo(
  job: HighlightExportJob,
  outputPath: string,
  jobId: string,
  onProgress: (progress: ExportProgress) => void,
): Promise<HighlightExportResult> {
  return invoke<HighlightExportResult>("export_highlight_video", {
    args: { ...job, outputPath, jobId },
    onProgress: new Channel<ExportProgress>(onProgress),
  });
}

export function cancelHighlightVideo(jobId: string): Promise<null> {
  return invoke<null>("cancel_highlight_video", { jobId });
}

export function revealHighlightVideo(path: string): Promise<null> {
  return invoke<null>("reveal_highlight_video", { path });
}
