import { afterEach, describe, expect, it } from "vitest";
import { clampToBounds, findTourTarget, placeTourCard, type TourRect } from "./tourPlacement";

function rect(left: number, top: number, width: number, height: number): TourRect {
  return { left, top, width, height, right: left + width, bottom: top + height };
}

const viewport = { width: 1000, height: 800 };
const card = { width: 300, height: 200 };

describe("clampToBounds", () => {
  it.each([
    [5, 16, 100, 16],
    [50, 16, 100, 50],
    [150, 16, 100, 100],
    [50, 16, -20, 16],
  ])("limits %s to [%s, %s] as %s, the lower bound winning an empty range", (value, low, high, expected) => {
    expect(clampToBounds(value, low, high)).toBe(expected);
  });
});

describe("placeTourCard", () => {
  it.each<[string, TourRect, { top: number; left: number }]>([
    ["a target on the left gets the card on its right", rect(10, 300, 200, 40), { top: 220, left: 226 }],
    ["a target elsewhere gets it below", rect(400, 100, 200, 40), { top: 156, left: 350 }],
    ["a target too low for below gets it above", rect(400, 600, 200, 40), { top: 384, left: 350 }],
    ["a left target too wide for the right side gets it below", rect(10, 100, 900, 40), { top: 156, left: 310 }],
    ["a target at the right edge gets it on its left when nothing else fits", rect(700, 10, 290, 780), { top: 300, left: 384 }],
    ["a target filling the window gets the first side, clamped into the margins", rect(0, 0, 1000, 800), { top: 300, left: 684 }],
  ])("%s", (_name, target, expected) => {
    expect(placeTourCard(target, card, viewport)).toEqual(expected);
  });

  it("puts a card larger than the window at the top left margin", () => {
    expect(placeTourCard(rect(400, 100, 200, 40), { width: 1200, height: 900 }, viewport)).toEqual({ top: 16, left: 16 });
  });
});

describe("findTourTarget", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  function addTarget(tourId: string, box: TourRect): HTMLElement {
    const element = document.createElement("div");
    element.setAttribute("data-tour-id", tourId);
    element.getBoundingClientRect = () => ({ ...box, x: box.left, y: box.top, toJSON: () => box }) as DOMRect;
    document.body.append(element);
    return element;
  }

  it.each<[string, TourRect]>([
    ["of no size", rect(10, 10, 0, 40)],
    ["above the window", rect(10, -50, 100, 40)],
    ["left of the window", rect(-120, 10, 100, 40)],
    ["below the window", rect(10, 800, 100, 40)],
    ["right of the window", rect(1000, 10, 100, 40)],
  ])("passes over a target %s for the next value", (_name, hidden) => {
    addTarget("first", hidden);
    addTarget("second", rect(20, 30, 100, 40));
    expect(findTourTarget(["first", "second"], viewport)).toEqual(rect(20, 30, 100, 40));
    expect(findTourTarget(["first"], viewport)).toBeNull();
  });

  it("takes the values in order of preference and only the first element of a value", () => {
    addTarget("sidebar-settings", rect(0, 0, 0, 0));
    addTarget("sidebar-settings", rect(10, 500, 60, 30));
    addTarget("library-film", rect(10, 100, 200, 300));
    expect(findTourTarget(["missing", "library-film", "sidebar-settings"], viewport)).toEqual(rect(10, 100, 200, 300));
    expect(findTourTarget(["sidebar-settings"], viewport)).toBeNull();
    expect(findTourTarget([], viewport)).toBeNull();
  });

  it("matches the attribute's text exactly, never as a selector", () => {
    addTarget('x"], body, [data-tour-id="y', rect(10, 10, 50, 50));
    expect(findTourTarget(['x"], body, [data-tour-id="y'], viewport)).toEqual(rect(10, 10, 50, 50));
    expect(findTourTarget(["x"], viewport)).toBeNull();
  });
});
