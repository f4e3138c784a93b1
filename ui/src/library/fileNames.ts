// File-name rules the scan needs: numbered clips, camera angles, videos and breakdowns.

const clipNumberPattern = /(?<![A-Za-z0-9_])clip\s*0*(\d+)\b/i;
const anglePattern = /^(.*?)\s*[-_]\s*clip\s*0*\d+\b/i;

export function clipNumberFromFileName(fileName: string): number | null {
  const match = clipNumberPattern.exec(fileName);
  return match ? Number.parseInt(match[1], 10) : null;
}

export function angleFromClipFileName(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const stem = dot >= 0 ? fileName.slice(0, dot) : fileName;
  const match = anglePattern.exec(stem);
  const angle = match ? match[1].trim().replace(/\s+/g, " ") : "";
  return angle || "Unknown";
}

export function isMp4FileName(fileName: string): boolean {
  return fileName.toLowerCase().endsWith(".mp4");
}

export function isBreakdownFileName(fileName: string): boolean {
  const lower = fileName.toLowerCase();
  return lower.endsWith(".xlsx") || lower.endsWith(".xls") || lower.endsWith(".csv");
}
