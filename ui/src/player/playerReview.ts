// The review as the player reaches it, over the review controller of the open game (null while
// the review is not loaded) and the review's changes (told also when the review loads).
import type { ReviewController } from "../review/reviewController";
import type { PlayerReview } from "./playerController";

export function playerReviewOf(controller: () => ReviewController | null, subscribe: (callback: () => void) => () => void): PlayerReview {
  return {
    subscribe,
    state: () => controller()?.getSnapshot() ?? null,
    gameSession: () => controller()?.gameSession() ?? -1,
    rowSets: () => controller()?.rowSets() ?? null,
    selectRow: (row) => controller()?.selectRow(row),
    selectRowForPlayback: (id, scroll) => controller()?.selectRowForPlayback(id, scroll),
    showOverlay: (change) => controller()?.showPlayerChange(change),
    writeOverlay(overlay) {
      const current = controller();
      return current ? current.writeOverlay(overlay) : Promise.reject(new Error("No game is open."));
    },
  };
}
