// The Edit Zizi Details form: its first values from a film's saved details, what its path
// reveals and the workspace's defaults; its edits; and the saved details it gives.
import { samePath } from "../primitives/paths";
import {
  deriveParentEventKey,
  deriveParentEventTitle,
  normalizeGameMetadata,
  ziziPlacementAfterCategoryChange,
  ziziPlacementForForm,
  ziziSectionForScope,
  type GameMetadata,
  type GameMetadataPatch,
  type ZiziCategory,
} from "../records/gameMetadata";
import { isSportProfileId } from "../records/sportProfileId";
import { filmZiziTypeOptions } from "../records/ziziTypes";
import { detectMetadataFromPath, resolveMatchupOpponent, seasonLabelForDate, sportSeasonLabel, type ContentType } from "./detection";
import { navigationModeFrom } from "./reviewEdits";

/** The film whose details are edited (a library game). */
export interface ZiziDetailsFilm {
  name: string;
  path: string;
  parentSegments: readonly string[];
}

/** The film's saved summary as the sidebar keeps it. */
export interface ZiziDetailsSummary {
  gameMetadata?: GameMetadata;
  sportProfileId?: string;
  playbackNavigationMode?: string;
}

export interface DefaultTeamContext {
  defaultOurTeam?: string;
  defaultOrganizationName?: string;
}

/** The edited values; an empty text means no value. */
export interface ZiziDetailsForm {
  displayName: string;
  sportProfileId: string;
  seasonLabel: string;
  gameDate: string;
  opponent: string;
  ourTeam: string;
  level: string;
  location: string;
  homeAwayNeutral: string;
  ziziCategory: string;
  ziziScope: string;
  ziziSection: string;
  parentEventTitle: string;
  sourceMode: string;
  playbackNavigationMode: string;
}

export const savedCategoryOptions: ReadonlyArray<{ value: ZiziCategory; label: string }> = [
  { value: "game", label: "Game" },
  { value: "scrimmage", label: "Scrimmage" },
  { value: "practice", label: "Practice" },
  { value: "clinicTeaching", label: "Clinic / Teaching" },
  { value: "presentation", label: "Presentation" },
  { value: "cutupScout", label: "Cutup / Scout" },
  { value: "otherVideo", label: "Other Video" },
  { value: "unknown", label: "Unknown" },
];

/** The saved (long) category of a detected (short) one. */
export function savedCategoryFromDetected(category: ContentType | string | null | undefined): ZiziCategory {
  switch (category) {
    case "clinic":
      return "clinicTeaching";
    case "cutup":
      return "cutupScout";
    case "other":
      return "otherVideo";
    case "game":
    case "scrimmage":
    case "practice":
    case "presentation":
      return category;
    default:
      return "unknown";
  }
}

/** The summary kept under the same path as the given one, or undefined. */
export function summaryForPath<T>(summaries: ReadonlyMap<string, T> | Record<string, T>, path: string): T | undefined {
  const entries: Iterable<[string, T]> = summaries instanceof Map ? summaries.entries() : Object.entries(summaries);
  for (const [key, value] of entries) if (samePath(key, path)) return value;
  return undefined;
}

/** The id of the film's level suggestion list: a base-36 hash of its path. */
export function levelOptionsListId(path: string): string {
  let hash = 0;
  for (let index = 0; index < path.length; index += 1) hash = (Math.imul(hash, 31) + path.charCodeAt(index)) | 0;
  return `zizi-details-level-options-${Math.abs(hash).toString(36)}`;
}

const orEmpty = (value: string | undefined): string => value ?? "";

/** The Game/Event Title's placeholder: the typed title, else the matchup, else the display name. */
export function titlePlaceholder(form: Pick<ZiziDetailsForm, "parentEventTitle" | "opponent" | "homeAwayNeutral" | "displayName">): string {
  const title = form.parentEventTitle.trim();
  if (title) return title;
  const opponent = form.opponent.trim();
  if (opponent) return form.homeAwayNeutral === "away" ? `@ ${opponent}` : `vs ${opponent}`;
  return form.displayName.trim();
}

