// The team and season of an Add Game(s) card, resolved against the workspace's teams and the
// film's saved details; and the season that goes into the film's details when it is added.
// Nothing is written: a season that the card names but the workspace lacks is added only when
// the film is saved.
import { assignZiziTeamAndSeason, type SeasonSignal } from "../data/filmSeasons";
import { activeTeam, findTeam, findTeamSeasonById, importDefaultsForTeam, type TeamImportDefaults } from "../data/organizations";
import { inferZiziTeam } from "../data/teamInference";
import { gameMetadataFromPackage, normalizeGameMetadata, type GameMetadata } from "../records/gameMetadata";
import type { Team } from "../records/teamRecords";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { AddGameCard, CardDetails } from "./cards";
import { applyTeamContextToCandidate } from "./cardTeamContext";

const present = (value: string | undefined): value is string => value !== undefined && value.trim() !== "";

/** The card's details in the form of saved film details. */
function cardDetailsAsMetadata(details: CardDetails): GameMetadata {
  return (
    normalizeGameMetadata({
      ourTeam: details.teamName,
      localTeamId: details.localTeamId,
      localOrganizationId: details.localOrganizationId,
      organizationName: details.organizationName,
      sportProfileId: details.sportProfileId,
      level: details.level,
      localSeasonId: details.localSeasonId,
      seasonLabel: details.seasonLabel,
      gameDate: details.gameDate,
    }) ?? {}
  );
}

function setOrRemove<K extends keyof CardDetails>(details: CardDetails, key: K, value: CardDetails[K] | undefined): void {
  if (value === undefined) delete details[key];
  else details[key] = value;
}

/** Resolves one card against the settings; see `resolveCandidateTeamAndSeason`. */
export type CandidateResolver = (card: AddGameCard, savedDetails?: GameMetadata | null) => AddGameCard;

/**
 * The workspace's look-ups that do not depend on the card, made at most once per team for all
 * the cards of a pick: each of them reads the whole settings again, which with hundreds of teams
 * costs more than the rest of a card's resolution.
 */
function settingsLookups(settings: WorkspaceSettings) {
  const teams = new Map<string | undefined, Team | undefined>();
  const defaults = new Map<Team | null, TeamImportDefaults>();
  let active: { team: Team | undefined } | undefined;
  return {
    team(localTeamId: string | undefined): Team | undefined {
      if (!teams.has(localTeamId)) teams.set(localTeamId, findTeam(settings, localTeamId));
      return teams.get(localTeamId);
    },
    activeTeam(): Team | undefined {
      active ??= { team: activeTeam(settings) };
      return active.team;
    },
    importDefaults(team: Team | null): TeamImportDefaults {
      let found = defaults.get(team);
      if (found === undefined) {
        found = importDefaultsForTeam(settings, team);
        defaults.set(team, found);
      }
      return found;
    },
  };
}

/** A resolver of the cards of one pick against the same settings, sharing its workspace look-ups. */
export function candidateResolver(settings: WorkspaceSettings): CandidateResolver {
  const lookups = settingsLookups(settings);
  return (card, savedDetails) => resolveCard(card, settings, lookups, savedDetails);
}

/** The card with its team and season resolved; a saved or packaged season becomes trusted. */
export function resolveCandidateTeamAndSeason(
  card: AddGameCard,
  settings: WorkspaceSettings,
  savedDetails?: GameMetadata | null,
): AddGameCard {
  return candidateResolver(settings)(card, savedDetails);
}

