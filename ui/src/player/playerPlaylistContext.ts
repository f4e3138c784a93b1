// Favorites or saved-playlist playback as the panel shows it. The playlists' part of the root
// component provides it around the views it draws the player in, so the panel's counter follows
// the cursor as soon as it moves, without the root component drawing its whole tree anew.
// Without a provider no list plays. (The player itself reads the cursor from its store.)
import { createContext } from "react";
import type { PlaylistPanelView } from "./usePlayback";

export interface PlayerPlaylist {
  /** The player's counter while a list plays, else null. */
  playlistView: PlaylistPanelView | null;
}

export const PlayerPlaylistContext = createContext<PlayerPlaylist | null>(null);