/** The form as the dialog first shows it. */
export function ziziDetailsFormFor(
  film: ZiziDetailsFilm,
  summary: ZiziDetailsSummary | undefined,
  context: DefaultTeamContext = {},
): ZiziDetailsForm {
  const saved = normalizeGameMetadata(summary?.gameMetadata ?? {}) ?? {};
  const detected = detectMetadataFromPath(film.path, film.parentSegments);
  const sportCandidate = saved.sportProfileId ?? summary?.sportProfileId ?? detected.sportProfileId;
  const sportProfileId = isSportProfileId(sportCandidate) ? sportCandidate : "football";
  const gameDate = saved.gameDate ?? detected.gameDate ?? "";
  const ziziCategory = saved.ziziCategory ?? savedCategoryFromDetected(detected.ziziCategory);
  const placement = ziziPlacementForForm({ ziziCategory, ziziScope: saved.ziziScope, ziziSection: saved.ziziSection });
  const displayName = saved.displayName ?? saved.eventName ?? detected.displayName ?? film.name;
  const seasonLabel =
    saved.seasonLabel ?? detected.seasonLabel ?? seasonLabelForDate(sportProfileId, gameDate) ?? sportSeasonLabel(sportProfileId);
  const ourTeam = saved.ourTeam ?? context.defaultOurTeam ?? "";
  const matchup = resolveMatchupOpponent(
    {
      displayName,
      opponent: saved.opponent ?? detected.opponent,
      homeAwayNeutral: saved.homeAwayNeutral ?? detected.homeAwayNeutral,
      parentEventKey: saved.parentEventKey,
      parentEventTitle: saved.parentEventTitle,
    },
    film.name,
    ourTeam,
    saved.organizationName ?? context.defaultOrganizationName,
  );
  const opponent = orEmpty(matchup.opponent);
  const homeAwayNeutral = matchup.homeAwayNeutral ?? "unknown";
  const level = saved.level ?? detected.level ?? "";
  let parentEventTitle = "";
  if (placement.ziziScope === "event") {
    parentEventTitle =
      matchup.parentEventTitle ??
      deriveParentEventTitle({
        ...saved,
        displayName,
        sportProfileId,
        seasonLabel,
        gameDate: gameDate || undefined,
        ziziCategory,
        ...placement,
        ourTeam: ourTeam || undefined,
        opponent: opponent || undefined,
        homeAwayNeutral,
        eventName: saved.eventName ?? displayName,
        level: level || undefined,
      }) ??
      "";
  }
  return {
    displayName,
    sportProfileId,
    seasonLabel,
    gameDate,
    opponent,
    ourTeam,
    level,
    location: orEmpty(saved.location),
    homeAwayNeutral,
    ziziCategory,
    ziziScope: placement.ziziScope,
    ziziSection: placement.ziziSection,
    parentEventTitle,
    sourceMode: saved.sourceMode ?? "linked",
    playbackNavigationMode: orEmpty(summary?.playbackNavigationMode),
  };
}

// ---- Edits ----

function titleForPlacement(form: ZiziDetailsForm): string {
  if (form.ziziScope !== "event") return "";
  return form.parentEventTitle.trim() !== "" ? form.parentEventTitle : titlePlaceholder(form);
}

export function formWithCategory(form: ZiziDetailsForm, category: string): ZiziDetailsForm {
  const placement = ziziPlacementAfterCategoryChange(form, category);
  const next = { ...form, ziziCategory: category, ...placement };
  return { ...next, parentEventTitle: titleForPlacement(next) };
}

export function formWithZiziType(form: ZiziDetailsForm, value: string): ZiziDetailsForm {
  const row = filmZiziTypeOptions.find((option) => option.value === value);
  if (!row) return form;
  const next = { ...form, ziziScope: row.ziziScope, ziziSection: ziziSectionForScope(row.ziziScope, row.ziziSection) };
  return { ...next, parentEventTitle: titleForPlacement(next) };
}

export function formWithSport(form: ZiziDetailsForm, value: string): ZiziDetailsForm {
  return { ...form, sportProfileId: isSportProfileId(value) ? value : "football" };
}

export function formWithDate(form: ZiziDetailsForm, value: string): ZiziDetailsForm {
  const seasonLabel = form.seasonLabel.trim() === "" ? (seasonLabelForDate(form.sportProfileId, value) ?? "") : form.seasonLabel;
  return { ...form, gameDate: value, seasonLabel };
}

export function formWithNavigationMode(form: ZiziDetailsForm, value: string): ZiziDetailsForm {
  return { ...form, playbackNavigationMode: navigationModeFrom(value) ?? "" };
}

// ---- Saving ----

/** A typed text for a patch: trimmed, or null so that a blank field is removed from the saved details. */
const patchText = (value: string): string | null => (value.trim() === "" ? null : value.trim());

/** The film's new saved details: the previous ones with the form's values merged in. */
export function metadataFromZiziDetailsForm(
  previous: GameMetadata | null | undefined,
  film: ZiziDetailsFilm,
  form: ZiziDetailsForm,
): GameMetadataPatch {
  const before = normalizeGameMetadata(previous ?? {}) ?? {};
  const name = form.displayName.trim() || film.name;
  const ziziScope = ziziPlacementForForm({ ziziScope: form.ziziScope }).ziziScope;
  const details: GameMetadataPatch = {
    ...before,
    displayName: name,
    eventName: name,
    sportProfileId: isSportProfileId(form.sportProfileId) ? form.sportProfileId : "football",
    homeAwayNeutral: form.homeAwayNeutral,
    ziziCategory: form.ziziCategory,
    ziziScope,
    ziziSection: ziziSectionForScope(ziziScope, form.ziziSection),
    seasonLabel: patchText(form.seasonLabel),
    gameDate: patchText(form.gameDate),
    opponent: patchText(form.opponent),
    ourTeam: patchText(form.ourTeam),
    level: patchText(form.level),
    location: patchText(form.location),
    parentEventTitle: null,
    parentEventKey: null,
    sourceMode: before.sourceMode ?? form.sourceMode,
    originalSourcePath: before.originalSourcePath ?? film.path,
    activeSourcePath: before.activeSourcePath ?? film.path,
    sourceOrigin: before.sourceOrigin ?? "archiveAdd",
  };
  if (ziziScope === "event") {
    const present = Object.fromEntries(Object.entries(details).filter(([, value]) => value !== null));
    const title = form.parentEventTitle.trim() || deriveParentEventTitle(present);
    if (title) {
      details.parentEventTitle = title;
      const key = deriveParentEventKey({ ...present, parentEventTitle: title });
      if (key) details.parentEventKey = key;
    }
  }
  return details;
}
