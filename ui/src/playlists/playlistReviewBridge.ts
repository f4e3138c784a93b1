// The playlists' side of the review's playback interface. The review may be composed before the
// playlists' code has loaded (a game reopened at start-up), so the application's services give it
// these members, which the playlists connect to once they run. Until then no playlist mode is on
// and no per-game playlist can be active. This module stays free of the review's code (it is part
// of the first paint).
import type { PlaylistReviewPlayback } from "../review/reviewPlayback";

export type PlaylistPlaybackMembers = PlaylistReviewPlayback;

export interface PlaylistReviewBridge {
  /** What the review is composed with. */
  playback: PlaylistPlaybackMembers;
  /** Points the members at the playlists' current handlers. */
  connect(handlers: PlaylistPlaybackMembers): void;
}

export function createPlaylistReviewBridge(): PlaylistReviewBridge {
  let handlers: PlaylistPlaybackMembers | null = null;
  return {
    playback: {
      leavePlaylistModes: () => handlers?.leavePlaylistModes(),
      isInPlaylistMode: () => handlers?.isInPlaylistMode() ?? false,
      removeCrossGameItem: (reference) => handlers?.removeCrossGameItem(reference),
      markGameUnavailable: (gamePath) => handlers?.markGameUnavailable(gamePath),
      gamePlaylistRows: (playlist, rows) => handlers?.gamePlaylistRows(playlist, rows) ?? [],
    },
    connect(next) {
      handlers = next;
    },
  };
}
