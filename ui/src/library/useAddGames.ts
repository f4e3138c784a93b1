// The Add Game(s) flow as a view reads it: the review's state, rendering again on every change.
import { useSyncExternalStore } from "react";
import type { AddGamesFlow, AddGamesReviewState } from "./addGamesFlow";

export function useAddGames(flow: AddGamesFlow): AddGamesReviewState {
  return useSyncExternalStore(flow.subscribe, flow.getSnapshot);
}
