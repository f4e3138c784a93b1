// The first-run flag of the guided tour and the rule that opens the tour by itself.
import { pageStorage, readStorageText, writeStorageText } from "../primitives/storage";

export const tutorialHandledStorageKey = "velicZizi.tutorial.firstRunHandled";

/** The web view's local storage, or null when the page has none. */
export function tutorialStorage(): Storage | null {
  return typeof window === "undefined" ? null : pageStorage();
}

/** True only when the flag reads exactly "true"; false without storage or when reading fails. */
export function hasHandledTutorial(storage: Storage | null = tutorialStorage()): boolean {
  return readStorageText(tutorialHandledStorageKey, storage) === "true";
}

/** Stores the flag; false when there is no storage or it refuses the write. */
export function markTutorialHandled(storage: Storage | null = tutorialStorage()): boolean {
  return writeStorageText(tutorialHandledStorageKey, "true", storage);
}

export interface TutorialAutoOpenState {
  isAppShellReady: boolean;
  hasAttemptedAutoOpen: boolean;
  hasHandledFirstRunTutorial: boolean;
  isTutorialOpen: boolean;
  hasBlockingDialogOpen: boolean;
}

export function shouldAutoOpenTutorial(state: TutorialAutoOpenState): boolean {
  return (
    state.isAppShellReady &&
    !state.hasAttemptedAutoOpen &&
    !state.hasHandledFirstRunTutorial &&
    !state.isTutorialOpen &&
    !state.hasBlockingDialogOpen
  );
}
