import { shellInfo } from "./environment";

/**
 * The program's sentence when it cannot save to its data folder ("Velic Zizi cannot save to
 * <folder>: <reason>. Changes will not be kept."), set before the page loads; null when saving works.
 */
export function getDataFolderWarning(): string | null {
  const warning = shellInfo()?.dataFolderWarning;
  return typeof warning === "string" && warning !== "" ? warning : null;
}
