// The video export status as the page sees it: the native side's three states plus the
// page's own "not_checked" and "checking".

export type VideoExportStatusKind = "not_checked" | "checking" | "available" | "unavailable" | "not_configured";

export interface VideoExportStatus {
  status: VideoExportStatusKind;
  message: string;
  /** The verified or tried FFmpeg; null or absent when none is involved. */
  ffmpegPath?: string | null;
}

export const NOT_CHECKED_STATUS: VideoExportStatus = Object.freeze({
  status: "not_checked",
  message: "FFmpeg has not been checked yet.",
}) as VideoExportStatus;

const NATIVE_KINDS: ReadonlySet<string> = new Set(["available", "unavailable", "not_configured"]);

/**
 * Reads a status answered by the native side. Null when the value is not one: the native
 * side only ever answers "available", "unavailable" or "not_configured".
 */
export function normalizeVideoExportStatus(value: unknown): VideoExportStatus | null {
  if (typeof value !== "object" || value === null) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.status !== "string" || !NATIVE_KINDS.has(record.status)) return null;
  return {
    status: record.status as VideoExportStatusKind,
    message: typeof record.message === "string" ? record.message : "",
    ffmpegPath: typeof record.ffmpegPath === "string" ? record.ffmpegPath : null,
  };
}

export function videoExportStatusLabel(snapshot: Pick<VideoExportStatus, "status">): string {
  const status = snapshot.status;
  switch (status) {
    case "available":
      return "Ready";
    case "checking":
      return "Checking";
    case "not_configured":
      return "Not Configured";
    case "unavailable":
      return "Unavailable";
    case "not_checked":
      return "Not Checked";
    default: {
      const unknownStatus: never = status;
      return String(unknownStatus);
    }
  }
}
