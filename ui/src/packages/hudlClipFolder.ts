// The Hudl-compatible clip folder: one MP4 per clip and angle named "<Angle> - clip <NNNN>.mp4",
// and "breakdown.csv" with Hudl's column labels.
import type { ReviewRow } from "../records/reviewRow";
import { csvLine } from "../breakdown/csvExport";
import { fieldCsvLabel, headerNameKey, matchProfileField } from "../breakdown/sportProfiles";
import { isSportProfileId } from "../records/sportProfileId";
import { normalizeGamePath } from "../records/gameData";
import type { ZiziExportSource } from "../records/exportSource";
import type { MediaOperation, PackageExportJob } from "./exportRecords";
import { exportableReviewRows } from "./manifest";
import { isReservedDeviceName, requireSegmentBounds } from "./packageRules";

/** A name usable as a file or folder name on every desktop system. */
export function safeFileName(text: string): string {
  const cleaned = text
    .replace(/[<>:/\\|?*"\u0000-\u001f]/g, "-")
    .replace(/[. ]+$/, "")
    .trim();
  if (!cleaned || isReservedDeviceName(cleaned)) return "Zizi";
  return cleaned.slice(0, 120);
}

export interface HudlClipExportOptions {
  /** False leaves "breakdown.csv" out of the folder. */
  includeBreakdown?: boolean;
  /** The rows of one per-game playlist; absent means the whole film. */
  rows?: ReviewRow[];
}

const rowMappingKeys = new Set(["clip#", "clipnumber", "play#", "playnumber"]);

function clipBaseName(angle: string): string {
  return safeFileName(angle.trim() ? angle : "Angle").replace(/\bclip\s*(?=[0-9])/gi, "Clip-");
}

function isTrimmed(row: ReviewRow): boolean {
  return (
    row.rowKind === "virtual" ||
    (row.rowKind === "sourceVideo" && row.sourceStartSeconds != null && row.sourceEndSeconds != null)
  );
}

/** Builds the Individual Clips export of the open film; throws one error with one message. */
export function buildHudlClipExport(source: ZiziExportSource, options: HudlClipExportOptions = {}): PackageExportJob {
  const rows = options.rows ?? exportableReviewRows(source);
  if (rows.some((row) => row.rowKind === "metadata")) {
    throw new Error(
      "Resolve unmatched breakdown rows before Hudl-compatible export, or use an Velic Zizi Package to preserve them.",
    );
  }
  if (!options.rows) {
    for (const video of source.sourceVideos) {
      const key = normalizeGamePath(video.path);
      const covered = rows.some((row) => isTrimmed(row) && normalizeGamePath(row.sourceFilePath ?? "") === key);
      if (!covered) {
        throw new Error(
          "Create virtual clips with Mark In / Mark Out for each source video before exporting a Hudl-compatible package.",
        );
      }
    }
  }
  const exported = rows.filter((row) => row.rowKind === "physical" || isTrimmed(row));
  if (exported.length === 0) throw new Error("This film has no clips to export.");

  const columns: string[] = [];
  const seenColumns = new Set<string>();
  for (const row of exported) {
    for (const name of Object.keys(row.values)) {
      if (seenColumns.has(name) || rowMappingKeys.has(headerNameKey(name))) continue;
      seenColumns.add(name);
      columns.push(name);
    }
  }

  const settingsSport = source.overlay.settings.sportProfileId;
  const metadataSport = source.metadata.sportProfileId;
  const sport = isSportProfileId(settingsSport) ? settingsSport : isSportProfileId(metadataSport) ? metadataSport : "football";
  const usedKeys = new Set(["clip#", "play#"]);
  const labels = columns.map((column) => {
    const field = matchProfileField(sport, column, true);
    const first = field ? fieldCsvLabel(field, "hudl") : column;
    let label = first;
    for (let n = 2; usedKeys.has(headerNameKey(label)); n += 1) label = `${first} ${n}`;
    usedKeys.add(headerNameKey(label));
    return label;
  });

  const files: MediaOperation[] = [];
  const lines = [csvLine(["Clip #", "PLAY #", ...labels])];
  exported.forEach((row, index) => {
    const number = index + 1;
    const timed = row.rowKind === "virtual" || row.sourceStartSeconds != null || row.sourceEndSeconds != null;
    const bounds = timed ? requireSegmentBounds(row.sourceStartSeconds, row.sourceEndSeconds) : null;
    if (row.clips.length === 0) throw new Error("A clip has no playable media.");
    const paddedNumber = String(number).padStart(4, "0");
    const usedNames = new Set<string>();
    for (const clip of row.clips) {
      const base = clipBaseName(clip.angle ?? "");
      let name = `${base} - clip ${paddedNumber}.mp4`;
      for (let m = 2; usedNames.has(name.toLowerCase()); m += 1) name = `${base} ${m} - clip ${paddedNumber}.mp4`;
      usedNames.add(name.toLowerCase());
      const operation: MediaOperation = { sourcePath: clip.path, relativePath: name };
      if (bounds) {
        operation.startSeconds = bounds.start;
        operation.endSeconds = bounds.end;
      }
      files.push(operation);
    }
    lines.push(csvLine([number, row.playNumber ?? "", ...columns.map((column) => (Object.hasOwn(row.values, column) ? row.values[column] : ""))]));
  });

  const job: PackageExportJob = {
    target: "hudl",
    sourceRoot: source.folder,
    files,
    metadataName: "breakdown.csv",
    metadataContents: `\uFEFF${lines.join("\r\n")}`,
  };
  if (options.includeBreakdown === false) job.includeBreakdown = false;
  return job;
}
