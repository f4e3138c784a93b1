// The player's view as the root component places it: in the empty workspace or in the review.
import { Suspense, useCallback, useRef, useSyncExternalStore, type ComponentProps } from "react";
import { useReviewPaneSize } from "../player/useReviewPaneSize";
import { arePlaybackKeysBlocked } from "./keyboard";
import { PlaybackArea } from "./lazyViews";
import type { PlayerController } from "../player/playerController";
import { useReviewStateBesideSaveStatus } from "./appReview";
import type { AppServices } from "./services";

export interface PlaybackAreaContext {
  review: AppServices["review"];
  isGameOpen: boolean;
  isTutorialOpen: boolean;
  hasBlockingDialogOpen: boolean;
}

/**
 * The player (null until its code has loaded, with the review's), the review pane's size and the
 * player's view. The player's own changes (a time update) render its view, not the caller.
 */
export function usePlaybackArea(playerServices: AppServices["player"], context: PlaybackAreaContext) {
  const { review, isGameOpen, isTutorialOpen, hasBlockingDialogOpen } = context;
  const player = useSyncExternalStore(playerServices.subscribe, playerServices.loaded);
  const playerFrameRef = useRef<HTMLDivElement | null>(null);
  const pane = useReviewPaneSize(playerFrameRef);
  // The player itself tells its keys from others (its key table loads with it, not with the first
  // paint); here the window holds them back while the tour, a dialog or a text field has them.
  const isPlaybackKeyBlocked = useCallback(
    (event: KeyboardEvent) => arePlaybackKeysBlocked(event, { isTutorialOpen, isBlockingDialogOpen: hasBlockingDialogOpen }),
    [isTutorialOpen, hasBlockingDialogOpen],
  );
  const playbackArea = player ? (
    <Suspense fallback={null}>
      <ReviewPlaybackArea
        review={review}
        player={player}
        playerFrameRef={playerFrameRef}
        isKeyBlocked={isPlaybackKeyBlocked}
        {...(isGameOpen ? { pane } : {})}
      />
    </Suspense>
  ) : null;
  return { player, pane, playbackArea };
}

type ReviewPlaybackAreaProps = Omit<ComponentProps<typeof PlaybackArea>, "reviewState"> & {
  review: AppServices["review"];
  player: PlayerController;
};

/** The player's view over the review it follows: a review change renders it, not the root. */
function ReviewPlaybackArea({ review, ...props }: ReviewPlaybackAreaProps) {
  const reviewState = useReviewStateBesideSaveStatus(review);
  return <PlaybackArea {...props} reviewState={reviewState} />;
}
