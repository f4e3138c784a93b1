// The player above the review: the panel and the pane resizer, with the window's playback keys.
// It loads with the player's code; it renders again on the player's changes (a time update),
// while the root component and the review table do not.
import { useContext, type RefObject } from "react";
import type { ReviewState } from "../review/reviewController";
import type { PlayerController } from "./playerController";
import { PlayerPlaylistContext } from "./playerPlaylistContext";
import { ReviewPaneResizer } from "./ReviewPaneResizer";
import { usePlayback } from "./usePlayback";
import { usePlaybackKeys } from "./usePlaybackKeys";
import type { ReviewPaneSize } from "./useReviewPaneSize";
import { VideoPlayerPanel } from "./VideoPlayerPanel";

export interface PlaybackAreaProps {
  player: PlayerController;
  reviewState: ReviewState | null;
  playerFrameRef: RefObject<HTMLDivElement | null>;
  /** True when a key belongs to a dialog, the tour or a text field rather than to playback. */
  isKeyBlocked: (event: KeyboardEvent) => boolean;
  /** The pane size of the root component; without it (no game open) no resizer is shown. */
  pane?: Pick<ReviewPaneSize, "isResizingReviewPane" | "startReviewPaneResize" | "resetReviewPaneSize">;
}

export function PlaybackArea({ player, reviewState, playerFrameRef, isKeyBlocked, pane }: PlaybackAreaProps) {
  // Favorites or a saved playlist being played, from the playlists around the player.
  const playing = useContext(PlayerPlaylistContext);
  const { panelProps } = usePlayback({ player, reviewState, playerFrameRef, playlistView: playing?.playlistView ?? null });
  usePlaybackKeys(player, isKeyBlocked, reviewState?.isEditDataModeEnabled ?? false);
  return (
    <>
      <VideoPlayerPanel {...panelProps} />
      {pane ? (
        <ReviewPaneResizer isResizing={pane.isResizingReviewPane} onPointerDown={pane.startReviewPaneResize} onReset={pane.resetReviewPaneSize} />
      ) : null}
    </>
  );
}
