import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { GuidedTourServices } from "./services";
import { useGuidedTourState } from "./useGuidedTourState";

function fakeTour(): GuidedTourServices {
  return {
    hasHandledTutorial: () => false,
    markTutorialHandled: vi.fn(() => true),
    shouldAutoOpenTutorial: () => false,
    stepCount: 15,
  };
}

describe("guided tour state", () => {
  it("opens at the first step, closing Settings and held-key playback, and keeps steps in range", () => {
    const tour = fakeTour();
    const stopHeldKeyPlayback = vi.fn();
    const closeWorkspaceSettings = vi.fn();
    const { result } = renderHook(() => useGuidedTourState({ tour, stopHeldKeyPlayback, closeWorkspaceSettings }));

    act(() => result.current.showPreviousTutorialStep());
    expect(result.current.tutorialStep).toBe(0);
    act(() => {
      for (let step = 0; step < 20; step += 1) result.current.showNextTutorialStep();
    });
    expect(result.current.tutorialStep).toBe(14);

    act(() => result.current.openTutorial());
    expect(result.current.isTutorialOpen).toBe(true);
    expect(result.current.tutorialStep).toBe(0);
    expect(closeWorkspaceSettings).toHaveBeenCalledTimes(1);
    expect(stopHeldKeyPlayback).toHaveBeenCalledTimes(1);

    act(() => result.current.closeTutorial());
    expect(result.current.isTutorialOpen).toBe(false);
    expect(tour.markTutorialHandled).toHaveBeenCalledTimes(1);
    expect(stopHeldKeyPlayback).toHaveBeenCalledTimes(2);
  });

  it("never opens while the tour is not part of the page", () => {
    const closeWorkspaceSettings = vi.fn();
    const { result } = renderHook(() =>
      useGuidedTourState({ closeWorkspaceSettings }),
    );
    act(() => result.current.openTutorial());
    expect(result.current.isTutorialOpen).toBe(false);
    expect(closeWorkspaceSettings).not.toHaveBeenCalled();
  });
});
