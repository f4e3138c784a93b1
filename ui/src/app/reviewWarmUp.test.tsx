import { afterEach, describe, expect, it, vi } from "vitest";
import { warmUpReview } from "./reviewWarmUp";

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe("the first opening's warm-up", () => {
  it("draws the review of its made-up game without touching the page, local storage or the console", async () => {
    document.body.innerHTML = '<div id="root"><main class="workspace-main"></main></div>';
    localStorage.setItem("kept", "1");
    const errors = vi.spyOn(console, "error");
    const warnings = vi.spyOn(console, "warn");
    const changes: MutationRecord[] = [];
    const observer = new MutationObserver((records) => changes.push(...records));
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });

    const drawnRows = await warmUpReview();

    // The opening went through and its review was drawn with rows, outside the page.
    expect(drawnRows).toBeGreaterThan(0);
    await Promise.resolve();
    observer.disconnect();
    expect(changes).toEqual([]);
    expect({ ...localStorage }).toEqual({ kept: "1" });
    expect(errors).not.toHaveBeenCalled();
    expect(warnings).not.toHaveBeenCalled();
  });

  it("does no step once it is no longer wanted", async () => {
    let steps = 0;
    // Wanted for the opening only: the drawing is left out.
    expect(await warmUpReview(() => ++steps === 1)).toBe(0);
    expect(steps).toBe(2);
    expect(await warmUpReview(() => false)).toBe(0);
  });
});
