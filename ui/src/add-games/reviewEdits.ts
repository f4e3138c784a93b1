// The edits of an Add Game(s) card in the review dialog, each taking the card (and, where the
// season is remembered, the last-used seasons) and returning the changed card. The option lists
// here are shared with the Edit Zizi Details dialog; the film types and levels live with the records.
import { ziziPlacementAfterCategoryChange, ziziSectionForScope } from "../records/gameMetadata";
import type { NavigationMode } from "../records/gameData";
import { isSportProfileId } from "../records/sportProfileId";
import { filmZiziTypeOptions } from "../records/ziziTypes";
import type { AddGameCard, CardDetails, SourceFormat } from "./cards";
import { computeCardStatus, demoteIfBlocked, readyBlocker } from "./cardReadiness";
import { rememberCardSeason, suggestedSeasonForCard, type LastUsedSeasons } from "./cardSeasons";
import { defaultEventTitle } from "./cardTeamContext";
import { isContentType, matchupTitle, resolveMatchupOpponent, seasonLabelForDate } from "./detection";

export const customSeasonValue = "__custom__";

export const sourceFormatOptions: ReadonlyArray<{ value: SourceFormat; label: string }> = [
  { value: "clipped", label: "Clipped" },
  { value: "longVideo", label: "Long Video" },
  { value: "mixed", label: "Mixed" },
  { value: "unknown", label: "Unknown" },
];

export const homeAwayOptions: ReadonlyArray<{ value: string; label: string }> = [
  { value: "unknown", label: "Unknown" },
  { value: "home", label: "Home" },
  { value: "away", label: "Away" },
  { value: "neutral", label: "Neutral" },
];

export const navigationModeOptions: ReadonlyArray<{ value: string; label: string }> = [
  { value: "", label: "Auto" },
  { value: "clips", label: "Clips" },
  { value: "time", label: "Time" },
];

export function navigationModeFrom(value: string): NavigationMode | undefined {
  return value === "clips" || value === "time" ? value : undefined;
}

/** A typed text as a card keeps it: blank becomes absent. */
function typed(value: string): string | undefined {
  return value.trim() === "" ? undefined : value;
}

function withDetails(card: AddGameCard, change: (details: CardDetails) => void): AddGameCard {
  const details: CardDetails = { ...card.detectedMetadata };
  change(details);
  return { ...card, detectedMetadata: details };
}

function set<K extends keyof CardDetails>(details: CardDetails, key: K, value: CardDetails[K] | undefined): void {
  if (value === undefined) delete details[key];
  else details[key] = value;
}

/** After a change of placement: an event keeps or takes its default title, other scopes have none. */
function placeEventTitle(card: AddGameCard): AddGameCard {
  return withDetails(card, (details) => {
    delete details.parentEventKey;
    if (details.ziziScope === "event") set(details, "parentEventTitle", typed(defaultEventTitle(card)));
    else delete details.parentEventTitle;
  });
}

export function editContentType(card: AddGameCard, value: string): AddGameCard {
  const category = isContentType(value) ? value : "unknown";
  const placement = ziziPlacementAfterCategoryChange(card.detectedMetadata, category);
  const changed = withDetails(card, (details) => {
    details.ziziCategory = category;
    details.ziziScope = placement.ziziScope;
    details.ziziSection = placement.ziziSection;
  });
  return demoteIfBlocked(placeEventTitle(changed));
}

export function editZiziType(card: AddGameCard, value: string): AddGameCard {
  const row = filmZiziTypeOptions.find((option) => option.value === value);
  if (!row) return card;
  const changed = withDetails(card, (details) => {
    details.ziziScope = row.ziziScope;
    details.ziziSection = ziziSectionForScope(row.ziziScope, row.ziziSection);
  });
  return demoteIfBlocked(placeEventTitle(changed));
}

export function editEventTitle(card: AddGameCard, value: string): AddGameCard {
  return demoteIfBlocked(
    withDetails(card, (details) => {
      set(details, "parentEventTitle", typed(value));
      delete details.parentEventKey;
    }),
  );
}

export function editText(card: AddGameCard, field: "displayName" | "level" | "location", value: string): AddGameCard {
  return demoteIfBlocked(withDetails(card, (details) => set(details, field, typed(value))));
}

export interface SeasonEdit {
  card: AddGameCard;
  lastUsed: LastUsedSeasons;
}

