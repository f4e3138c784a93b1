// The player as the Favorites and saved-playlist playback see it. The player's code loads with the
// review's, so each call asks for the loaded player and does nothing before it is there.
import type { PlayerController } from "../player/playerController";
import type { SavedPlaylistsDependencies } from "./useSavedPlaylists";

export type LoadedPlayer = () => PlayerController | null;

/** Pausing, held arrow keys, the navigation mode, time jumps and restarts of the loaded player. */
export function playlistModePlayerOf(loaded: LoadedPlayer): SavedPlaylistsDependencies["player"] {
  return {
    cancelArrowKeyPresses: () => loaded()?.cancelArrowKeyPresses(),
    pause: () => loaded()?.pause(),
    setNavigationMode: (mode, fixed) => loaded()?.setNavigationMode(mode, fixed),
    setPendingTimeSeek: (rowId, seek) => loaded()?.setPendingTimeSeek({ rowId, position: seek.position, seconds: seek.seconds }),
    restartClip: () => loaded()?.restartClip(),
  };
}

/** The angle calls of the loaded player; no angles before it is there. */
export function playlistAnglesOf(loaded: LoadedPlayer): SavedPlaylistsDependencies["playback"] {
  const angles = () => loaded()?.reviewPlayback;
  return {
    firstAngleOfRow: (row, enabled) => angles()?.firstAngleOfRow?.(row, enabled) ?? "",
    lastAngleOfRow: (row, enabled) => angles()?.lastAngleOfRow?.(row, enabled) ?? "",
    enabledAngles: () => angles()?.enabledAngles?.() ?? [],
    setSelectedAngle: (angle) => angles()?.setSelectedAngle?.(angle),
  };
}
