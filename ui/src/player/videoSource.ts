// The URL through which the video element reads a clip file. A path is never handed to the
// element as it is: it would resolve against the page's own origin (or name another host), so a
// path that cannot be converted gives no URL and the conversion's sentence instead.
import { convertFileSrc } from "../shell/asset";
import { errorMessageText } from "../primitives/errors";

export interface VideoSource {
  url: string;
  /** Why no URL could be made; "" when there is a URL or no path. */
  error: string;
}

export function videoSource(path: string, convert: (path: string) => string = convertFileSrc): VideoSource {
  if (path === "") return { url: "", error: "" };
  try {
    return { url: convert(path), error: "" };
  } catch (error) {
    return { url: "", error: errorMessageText(error) };
  }
}

/** The asset URL of a clip path; "" for an empty path or when it cannot be converted. */
export function videoSourceUrl(path: string, convert?: (path: string) => string): string {
  return videoSource(path, convert).url;
}
