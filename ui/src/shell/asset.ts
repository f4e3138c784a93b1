import { shellInfo } from "./environment";

/** The URL through which the web view reads a local file. Fails outside the program's window. */
export function convertFileSrc(path: string): string {
  const info = shellInfo();
  if (!info) throw new Error("Local files can only be played inside Velic Zizi.");
  return `${info.assetOrigin}/${encodeURIComponent(path)}`;
}
