// The guided tour's open state and step as the root component holds them.
import { useCallback, useState } from "react";
import type { GuidedTourServices } from "./services";

export interface GuidedTourStateDependencies {
  /** The tour; without it the tour never opens. */
  tour?: GuidedTourServices;
  /** Ends any held arrow-key playback. */
  stopHeldKeyPlayback?: () => void;
  closeWorkspaceSettings: () => void;
}

export interface GuidedTourState {
  isTutorialOpen: boolean;
  tutorialStep: number;
  openTutorial: () => void;
  closeTutorial: () => void;
  showPreviousTutorialStep: () => void;
  showNextTutorialStep: () => void;
}

export function useGuidedTourState({
  tour,
  stopHeldKeyPlayback,
  closeWorkspaceSettings,
}: GuidedTourStateDependencies): GuidedTourState {
  const [isTutorialOpen, setTutorialOpen] = useState(false);
  const [tutorialStep, setTutorialStep] = useState(0);
  const lastStep = Math.max(0, (tour?.stepCount ?? 1) - 1);

  const openTutorial = useCallback(() => {
    if (!tour) return;
    stopHeldKeyPlayback?.();
    closeWorkspaceSettings();
    setTutorialStep(0);
    setTutorialOpen(true);
  }, [tour, stopHeldKeyPlayback, closeWorkspaceSettings]);

  const closeTutorial = useCallback(() => {
    stopHeldKeyPlayback?.();
    tour?.markTutorialHandled();
    setTutorialOpen(false);
  }, [tour, stopHeldKeyPlayback]);

  const showPreviousTutorialStep = useCallback(() => setTutorialStep((step) => Math.max(0, step - 1)), []);
  const showNextTutorialStep = useCallback(
    () => setTutorialStep((step) => Math.min(lastStep, step + 1)),
    [lastStep],
  );

  return { isTutorialOpen, tutorialStep, openTutorial, closeTutorial, showPreviousTutorialStep, showNextTutorialStep };
}
