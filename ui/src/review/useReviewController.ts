import { useSyncExternalStore } from "react";
import type { ReviewController, ReviewState } from "./reviewController";

/** The review's current state; the component renders again on every change. */
export function useReviewController(controller: ReviewController): ReviewState {
  return useSyncExternalStore(controller.subscribe, controller.getSnapshot);
}
