// What the library sidebar shows of the review: the open game's folder and its breakdown choice.
// The root component subscribes to this slice alone for the sidebar, so a review change that the
// sidebar does not show (a selection, a cell edit) does not draw it again.
import type { BreakdownFile } from "../records/clipFile";
import { shallowEqual, useStoreSlice } from "../primitives/useStoreSlice";
import type { ReviewServices, ReviewState } from "./reviewServices";

export interface SidebarReview {
  /** The open game's folder, "" when none. */
  gameFolder: string;
  breakdownFiles: BreakdownFile[];
  selectedBreakdownFile: string;
  breakdownReadWarning: string;
  isZiziPackage: boolean;
}

const noBreakdownFiles: BreakdownFile[] = [];

export function sidebarReviewOf(state: ReviewState | null): SidebarReview {
  const loadedGame = state?.loadedGame;
  return {
    gameFolder: loadedGame?.gameFolder ?? "",
    breakdownFiles: loadedGame?.breakdownFiles ?? noBreakdownFiles,
    selectedBreakdownFile: loadedGame?.breakdownFile ?? "",
    breakdownReadWarning: state?.breakdownReadWarning ?? "",
    isZiziPackage: loadedGame?.packageRows !== undefined,
  };
}

export function useSidebarReview(review: Pick<ReviewServices, "subscribe" | "getState">): SidebarReview {
  return useStoreSlice(review.subscribe, review.getState, sidebarReviewOf, shallowEqual);
}
