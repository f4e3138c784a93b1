import { useSyncExternalStore } from "react";
import { equalBesides, useStoreSlice } from "../primitives/useStoreSlice";
import type { ReviewController, ReviewState } from "./reviewController";

/** The review's current state; the component renders again on every change. */
export function useReviewController(controller: ReviewController): ReviewState {
  return useSyncExternalStore(controller.subscribe, controller.getSnapshot);
}

/** Two review states that differ at most in the save status ("Saving...", "Saved"). */
const sameButSaveStatus = equalBesides<ReviewState>("rowSaveStatus");

const wholeState = <State,>(state: State) => state;

/**
 * The review's state for a view that leaves the save status to `useRowSaveStatus`: a change of
 * that status alone answers the state the view was drawn with, so the view does not render again.
 */
export function useReviewStateBesideSaveStatus(controller: Pick<ReviewController, "subscribe" | "getSnapshot">): ReviewState {
  return useStoreSlice<ReviewState, ReviewState>(controller.subscribe, controller.getSnapshot, wholeState, sameButSaveStatus);
}

const saveStatusOf = (state: ReviewState) => state.rowSaveStatus;

/** The progress of the latest row operation alone. */
export function useRowSaveStatus(controller: Pick<ReviewController, "subscribe" | "getSnapshot">): string {
  return useStoreSlice(controller.subscribe, controller.getSnapshot, saveStatusOf, Object.is);
}
