// The records the video export reads from the page's other subsystems, written here with
// only the members this folder uses, and the video export's own records.

/** One clip video of a play (from the library scan). */
export interface ClipFile {
  name: string;
  path: string;
  clipNumber: number | null;
  angle: string;
}

/** A long recording without a clip number (from the library scan). */
export interface SourceVideo {
  name: string;
  path: string;
}

export interface BreakdownFile {
  name: string;
  path: string;
}

/** What one game folder holds (from the library scan); `ziziPackage` only for a film package. */
export interface ZiziScan {
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  breakdownFiles: BreakdownFile[];
  ziziPackage?: unknown;
}

export type ReviewRowKind = "physical" | "sourceVideo" | "metadata" | "virtual";

/** A row of a game's review table, as far as exports read it. */
export interface ReviewRow {
  id: string;
  rowKind: ReviewRowKind;
  status: "matched" | "unmatched";
  clipPath: string;
  clips: ClipFile[];
  values: Record<string, string>;
  sourceStartSeconds?: number;
  sourceEndSeconds?: number;
  sourceFilePath?: string;
  sourceFileName?: string;
}

/** A clip named across games. */
export interface ClipReference {
  gamePath: string;
  clipId: string;
}

/** A saved cross-game playlist of the workspace settings. */
export interface SavedPlaylist {
  id: string;
  name: string;
  items: ClipReference[];
}

export interface GamePlaylist {
  id: string;
  name: string;
  clipIds: string[];
}

/** The per-game saved data, as far as exports read it. */
export interface GameOverlay {
  gameFolderPath: string;
  playlists?: GamePlaylist[];
  [member: string]: unknown;
}

export type GameMetadata = Record<string, unknown>;

export interface WorkspaceSettings {
  globalPlaylists: SavedPlaylist[];
}

/** The open film as input of every export builder. */
export interface ZiziExportSource {
  folder: string;
  name: string;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  rows: ReviewRow[];
  overlay: GameOverlay;
  metadata: GameMetadata;
}

/** A playlist offered as export source: saved cross-game playlists first, then the film's own. */
export type ExportPlaylistOption =
  | { kind: "global"; id: string; name: string; playlist: SavedPlaylist }
  | { kind: "game"; id: string; name: string; clipIds: string[] };

/** The shape every highlight job is built from. */
export interface HighlightPlaylist {
  id: string;
  name: string;
  items: ClipReference[];
}

export type Quality = "standard" | "high";

export interface HighlightExportEntry {
  index: number;
  gamePath: string;
  clipId: string;
  sourcePath: string;
  angle: string;
  startSeconds: number;
  endSeconds: number | null;
  durationSeconds: number | null;
}

/** The Single Video job before it is sent; the dialog adds `quality`. */
export interface HighlightExportJob {
  playlistId: string;
  name: string;
  entries: HighlightExportEntry[];
  quality?: Quality;
}

export interface HighlightExportResult {
  outputPath: string;
  clipCount: number;
  durationSeconds: number | null;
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
  phase: ExportProgressPhase | string;
  completed: number;
  total: number;
}

export interface VideoExportStatus {
  status: "available" | "unavailable" | "not_configured";
  message: string;
  ffmpegPath: string | null;
}

/** A media file of a package or clip-folder job; only its times are read here. */
export interface PackageMediaOperation {
  startSeconds?: number;
  endSeconds?: number;
  [member: string]: unknown;
}

/** A film package or Hudl-compatible clip-folder job, as its builders return it. */
export interface PackageExportJob {
  files: PackageMediaOperation[];
  [member: string]: unknown;
}

/** The answer of a package or clip-folder export; only `outputPath` is read here. */
export interface PackageExportResult {
  outputPath: string;
  [member: string]: unknown;
}
