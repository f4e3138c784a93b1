// The four FFmpeg commands of the native side. None takes arguments.
import * as ffmpegShell from "../shell/ffmpeg";
import { normalizeVideoExportStatus, type VideoExportStatus } from "./videoExportStatus";

/** Resolves and verifies FFmpeg anew; the status (a missing or broken FFmpeg is a status, not an error). */
export async function getVideoExportStatus(): Promise<VideoExportStatus> {
  const status = normalizeVideoExportStatus(await ffmpegShell.getVideoExportStatus());
  if (!status) throw "FFmpeg verification could not finish. Try again.";
  return status;
}

/** Opens the file dialog and verifies the chosen FFmpeg; null when the dialog was cancelled. */
export async function chooseFfmpeg(): Promise<VideoExportStatus | null> {
  const answer = await ffmpegShell.chooseFfmpeg();
  if (answer === null || answer === undefined) return null;
  const status = normalizeVideoExportStatus(answer);
  if (!status) throw "FFmpeg selection could not finish. Try again.";
  return status;
}

export async function openFfmpegDownloadPage(): Promise<void> {
  await ffmpegShell.openFfmpegDownloadPage();
}

export async function openFfmpegRecommendedPage(): Promise<void> {
  await ffmpegShell.openFfmpegRecommendedPage();
}
