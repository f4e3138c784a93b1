// The player as the application's services hold it. Its code loads with the review's (the first
// opening of a game), so the first paint does not carry it; the review is composed only once the
// player has loaded, with the loaded player's side of the review.
import type { ReviewController } from "../review/reviewController";
import type { PlayerController, PlayerDependencies } from "./playerController";
import { createSubscribers } from "../primitives/subscribers";

export interface PlayerServices {
  /** Loads the player's code and makes the player, once. */
  load(): Promise<PlayerController>;
  /** The player once loaded, else null. */
  loaded(): PlayerController | null;
  /** Tells when the player has loaded. */
  subscribe(callback: () => void): () => void;
  /** Ends any held arrow-key playback (nothing to end before the player loads). */
  stopHeldKeyPlayback(): void;
}

export interface PlayerServiceDependencies extends Omit<PlayerDependencies, "review"> {
  /** The review controller once the review has loaded. */
  reviewController: () => ReviewController | null;
  /** Tells of the review's loading and of every change of its state. */
  subscribeToReview(callback: () => void): () => void;
}

export function createPlayerServices(
  dependencies: PlayerServiceDependencies,
  // Both chunks are asked for at once: one after the other, the review's composition at start-up
  // waited for a fetch more.
  loadPlayer: () => Promise<{ createPlayerController: typeof import("./playerController").createPlayerController; playerReviewOf: typeof import("./playerReview").playerReviewOf }> = async () => {
    const [controller, review] = await Promise.all([import("./playerController"), import("./playerReview")]);
    return { createPlayerController: controller.createPlayerController, playerReviewOf: review.playerReviewOf };
  },
): PlayerServices {
  const subscribers = createSubscribers();
  let player: PlayerController | null = null;
  let loading: Promise<PlayerController> | null = null;
  const { reviewController, subscribeToReview, ...rest } = dependencies;

  function load(): Promise<PlayerController> {
    loading ??= loadPlayer().then((module) => {
      player = module.createPlayerController({ ...rest, review: module.playerReviewOf(reviewController, subscribeToReview) });
      subscribers.notify();
      return player;
    });
    return loading;
  }

  return {
    load,
    loaded: () => player,
    subscribe: subscribers.subscribe,
    stopHeldKeyPlayback: () => player?.cancelArrowKeyPresses(),
  };
}
