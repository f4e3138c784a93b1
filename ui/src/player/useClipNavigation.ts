// Moving between clips: hands the cursor of Favorites or saved-playlist playback to the player
// (never active until playlists give one), again whenever the playlist's view of it changes, so
// the player follows a move of the cursor; answers the player's moves.
import { useEffect } from "react";
import { inactivePlaylistPlayback, type PlayerController, type PlaylistPlayback } from "./playerController";

export interface ClipNavigation {
  stepClip: PlayerController["stepClip"];
  navigateRow: PlayerController["navigateRow"];
  jumpBySeconds: PlayerController["jumpBySeconds"];
  playRowOnDoubleClick: PlayerController["playRowOnDoubleClick"];
}

export function useClipNavigation(player: PlayerController, playlist: PlaylistPlayback = inactivePlaylistPlayback, playlistView: unknown = null): ClipNavigation {
  useEffect(() => {
    player.setPlaylistPlayback(playlist);
  }, [player, playlist, playlistView]);
  return {
    stepClip: player.stepClip,
    navigateRow: player.navigateRow,
    jumpBySeconds: player.jumpBySeconds,
    playRowOnDoubleClick: player.playRowOnDoubleClick,
  };
}
