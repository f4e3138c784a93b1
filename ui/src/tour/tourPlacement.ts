// Where the tour's spotlight and card go: the first visible target of a step, and the card
// beside it inside the window's margins.

export const tourViewportMargin = 16;
export const tourCardGap = 16;
export const tourSpotlightSpread = 10;
/** A target whose left edge lies in this share of the window's width counts as on the left. */
const leftSideShare = 0.32;

export interface TourRect {
  top: number;
  right: number;
  bottom: number;
  left: number;
  width: number;
  height: number;
}

export interface CardSize {
  width: number;
  height: number;
}

export interface CardPosition {
  top: number;
  left: number;
}

export interface ViewportSize {
  width: number;
  height: number;
}

function windowSize(): ViewportSize {
  return { width: window.innerWidth, height: window.innerHeight };
}

/** The value limited to `low` at the least and to the larger of `low` and `high` at the most. */
export function clampToBounds(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, Math.max(low, high)));
}

/**
 * The elements carrying the given `data-tour-id` values, in the order of the values; only the
 * first element carrying a value counts. Reads the attribute alone, never builds a selector
 * from a value.
 */
export function findTourTargetElements(targetIds: readonly string[]): Element[] {
  if (targetIds.length === 0 || typeof document === "undefined") return [];
  const candidates = Array.from(document.querySelectorAll("[data-tour-id]"));
  return targetIds.flatMap((targetId) => {
    const element = candidates.find((candidate) => candidate.getAttribute("data-tour-id") === targetId);
    return element ? [element] : [];
  });
}

/** The rectangle of the first visible target among the given `data-tour-id` values, in order. */
export function findTourTarget(targetIds: readonly string[], viewport: ViewportSize = windowSize()): TourRect | null {
  for (const element of findTourTargetElements(targetIds)) {
    const { top, right, bottom, left, width, height } = element.getBoundingClientRect();
    if (width > 0 && height > 0 && bottom > 0 && right > 0 && top < viewport.height && left < viewport.width) {
      return { top, right, bottom, left, width, height };
    }
  }
  return null;
}

function fits(position: CardPosition, card: CardSize, viewport: ViewportSize): boolean {
  const margin = tourViewportMargin;
  return (
    position.top >= margin &&
    position.left >= margin &&
    position.top + card.height <= viewport.height - margin &&
    position.left + card.width <= viewport.width - margin
  );
}

/** The card's place beside the target: the first candidate side that fits, kept inside the margins. */
export function placeTourCard(target: TourRect, card: CardSize, viewport: ViewportSize = windowSize()): CardPosition {
  const centredLeft = target.left + target.width / 2 - card.width / 2;
  const centredTop = target.top + target.height / 2 - card.height / 2;
  const right = { top: centredTop, left: target.right + tourCardGap };
  const below = { top: target.bottom + tourCardGap, left: centredLeft };
  const above = { top: target.top - tourCardGap - card.height, left: centredLeft };
  const left = { top: centredTop, left: target.left - tourCardGap - card.width };
  const order = target.left < leftSideShare * viewport.width ? [right, below, above, left] : [below, above, right, left];
  const chosen = order.find((candidate) => fits(candidate, card, viewport)) ?? order[0];
  const margin = tourViewportMargin;
  return {
    top: clampToBounds(chosen.top, margin, viewport.height - margin - card.height),
    left: clampToBounds(chosen.left, margin, viewport.width - margin - card.width),
  };
}
