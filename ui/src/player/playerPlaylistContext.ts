// Favorites or saved-playlist playback as the player reads it. The playlists' part of the root
// component provides it around the views it draws the player in, so the player follows the
// cursor (its counter, the clip it may load) as soon as the cursor moves, without the root
// component drawing its whole tree anew. Without a provider there is no playlist playback.
import { createContext } from "react";
import type { PlaylistPlayback } from "./playerController";
import type { PlaylistPanelView } from "./usePlayback";

export interface PlayerPlaylist {
  /** The cursor as the player's navigation moves it. */
  playlist: PlaylistPlayback;
  /** The player's counter while a list plays, else null. */
  playlistView: PlaylistPanelView | null;
}

export const PlayerPlaylistContext = createContext<PlayerPlaylist | null>(null);
