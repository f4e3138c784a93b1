// Small records for the video export's tests.
import type { ClipFile, ReviewRow, ZiziExportSource } from "./types";

export function clip(angle: string, path: string, clipNumber: number | null = 1): ClipFile {
  return { name: path.split("/").pop() ?? path, path, clipNumber, angle };
}

export function row(id: string, changes: Partial<ReviewRow> = {}): ReviewRow {
  return {
    id,
    rowKind: "physical",
    status: "matched",
    clipPath: `/films/Game 1/Wide - ${id}.mp4`,
    clips: [clip("Wide", `/films/Game 1/Wide - ${id}.mp4`)],
    values: {},
    ...changes,
  };
}

export function filmSource(rows: ReviewRow[], changes: Partial<ZiziExportSource> = {}): ZiziExportSource {
  return {
    folder: "/films/Game 1",
    name: "Game 1",
    clips: [],
    sourceVideos: [],
    rows,
    overlay: { gameFolderPath: "/films/Game 1" },
    metadata: {},
    ...changes,
  };
}

/** Package formats whose exportable rows are the source's rows as they stand. */
export const plainFormats = {
  exportableReviewRows: (source: ZiziExportSource) => source.rows,
  buildZiziPackageExport: () => ({ target: "velic", files: [{ sourcePath: "/films/Game 1/a.mp4" }] }),
  buildHudlClipExport: (_source: ZiziExportSource, options: { includeBreakdown: boolean; rows?: ReviewRow[] }) => ({
    target: "hudl",
    includeBreakdown: options.includeBreakdown,
    files: (options.rows ?? _source.rows).map((item) =>
      item.rowKind === "virtual"
        ? { sourcePath: item.clipPath, startSeconds: item.sourceStartSeconds, endSeconds: item.sourceEndSeconds }
        : { sourcePath: item.clipPath },
    ),
  }),
  safeFileName: (text: string) => text.replace(/[<>:"/\\|?*]/g, "-"),
};
