// Text rules shared by the package builders and the package validation: relative media
// paths, texts that look like local paths, private columns and segment bounds.
import { headerNameKey } from "../breakdown/sportProfiles";
import { isPathLike } from "../primitives/paths";

export const invalidPackagePrefix = "Invalid Velic Zizi package: ";

/** Throws the package error with this reason. */
export function invalidPackage(reason: string): never {
  throw new Error(invalidPackagePrefix + reason);
}

/** Throws the package error with the reason unless the condition holds. */
export function requirePackage(condition: unknown, reason: string): asserts condition {
  if (!condition) invalidPackage(reason);
}

const reservedDeviceName = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$/i;
const forbiddenNameCharacter = /[<>:\\|?*"\u0000-\u001f]/;

export function isReservedDeviceName(name: string): boolean {
  return reservedDeviceName.test(name);
}

/** The page's rule for a package-relative path; throws "unsafe relative media path". */
export function checkPackageRelativePath(text: unknown): string {
  requirePackage(typeof text === "string" && text.length <= 500, "unsafe relative media path");
  for (const component of text.split("/")) {
    requirePackage(
      component !== "" &&
        component !== "." &&
        component !== ".." &&
        !forbiddenNameCharacter.test(component) &&
        !/[. ]$/.test(component) &&
        !isReservedDeviceName(component),
      "unsafe relative media path",
    );
  }
  return text;
}

const utf8 = new TextEncoder();

/** The native reader's stricter limits: 500 UTF-8 bytes and no C1 control characters. */
export function passesNativePathLimits(text: string): boolean {
  return utf8.encode(text).length <= 500 && !/[\u007f-\u009f]/.test(text);
}

export const portableTextLimit = 100_000;

export function isPortableText(value: unknown): value is string {
  return typeof value === "string" && value.length <= portableTextLimit && !isPathLike(value);
}

const privateKeyPattern =
  /^(userfavorite|usernote|usernotes|usertag|usertags|favorite|favorites|coachnote|coachnotes|note|notes|tag|tags|hidden|hiddenrow|hiddenstate|hiddenrowstate|playlist|playlists|ffmpeg|ffmpegpath|appdatapath|updater|updaterstate|sourcefilepath)[0-9]*$/;

/** A column that carries the user's private data or local settings. */
export function isPrivateColumn(name: string): boolean {
  return privateKeyPattern.test(headerNameKey(name));
}

export const forbiddenKeys = new Set(["__proto__", "constructor", "prototype"]);

/** Both bounds finite with 0 <= start < end; throws "invalid source-video boundaries". */
export function requireSegmentBounds(start: unknown, end: unknown): { start: number; end: number } {
  requirePackage(
    typeof start === "number" &&
      typeof end === "number" &&
      Number.isFinite(start) &&
      Number.isFinite(end) &&
      start >= 0 &&
      start < end,
    "invalid source-video boundaries",
  );
  return { start, end };
}
