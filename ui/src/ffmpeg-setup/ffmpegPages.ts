// Where FFmpeg is obtained. The same addresses as the native side's build settings.

/** The FFmpeg project's download page. */
export const FFMPEG_DOWNLOAD_PAGE = "https://ffmpeg.org/download.html";
/** The recommended page for Linux builds: the download page's section of Linux packages and builds. */
export const FFMPEG_RECOMMENDED_PAGE = "https://ffmpeg.org/download.html#build-linux";

/** The address without its section ("#...") part. */
export function addressWithoutSection(address: string): string {
  const hash = address.indexOf("#");
  return hash < 0 ? address : address.slice(0, hash);
}
