// The video export's own records: the playlists offered for export and the highlight job with
// its entries and result.
import type { ClipReference, SavedPlaylist } from "../records/savedPlaylist";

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
