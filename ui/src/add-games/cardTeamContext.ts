// The team context of an Add Game(s) card: the import defaults of the film's team filling the
// details the folder did not tell, and the event title a card falls back to.
import { ziziSectionForScope } from "../records/gameMetadata";
import type { TeamImportDefaults } from "../data/organizations";
import { isUnknownCategory, type AddGameCard, type CardDetails } from "./cards";
import { matchupTitle, resolveMatchupOpponent } from "./detection";

const blank = (value: string | undefined | null): boolean => value === undefined || value === null || value.trim() === "";
const trimmedOrUndefined = (value: string | undefined | null): string | undefined => (blank(value) ? undefined : value!.trim());

/** The first non-blank of the card's event title, its matchup title, display name and folder name. */
export function defaultEventTitle(card: AddGameCard): string {
  const details = card.detectedMetadata;
  return (
    trimmedOrUndefined(details.parentEventTitle) ??
    matchupTitle(details) ??
    trimmedOrUndefined(details.displayName) ??
    trimmedOrUndefined(card.sourceFolderName) ??
    ""
  );
}

function sameDetails(a: CardDetails, b: CardDetails): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    if (a[key as keyof CardDetails] !== b[key as keyof CardDetails]) return false;
  }
  return true;
}

/** Fills the card's empty details from the import defaults of the film's team. */
export function applyTeamContextToCandidate(card: AddGameCard, defaults?: TeamImportDefaults | null): AddGameCard {
  if (card.portableMetadata !== undefined || !defaults) return card;
  const hasAny = Object.values(defaults).some((value) => typeof value === "string" && value.trim() !== "");
  if (!hasAny) return card;
  const before = card.detectedMetadata;
  const next: CardDetails = { ...before };
  const fill = <K extends "teamName" | "organizationName" | "level" | "seasonLabel">(key: K, value: string | undefined) => {
    const given = trimmedOrUndefined(value);
    if (blank(before[key]) && given !== undefined) next[key] = given;
  };
  if (blank(before.sportProfileId) && defaults.sportProfileId) next.sportProfileId = defaults.sportProfileId;
  fill("teamName", defaults.teamName);
  fill("organizationName", defaults.organizationName);
  if (blank(before.localTeamId) && !blank(defaults.localTeamId)) next.localTeamId = defaults.localTeamId;
  if (blank(before.localOrganizationId) && !blank(defaults.localOrganizationId)) {
    next.localOrganizationId = defaults.localOrganizationId;
  }
  const defaultSeason = (defaults.seasonLabel ?? "").trim();
  if (
    blank(before.localSeasonId) &&
    !blank(defaults.localSeasonId) &&
    (blank(before.seasonLabel) || before.seasonLabel!.trim().toLowerCase() === defaultSeason.toLowerCase())
  ) {
    next.localSeasonId = defaults.localSeasonId;
  }
  fill("level", defaults.level);
  fill("seasonLabel", defaults.seasonLabel);

  const needsPlacing =
    isUnknownCategory(before.ziziCategory) || before.ziziScope === "needsMetadata" || before.ziziSection === "needsMetadata";
  if (needsPlacing && defaults.ziziScope) {
    next.ziziScope = defaults.ziziScope;
    next.ziziSection = ziziSectionForScope(defaults.ziziScope, defaults.ziziSection);
    if (defaults.ziziScope === "event") {
      const title =
        trimmedOrUndefined(next.parentEventTitle) ??
        matchupTitle(next) ??
        trimmedOrUndefined(next.displayName) ??
        trimmedOrUndefined(card.sourceFolderName);
      if (title !== undefined) next.parentEventTitle = title;
    } else {
      delete next.parentEventKey;
      delete next.parentEventTitle;
    }
  }
  if (defaults.playbackNavigationMode) next.navigationMode = defaults.playbackNavigationMode;
  const resolved = resolveMatchupOpponent(next, card.sourceFolderName, next.teamName, trimmedOrUndefined(defaults.organizationName));
  return sameDetails(resolved, before) ? card : { ...card, detectedMetadata: resolved };
}
