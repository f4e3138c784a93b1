// The native side's FFmpeg commands. None takes arguments; answers come as sent, unread.
import { invoke } from "./bridge";

/** Resolves and verifies FFmpeg anew. */
export function getVideoExportStatus(): Promise<unknown> {
  return invoke<unknown>("get_video_export_status");
}

/** Opens the file dialog and verifies the chosen FFmpeg; null when the dialog was cancelled. */
export function chooseFfmpeg(): Promise<unknown> {
  return invoke<unknown>("choose_ffmpeg");
}

export function openFfmpegDownloadPage(): Promise<null> {
  return invoke<null>("open_ffmpeg_download_page");
}

export function openFfmpegRecommendedPage(): Promise<null> {
  return invoke<null>("open_ffmpeg_recommended_page");
}
