// The game review as the root component and the other subsystems reach it. The review's code
// loads on first use (the first opening, the start-up reopen or a queued write); until then no
// game is open and the state reads null.
import type { GameOverlay } from "../records/gameData";
import type { OpenGameOptions } from "../records/openGame";
import type { OverlaySaveQueue } from "../review/overlaySaveQueue";
import type { ReviewController, ReviewState } from "../review/reviewController";
import type { ComposedReview, ReviewCompositionDependencies } from "./reviewComposition";
import { createSubscribers } from "../primitives/subscribers";

export interface ReviewServices {
  /** Loads the review's code and composes it, once; every call answers the same controller and queue. */
  load(): Promise<ComposedReview>;
  /** The controller and queue once loaded, else null. */
  loaded(): ComposedReview | null;
  /** Tells when the review has loaded and after every change of its state. */
  subscribe(callback: () => void): () => void;
  /** The review state; null until the review has loaded (no game is open then). */
  getState(): ReviewState | null;
  /** Opens a game folder into the review (`ReviewController.openGame`); true when it opened. */
  openGame(gameFolder: string, options?: OpenGameOptions): Promise<boolean>;
  /** Closes the open game and forgets it as the last opened one; nothing to do before the review loads. */
  closeGame(): void;
  /** Appends a write of a game's record to the one write queue (`OverlaySaveQueue.enqueueOverlaySave`). */
  enqueueOverlaySave(overlay: GameOverlay): Promise<GameOverlay>;
}

export type { ComposedReview, OverlaySaveQueue, ReviewController, ReviewState };

/** Loads the review's code (and what it is composed with) and answers how to compose it. */
export type LoadReviewComposition = () => Promise<{ composeReview: (dependencies: ReviewCompositionDependencies) => ComposedReview }>;

export function createReviewServices(dependencies: ReviewCompositionDependencies, loadComposition: LoadReviewComposition): ReviewServices {
  const subscribers = createSubscribers();
  let composed: ComposedReview | null = null;
  let loading: Promise<ComposedReview> | null = null;

  function load(): Promise<ComposedReview> {
    loading ??= loadComposition().then((module) => {
      composed = module.composeReview(dependencies);
      composed.controller.subscribe(subscribers.notify);
      subscribers.notify();
      return composed;
    });
    return loading;
  }

  return {
    load,
    loaded: () => composed,
    subscribe: subscribers.subscribe,
    getState: () => composed?.controller.getSnapshot() ?? null,
    openGame: async (gameFolder, options) => (await load()).controller.openGame(gameFolder, options),
    closeGame: () => composed?.controller.closeGame(),
    enqueueOverlaySave: async (overlay) => (await load()).queue.enqueueOverlaySave(overlay),
  };
}
