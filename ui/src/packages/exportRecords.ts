// The records of a package or clip folder export as the page builds and sends them.

export type ExportTarget = "velic" | "hudl";

/** One media file of an export: copied whole, or cut when both times are given. */
export interface MediaOperation {
  sourcePath: string;
  relativePath: string;
  startSeconds?: number;
  endSeconds?: number;
}

/** An export as a builder produces it, before the dialog adds the job id and the destination. */
export interface PackageExportJob {
  target: ExportTarget;
  sourceRoot: string;
  files: MediaOperation[];
  metadataName: string;
  metadataContents: string;
  /** Present only when false: the clip folder leaves its breakdown out. */
  includeBreakdown?: false;
  jobId?: string;
}

/** The argument record of `export_portable_zizi`. */
export interface ExportZiziArgs extends PackageExportJob {
  destinationParent: string;
  folderName: string;
}

export interface ExportResult {
  outputPath: string;
  fileCount: number;
}

export type ExportProgressPhase =
  | "preparing"
  | "copying"
  | "rendering"
  | "writing_metadata"
  | "combining"
  | "finishing"
  | "complete";

export interface ExportProgress {
  phase: ExportProgressPhase;
  completed: number;
  total: number;
}
