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

/** True when both lists hold the same playlists (ids, names and clip ids) in the same order. */
export function sameGamePlaylistSummaries(left: readonly GamePlaylistSummary[], right: readonly GamePlaylistSummary[]): boolean {
  return (
    left.length === right.length &&
    left.every((playlist, position) => {
      const other = right[position] as GamePlaylistSummary;
      return (
        playlist.id === other.id &&
        playlist.name === other.name &&
        playlist.clipIds.length === other.clipIds.length &&
        playlist.clipIds.every((clipId, at) => clipId === other.clipIds[at])
      );
    })
  );
}

/**
 * The per-game playlists by game path, with the open game's entry taken from its live record so
 * a new cutup shows at once (under the path the map already uses for it, else the open folder).
 * The very same map when it already holds the live playlists, so opening a game whose cutups the
 * sidebar shows already redraws nothing there.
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
  if (keys.length > 0 && keys.every((key) => sameGamePlaylistSummaries(byGamePath.get(key) ?? [], live))) return byGamePath;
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