export function editSport(card: AddGameCard, value: string, lastUsed: LastUsedSeasons): SeasonEdit {
  const sport = isSportProfileId(value) ? value : undefined;
  let changed = withDetails(card, (details) => set(details, "sportProfileId", sport));
  if (typed(changed.detectedMetadata.seasonLabel ?? "") === undefined) {
    const season = suggestedSeasonForCard(changed, sport ?? "generic", lastUsed);
    changed = withDetails(changed, (details) => (details.seasonLabel = season));
  }
  changed = demoteIfBlocked(changed);
  return { card: changed, lastUsed: rememberCardSeason(changed, lastUsed) };
}

/** A season chosen from the select or typed in custom mode; a trusted season cannot change. */
export function editSeason(card: AddGameCard, value: string, lastUsed: LastUsedSeasons): SeasonEdit {
  if (card.trustedSeasonLabel !== undefined) return { card, lastUsed };
  const changed = demoteIfBlocked({
    ...withDetails(card, (details) => {
      set(details, "seasonLabel", typed(value));
      delete details.localSeasonId;
    }),
    seasonSignal: "confirmed",
  });
  return { card: changed, lastUsed: rememberCardSeason(changed, lastUsed) };
}

export function editDate(card: AddGameCard, value: string, lastUsed: LastUsedSeasons): SeasonEdit {
  const changed = demoteIfBlocked(
    withDetails(card, (details) => {
      set(details, "gameDate", typed(value));
      if (typed(details.seasonLabel ?? "") === undefined) {
        set(details, "seasonLabel", seasonLabelForDate(details.sportProfileId ?? "generic", details.gameDate));
      }
    }),
  );
  return { card: changed, lastUsed: rememberCardSeason(changed, lastUsed) };
}

/** Opponent or side: an event title the user typed stays, one that followed the matchup follows it. */
export function editMatchup(card: AddGameCard, field: "opponent" | "homeAwayNeutral", value: string): AddGameCard {
  const before = card.detectedMetadata;
  const titleWasTyped = before.parentEventTitle !== undefined && before.parentEventTitle !== matchupTitle(before);
  return demoteIfBlocked(
    withDetails(card, (details) => {
      if (field === "opponent") set(details, "opponent", typed(value));
      else details.homeAwayNeutral = value === "home" || value === "away" || value === "neutral" ? value : "unknown";
      delete details.parentEventKey;
      if (!titleWasTyped) set(details, "parentEventTitle", matchupTitle(details));
    }),
  );
}

/**
 * The team is typed a key at a time, so nothing is remembered here: a partly typed name would be
 * stored as a team of its own. The season is remembered when one is chosen and when the card is added.
 */
export function editTeam(card: AddGameCard, value: string): AddGameCard {
  const teamName = typed(value);
  const details: CardDetails = { ...card.detectedMetadata };
  set(details, "teamName", teamName);
  delete details.localTeamId;
  delete details.localOrganizationId;
  delete details.localSeasonId;
  const resolved = resolveMatchupOpponent(details, card.sourceFolderName, teamName);
  const changed: AddGameCard = demoteIfBlocked({ ...card, detectedMetadata: resolved });
  delete changed.trustedSeasonId;
  return changed;
}

export function editSourceFormat(card: AddGameCard, value: string): AddGameCard {
  const format = (["clipped", "longVideo", "mixed", "unknown"] as const).find((entry) => entry === value) ?? "unknown";
  return demoteIfBlocked(withDetails(card, (details) => (details.ziziType = format)));
}

export function editNavigationMode(card: AddGameCard, value: string): AddGameCard {
  return demoteIfBlocked(withDetails(card, (details) => set(details, "navigationMode", navigationModeFrom(value))));
}

/** Choosing the breakdown never demotes: a Ready card without a choice is blocked until one is made. */
export function chooseBreakdown(card: AddGameCard, path: string): AddGameCard {
  const changed: AddGameCard = { ...card };
  if (path === "") delete changed.selectedBreakdownFilePath;
  else changed.selectedBreakdownFilePath = path;
  return changed;
}

export function setMarkReady(card: AddGameCard, checked: boolean): AddGameCard {
  if (checked) {
    if (readyBlocker(card) !== undefined) return card;
    return { ...card, status: "ready", isReady: true, isExcluded: false };
  }
  return { ...card, status: computeCardStatus(card), isReady: false, isExcluded: false };
}

export function excludeCard(card: AddGameCard): AddGameCard {
  return { ...card, status: "excluded", isReady: false, isExcluded: true };
}

export function includeCard(card: AddGameCard): AddGameCard {
  const status = computeCardStatus({ ...card, isExcluded: false });
  return { ...card, status, isReady: status === "ready", isExcluded: false };
}
