// The player as the application's services hold it. Its code loads with the review's (the first
// opening of a game), so the first paint does not carry it; the review is composed only once the
// player has loaded, so every call the review makes finds it.
import type { ReviewController } from "../review/reviewController";
import type { ReviewPlayback } from "../review/reviewPlayback";
import type { PlayerController, PlayerDependencies } from "./playerController";
import { createSubscribers } from "../primitives/subscribers";

export interface PlayerServices {
  /** Loads the player's code and makes the player, once. */
  load(): Promise<PlayerController>;
  /** The player once loaded, else null. */
  loaded(): PlayerController | null;
  /** Tells when the player has loaded. */
  subscribe(callback: () => void): () => void;
  /** The player's side of the review; called only once the player has loaded. */
  reviewPlayback: Partial<ReviewPlayback>;
  /** Ends any held arrow-key playback (nothing to end before the player loads). */
  stopHeldKeyPlayback(): void;
}

export interface PlayerServiceDependencies extends Omit<PlayerDependencies, "review"> {
  /** The review controller once the review has loaded. */
  reviewController: () => ReviewController | null;
}

type PlayerMembers = "enabledAnglesForGame" | "firstAngleOfRow" | "lastAngleOfRow" | "enabledAngles" | "selectedAngle" | "setSelectedAngle" | "unloadVideo" | "stopPlayback" | "clearVirtualClipMarks" | "commitOpen" | "resetOnClose";

export function createPlayerServices(
  dependencies: PlayerServiceDependencies,
  loadPlayer: () => Promise<{ createPlayerController: typeof import("./playerController").createPlayerController; playerReviewOf: typeof import("./playerReview").playerReviewOf }> = async () => ({
    ...(await import("./playerController")),
    ...(await import("./playerReview")),
  }),
): PlayerServices {
  const subscribers = createSubscribers();
  let player: PlayerController | null = null;
  let loading: Promise<PlayerController> | null = null;
  const { reviewController, ...rest } = dependencies;

  function load(): Promise<PlayerController> {
    loading ??= loadPlayer().then((module) => {
      player = module.createPlayerController({ ...rest, review: module.playerReviewOf(reviewController) });
      subscribers.notify();
      return player;
    });
    return loading;
  }

  function required(): PlayerController {
    if (!player) throw new Error("The player is not loaded.");
    return player;
  }

  const member = <K extends PlayerMembers>(name: K) =>
    ((...args: Parameters<NonNullable<ReviewPlayback[K]>>) =>
      (required().reviewPlayback[name] as (...values: unknown[]) => unknown)(...args)) as unknown as ReviewPlayback[K];

  return {
    load,
    loaded: () => player,
    subscribe: subscribers.subscribe,
    reviewPlayback: {
      enabledAnglesForGame: member("enabledAnglesForGame"),
      firstAngleOfRow: member("firstAngleOfRow"),
      lastAngleOfRow: member("lastAngleOfRow"),
      enabledAngles: member("enabledAngles"),
      selectedAngle: member("selectedAngle"),
      setSelectedAngle: member("setSelectedAngle"),
      unloadVideo: member("unloadVideo"),
      stopPlayback: member("stopPlayback"),
      clearVirtualClipMarks: member("clearVirtualClipMarks"),
      commitOpen: member("commitOpen"),
      resetOnClose: member("resetOnClose"),
    },
    stopHeldKeyPlayback: () => player?.cancelArrowKeyPresses(),
  };
}
