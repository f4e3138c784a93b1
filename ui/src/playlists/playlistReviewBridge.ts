// The playlists' members of the review's injected playback interface. The review is composed
// before the root component's playlist hooks exist, so it is handed these forwarding members,
// which the hooks connect to once they run.
import type { ReviewPlayback } from "../review/reviewPlayback";
import { gamePlaylistRows } from "./gamePlaylists";

export type PlaylistPlaybackMembers = Pick<
  ReviewPlayback,
  "leavePlaylistModes" | "isInPlaylistMode" | "removeCrossGameItem" | "markGameUnavailable" | "gamePlaylistRows"
>;

export type PlaylistModeHandlers = Pick<ReviewPlayback, "leavePlaylistModes" | "isInPlaylistMode" | "removeCrossGameItem" | "markGameUnavailable">;

export interface PlaylistReviewBridge {
  /** What the review is composed with. */
  playback: PlaylistPlaybackMembers;
  /** Points the members at the root component's current handlers. */
  connect(handlers: PlaylistModeHandlers): void;
}

export function createPlaylistReviewBridge(): PlaylistReviewBridge {
  let handlers: PlaylistModeHandlers | null = null;
  return {
    playback: {
      leavePlaylistModes: () => handlers?.leavePlaylistModes(),
      isInPlaylistMode: () => handlers?.isInPlaylistMode() ?? false,
      removeCrossGameItem: (reference) => handlers?.removeCrossGameItem(reference),
      markGameUnavailable: (gamePath) => handlers?.markGameUnavailable(gamePath),
      gamePlaylistRows: (playlist, rows) => gamePlaylistRows(playlist, rows),
    },
    connect(next) {
      handlers = next;
    },
  };
}
