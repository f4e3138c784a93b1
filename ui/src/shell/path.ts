import { invoke } from "./bridge";

export type KnownDirectory = "document" | "desktop" | "appData";

export function resolveDirectory(directory: KnownDirectory): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory });
}

export const documentDir = (): Promise<string> => resolveDirectory("document");
export const desktopDir = (): Promise<string> => resolveDirectory("desktop");
export const appDataDir = (): Promise<string> => resolveDirectory("appData");

/** Joins path segments with "/", dropping duplicate separators at the joins. */
export function join(...parts: string[]): string {
  return parts
    .filter((part) => part.length > 0)
    .map((part, index) => (index === 0 ? part.replace(/[\\/]+$/, "") : part.replace(/^[\\/]+|[\\/]+$/g, "")))
    .join("/");
}
