// The four FFmpeg commands of the native side. None takes arguments.
import { invoke } from "../shell/bridge";

/** Resolves and verifies FFmpeg anew; answers the status (never fails for FFmpeg reasons). */
export function getVideoExportStatus(): Promise<unknown> {
  return invoke<unknown>("get_video_export_status");
}

/** Opens the file dialog and verifies the chosen FFmpeg; null when the dialog was cancelled. */
export function chooseFfmpeg(): Promise<unknown> {
  return invoke<unknown>("choose_ffmpeg");
}

export function openFfmpegDownloadPage(): Promise<void> {
  return invoke<null>("open_ffmpeg_download_page").then(() => undefined);
}

export function openFfmpegRecommendedPage(): Promise<void> {
  return invoke<null>("open_ffmpeg_recommended_page").then(() => undefined);
}
