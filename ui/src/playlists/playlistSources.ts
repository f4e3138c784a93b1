// What the sidebar and the Export Zizi dialog read of the playlists: the open game's per-game
// playlists taken from its live record, and the playlists offered for export.
import { samePath } from "../primitives/paths";
import type { GameOverlay } from "../records/gameData";
import type { SavedPlaylist } from "../records/savedPlaylist";
import type { ExportPlaylistOption } from "../video-export/types";

export interface GamePlaylistSummary {
  id: string;
  name: string;
  clipIds: string[];
}

/**
 * The per-game playlists by game path, with the open game's entry taken from its live record so
 * a new cutup shows at once (under the path the map already uses for it, else the open folder).
 */
export function playlistsWithLiveGame(
  byGamePath: ReadonlyMap<string, GamePlaylistSummary[]>,
  gameFolder: string,
  overlay: GameOverlay | null,
): ReadonlyMap<string, GamePlaylistSummary[]> {
  if (gameFolder === "" || !overlay || !samePath(overlay.gameFolderPath, gameFolder)) return byGamePath;
  const live = overlay.playlists.map(({ id, name, clipIds }) => ({ id, name, clipIds: [...clipIds] }));
  const next = new Map(byGamePath);
  const keys = [...next.keys()].filter((path) => samePath(path, gameFolder));
  if (keys.length === 0) next.set(gameFolder, live);
  for (const key of keys) next.set(key, live);
  return next;
}

/** The playlists the Export Zizi dialog offers: saved playlists first, then the open film's own as "game:<id>". */
export function exportPlaylistOptions(saved: readonly SavedPlaylist[], overlay: GameOverlay | null): ExportPlaylistOption[] {
  return [
    ...saved.map((playlist): ExportPlaylistOption => ({ kind: "global", id: playlist.id, name: playlist.name, playlist })),
    ...(overlay?.playlists ?? []).map(
      (playlist): ExportPlaylistOption => ({ kind: "game", id: `game:${playlist.id}`, name: playlist.name, clipIds: [...playlist.clipIds] }),
    ),
  ];
}