function resolveCard(
  card: AddGameCard,
  settings: WorkspaceSettings,
  lookups: ReturnType<typeof settingsLookups>,
  savedDetails?: GameMetadata | null,
): AddGameCard {
  const isPackage = card.portableMetadata !== undefined;
  const packaged = isPackage ? gameMetadataFromPackage(card.portableMetadata) : {};
  const saved = (savedDetails ? normalizeGameMetadata(savedDetails) : undefined) ?? {};
  const details: GameMetadata = { ...cardDetailsAsMetadata(card.detectedMetadata), ...packaged, ...saved };

  const assignment = inferZiziTeam({
    metadata: details,
    teams: settings.teams,
    organizations: settings.organizations,
    sourceName: card.sourceFolderName,
    sourcePath: card.sourceFolderPath,
  });
  const namesNoTeam =
    !present(details.localTeamId) &&
    !present(details.ourTeam) &&
    !present(details.localOrganizationId) &&
    !present(details.organizationName);
  let chosenTeam: Team | undefined;
  if (assignment.status === "assigned") chosenTeam = lookups.team(assignment.localTeamId);
  else if (assignment.reason === "no-team-signal" && namesNoTeam && !isPackage) chosenTeam = lookups.activeTeam();

  const trustedSeasonLabel =
    saved.seasonLabel ??
    packaged.seasonLabel ??
    (chosenTeam && saved.localSeasonId
      ? findTeamSeasonById(settings, chosenTeam.localTeamId, saved.localSeasonId)?.seasonLabel
      : undefined);
  const trustedSeasonId = saved.localSeasonId;
  const seasonSignal: SeasonSignal =
    trustedSeasonLabel !== undefined || trustedSeasonId !== undefined
      ? "explicit"
      : details.seasonLabel !== undefined
        ? "inferred"
        : "current";

  const next: CardDetails = { ...card.detectedMetadata };
  setOrRemove(next, "teamName", details.ourTeam);
  setOrRemove(next, "localTeamId", details.localTeamId);
  setOrRemove(next, "localOrganizationId", details.localOrganizationId);
  setOrRemove(next, "organizationName", details.organizationName);
  setOrRemove(next, "sportProfileId", details.sportProfileId);
  setOrRemove(next, "level", details.level);
  setOrRemove(next, "localSeasonId", details.localSeasonId);
  setOrRemove(next, "seasonLabel", trustedSeasonLabel ?? details.seasonLabel);
  if (chosenTeam) {
    next.localTeamId = chosenTeam.localTeamId;
    next.localOrganizationId = chosenTeam.localOrganizationId;
  }

  let resolved: AddGameCard = { ...card, detectedMetadata: next, seasonSignal };
  delete resolved.trustedSeasonLabel;
  delete resolved.trustedSeasonId;
  if (trustedSeasonLabel !== undefined) resolved.trustedSeasonLabel = trustedSeasonLabel;
  if (trustedSeasonId !== undefined) resolved.trustedSeasonId = trustedSeasonId;
  resolved = applyTeamContextToCandidate(resolved, lookups.importDefaults(chosenTeam ?? null));

  const season = assignZiziTeamAndSeason(settings, {
    metadata: cardDetailsAsMetadata(resolved.detectedMetadata),
    teamContext: { sourceName: card.sourceFolderName, sourcePath: card.sourceFolderPath },
    seasonSignal,
    allowCreate: false,
    allowCurrentDefault: chosenTeam !== undefined,
  });
  const finalDetails: CardDetails = { ...resolved.detectedMetadata };
  setOrRemove(finalDetails, "localSeasonId", season.metadata.localSeasonId);
  setOrRemove(finalDetails, "seasonLabel", season.metadata.seasonLabel);
  return { ...resolved, detectedMetadata: finalDetails };
}

/** The season of a film's details when its card is added: a trusted season wins, a confirmed one is looked up again. */
export function mergeCandidateSeason<T extends Pick<GameMetadata, "seasonLabel" | "localSeasonId">>(card: AddGameCard, details: T): T {
  const merged: T = { ...details };
  const seasonLabel = card.trustedSeasonLabel ?? details.seasonLabel;
  if (seasonLabel === undefined) delete merged.seasonLabel;
  else merged.seasonLabel = seasonLabel;
  const hasTrusted = card.trustedSeasonLabel !== undefined || card.trustedSeasonId !== undefined;
  const localSeasonId = hasTrusted
    ? card.trustedSeasonId
    : card.seasonSignal === "confirmed"
      ? undefined
      : details.localSeasonId;
  if (localSeasonId === undefined) delete merged.localSeasonId;
  else merged.localSeasonId = localSeasonId;
  return merged;
}
