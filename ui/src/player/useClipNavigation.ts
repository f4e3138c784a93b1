// Moving between clips: hands the cursor of Favorites or saved-playlist playback to the player
// (never active until playlists give one) and answers the player's moves.
import { useEffect } from "react";
import { inactivePlaylistPlayback, type PlayerController, type PlaylistPlayback } from "./playerController";

export interface ClipNavigation {
  stepClip: PlayerController["stepClip"];
  navigateRow: PlayerController["navigateRow"];
  jumpBySeconds: PlayerController["jumpBySeconds"];
  playRowOnDoubleClick: PlayerController["playRowOnDoubleClick"];
}

export function useClipNavigation(player: PlayerController, playlist: PlaylistPlayback = inactivePlaylistPlayback): ClipNavigation {
  useEffect(() => {
    player.setPlaylistPlayback(playlist);
  }, [player, playlist]);
  return {
    stepClip: player.stepClip,
    navigateRow: player.navigateRow,
    jumpBySeconds: player.jumpBySeconds,
    playRowOnDoubleClick: player.playRowOnDoubleClick,
  };
}
