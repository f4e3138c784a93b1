// The readiness of an Add Game(s) card: what keeps it from being marked Ready, the status the
// review judges it at again after each edit, and which cards go on to be added.
import type { AddGameCard, CardStatus } from "./cards";

const blank = (value: string | undefined | null): boolean => value === undefined || value === null || value.trim() === "";

export const excludedBlockerText = "This card is excluded. Include it before marking Ready.";
export const noVideoBlockerText = "No supported video files were found.";
export const chooseBreakdownBlockerText = "Choose one breakdown file before marking Ready.";

const isExcludedCard = (card: AddGameCard): boolean => card.isExcluded || card.status === "excluded";
const needsBreakdownChoice = (card: AddGameCard): boolean =>
  card.breakdownFiles.length > 1 && blank(card.selectedBreakdownFilePath);

/** What keeps a card from being marked Ready, or undefined. */
export function readyBlocker(card: AddGameCard): string | undefined {
  if (isExcludedCard(card)) return excludedBlockerText;
  if (card.videoFiles.length === 0) return noVideoBlockerText;
  if (needsBreakdownChoice(card)) return chooseBreakdownBlockerText;
  return undefined;
}

export function computeCardStatus(card: AddGameCard): CardStatus {
  if (card.videoFiles.length === 0 || card.status === "invalid") return "invalid";
  const details = card.detectedMetadata;
  if (card.mediaKind === "mixed" || needsBreakdownChoice(card) || !details.sportProfileId || details.ziziCategory === "unknown") {
    return "needsReview";
  }
  return "ready";
}

/** A card marked Ready that has a blocker loses the mark; never marks a card Ready. */
export function demoteIfBlocked(card: AddGameCard): AddGameCard {
  if (isExcludedCard(card)) return card;
  if (card.isReady && readyBlocker(card) !== undefined) return { ...card, isReady: false, status: computeCardStatus(card) };
  return card;
}

/** The cards that the review hands on for adding. */
export function isReadyForAdding(card: AddGameCard): boolean {
  return card.isReady && !card.isExcluded && readyBlocker(card) === undefined;
}
