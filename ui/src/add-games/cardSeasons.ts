// The seasons of Add Game(s) cards: the season suggested for a card, the picker's options, the
// last-used seasons kept in local storage, and the card as the review first shows it.
import { readStorageText, writeStorageText } from "../primitives/storage";
import { ziziPlacementForCategory, ziziSectionForScope } from "../records/gameMetadata";
import type { AddGameCard } from "./cards";
import { demoteIfBlocked } from "./cardReadiness";
import { defaultEventTitle } from "./cardTeamContext";
import { seasonLabelForDate, seasonLabelOptions, sportSeasonLabel } from "./detection";

const blank = (value: string | undefined | null): boolean => value === undefined || value === null || value.trim() === "";

export const lastUsedSeasonsKey = "tessaro.addGames.lastUsedSeasons";

/** The season last used per season key ('<sport>' or '<sport>:<team>'). */
export type LastUsedSeasons = ReadonlyMap<string, string>;

export function seasonKey(sport: string, teamName?: string | null): string {
  const team = (teamName ?? "").trim().toLowerCase().replace(/\s+/g, " ");
  return team ? `${sport}:${team}` : sport;
}

export function lastUsedSeasonForCard(card: AddGameCard, sport: string, lastUsed: LastUsedSeasons): string | undefined {
  return lastUsed.get(seasonKey(sport, card.detectedMetadata.teamName)) ?? lastUsed.get(seasonKey(sport));
}

export function suggestedSeasonForCard(card: AddGameCard, sport: string, lastUsed: LastUsedSeasons): string {
  return (
    seasonLabelForDate(sport, card.detectedMetadata.gameDate) ??
    lastUsedSeasonForCard(card, sport, lastUsed) ??
    sportSeasonLabel(sport)
  );
}

export function cardSeasonOptions(card: AddGameCard, lastUsed: LastUsedSeasons, date?: Date): string[] {
  return seasonOptionsWithLastUsed(card, lastUsedSeasonForCard(card, card.detectedMetadata.sportProfileId ?? "generic", lastUsed), date);
}

/**
 * `cardSeasonOptions` with the card's last-used season already looked up, so a view can depend
 * on that one label rather than on every remembered season.
 */
export function seasonOptionsWithLastUsed(card: AddGameCard, lastUsedSeason: string | undefined, date?: Date): string[] {
  const sport = card.detectedMetadata.sportProfileId ?? "generic";
  return seasonLabelOptions(sport, {
    ...(date ? { date } : {}),
    extraSeasons: [card.detectedMetadata.seasonLabel, seasonLabelForDate(sport, card.detectedMetadata.gameDate), lastUsedSeason],
  });
}

export function loadLastUsedSeasons(): LastUsedSeasons {
  const seasons = new Map<string, string>();
  try {
    const value: unknown = JSON.parse(readStorageText(lastUsedSeasonsKey) ?? "null");
    if (value && typeof value === "object" && !Array.isArray(value)) {
      for (const [key, label] of Object.entries(value)) if (typeof label === "string") seasons.set(key, label);
    }
  } catch {
    // Unreadable entries start the review without remembered seasons.
  }
  return seasons;
}

export function saveLastUsedSeasons(seasons: LastUsedSeasons): void {
  writeStorageText(lastUsedSeasonsKey, JSON.stringify(Object.fromEntries(seasons)));
}

/**
 * Remembers the card's season under its sport and under its sport and team; saves at once. The
 * same map comes back, and nothing is written, when both already hold that season.
 */
export function rememberCardSeason(card: AddGameCard, seasons: LastUsedSeasons): LastUsedSeasons {
  return rememberCardSeasons([card], seasons);
}

/** `rememberCardSeason` for several cards in order, saved once. */
export function rememberCardSeasons(cards: readonly AddGameCard[], seasons: LastUsedSeasons): LastUsedSeasons {
  let next: Map<string, string> | undefined;
  for (const card of cards) {
    const label = (card.detectedMetadata.seasonLabel ?? "").trim();
    if (label === "") continue;
    const sport = card.detectedMetadata.sportProfileId ?? "generic";
    for (const key of [seasonKey(sport), seasonKey(sport, card.detectedMetadata.teamName)]) {
      if ((next ?? seasons).get(key) === label) continue;
      next ??= new Map(seasons);
      next.set(key, label);
    }
  }
  if (next === undefined) return seasons;
  saveLastUsedSeasons(next);
  return next;
}

/** The card as the review first shows it: a season suggested, its placement made whole, blockers applied. */
export function prepareCardForReview(card: AddGameCard, lastUsed: LastUsedSeasons): AddGameCard {
  let details = card.detectedMetadata;
  let prepared = card;
  if (blank(details.seasonLabel)) {
    details = { ...details, seasonLabel: suggestedSeasonForCard(card, details.sportProfileId ?? "generic", lastUsed) };
    prepared = { ...prepared, seasonSignal: "inferred" };
  }
  const placement = ziziPlacementForCategory(details.ziziCategory);
  const ziziScope = details.ziziScope ?? placement.ziziScope;
  const ziziSection = ziziSectionForScope(ziziScope, details.ziziSection ?? placement.ziziSection);
  details = { ...details, ziziScope, ziziSection };
  if (ziziScope === "event") {
    if (details.parentEventTitle === undefined) {
      const title = defaultEventTitle({ ...prepared, detectedMetadata: details });
      if (title !== "") details.parentEventTitle = title;
    }
  } else {
    delete details.parentEventKey;
  }
  return demoteIfBlocked({ ...prepared, detectedMetadata: details });
}
