// Where FFmpeg is obtained. The same addresses as the native side's build settings.

/** The FFmpeg project's download page. */
export const FFMPEG_DOWNLOAD_PAGE = "https://ffmpeg.org/download.html";
/** The recommended build provider's page, at its section of release builds. */
export const FFMPEG_RECOMMENDED_PAGE = "https://www.gyan.dev/ffmpeg/builds/#release-builds";
/** The provider of the recommended build, named in the set-up advice. */
export const FFMPEG_RECOMMENDED_PROVIDER = "gyan.dev";

/** The address without its section ("#...") part. */
export function addressWithoutSection(address: string): string {
  const hash = address.indexOf("#");
  return hash < 0 ? address : address.slice(0, hash);
}
