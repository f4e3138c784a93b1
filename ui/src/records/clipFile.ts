// Clip files and source videos of a game folder, and the rules that read a clip file's name:
// its clip number, its camera angle and whether it is an MP4 file. The library scan, the
// breakdown matcher and the film packages all read names by these rules.

export interface ClipFile {
  name: string;
  path: string;
  clipNumber: number;
  angle: string;
}

export interface SourceVideo {
  name: string;
  path: string;
}

export interface BreakdownFile {
  name: string;
  path: string;
}

const clipNumberPattern = /\bclip\s*0*(\d+)\b/i;
const anglePattern = /^\s*(.+?)\s*[-_]\s*clip\s*0*\d+\b/i;

/** The clip number of a clip file name, or null for a source video. */
export function clipNumberFromFileName(fileName: string): number | null {
  const match = clipNumberPattern.exec(fileName);
  return match ? Number.parseInt(match[1] as string, 10) : null;
}

/** The camera angle of a clip file name, "Unknown" when the name carries none. */
export function angleFromClipFileName(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const stem = dot >= 0 ? fileName.slice(0, dot) : fileName;
  const match = anglePattern.exec(stem);
  const angle = match ? (match[1] as string).trim().replace(/\s+/g, " ") : "";
  return angle === "" ? "Unknown" : angle;
}

export function isMp4FileName(fileName: string): boolean {
  return fileName.toLowerCase().endsWith(".mp4");
}
