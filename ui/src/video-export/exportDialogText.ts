// Texts and small path helpers of the Export Zizi dialog.

export const exportPhaseLabels: Readonly<Record<string, string>> = {
  preparing: "Preparing",
  copying: "Copying clips",
  rendering: "Rendering clips",
  writing_metadata: "Writing breakdown",
  combining: "Combining video",
  finishing: "Finishing",
  complete: "Complete",
};

/** The label of a progress phase; empty for a phase without one. */
export function exportPhaseLabel(phase: string): string {
  return Object.prototype.hasOwnProperty.call(exportPhaseLabels, phase) ? exportPhaseLabels[phase] : "";
}

/** The file name offered in the save dialog for a highlight video. */
export function defaultHighlightFileName(name: string): string {
  const replaced = name.trim().replace(/[<>:/\\|?*"\u0000-\u001f]/g, "-");
  const trimmed = replaced.replace(/[. ]+$/, "");
  return `${trimmed || "Highlights"}.mp4`;
}

/** The path as given when it ends in ".mp4" in any case, else with ".mp4" appended. */
export function ensureMp4Extension(path: string): string {
  return path.toLowerCase().endsWith(".mp4") ? path : `${path}.mp4`;
}

/** Where a folder export lands: the destination without trailing separators, "/", the folder name. */
export function folderOutputLine(destination: string, folderName: string): string {
  return `${destination.replace(/[/\\]+$/, "")}/${folderName}`;
}
