// What the Export Zizi dialog is given for the open game: the film itself as every export builder
// takes it, and the playlists it can export instead.
import { portableMetadataForExport } from "../data/filmSeasons";
import { pathBaseName } from "../primitives/paths";
import type { ZiziExportSource } from "../records/exportSource";
import type { GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { SavedPlaylist } from "../records/savedPlaylist";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { ExportPlaylistOption } from "../video-export/types";
import type { LoadedGame } from "./loadedGame";

/**
 * The open film: null while no game is open or its saved data are not loaded. `reviewRows` are
 * the rows before the saved data are merged; the details are completed from the workspace's
 * names once the settings are loaded.
 */
export function ziziExportSourceOf(
  game: Pick<LoadedGame, "gameFolder" | "clips" | "sourceVideos">,
  overlay: GameOverlay | null,
  reviewRows: ReviewRow[],
  settings: WorkspaceSettings | null,
): ZiziExportSource | null {
  if (game.gameFolder === "" || !overlay) return null;
  const stored = overlay.gameMetadata ?? {};
  const metadata = settings ? portableMetadataForExport(stored, settings) : stored;
  return {
    folder: game.gameFolder,
    name: metadata.displayName?.trim() || pathBaseName(game.gameFolder),
    clips: game.clips,
    sourceVideos: game.sourceVideos,
    rows: reviewRows,
    overlay,
    metadata,
  };
}

/** The saved playlists in stored order, then the open game's own playlists as "game:" + id. */
export function exportPlaylistOptions(savedPlaylists: readonly SavedPlaylist[], overlay: GameOverlay | null): ExportPlaylistOption[] {
  return [
    ...savedPlaylists.map((playlist): ExportPlaylistOption => ({ kind: "global", id: playlist.id, name: playlist.name, playlist })),
    ...(overlay?.playlists ?? []).map(
      (playlist): ExportPlaylistOption => ({ kind: "game", id: `game:${playlist.id}`, name: playlist.name, clipIds: [...playlist.clipIds] }),
    ),
  ];
}
