// Organisations, teams and seasons as the workspace settings store them: their types, builders
// that put members in file order, and the tolerant normalisation of each and of the season list.
import { normalizeZiziScope, normalizeZiziSection, type ZiziScope, type ZiziSection } from "./gameMetadata";
import type { NavigationMode } from "./gameData";
import { isRecord, ownValue, type JsonRecord } from "./json";
import { dedupeNames, derivedLocalId, localIdOf, newLocalId, seasonLabelKey, seasonLabelText, settingsPath, settingsText } from "./settingsText";
import { navigationMode } from "./settingsSections";
import { knownSportProfileId, type SportProfileId } from "./sportProfileId";

export interface Organization {
  localOrganizationId: string;
  remoteOrganizationId?: string;
  displayName: string;
  aliases: string[];
  archived?: true;
}

export type TeamRole = "owner" | "admin" | "coach" | "viewer" | "player";

export interface Team {
  localTeamId: string;
  localOrganizationId: string;
  remoteTeamId?: string;
  remoteOrganizationId?: string;
  displayName: string;
  sportProfileId?: SportProfileId;
  level?: string;
  currentSeasonLabel?: string;
  currentSeasonId?: string;
  aliases: string[];
  defaultZiziScope?: ZiziScope;
  defaultZiziSection?: ZiziSection;
  defaultNavigationMode?: NavigationMode;
  defaultLibraryRootPath?: string;
  archived?: true;
  ownerAccountId?: string;
  sharedOrganizationId?: string;
  role?: TeamRole;
  permissionsVersion?: number;
}

export interface Season {
  localSeasonId: string;
  remoteSeasonId?: string;
  teamId: string;
  seasonLabel: string;
  displayName?: string;
  archived?: true;
  legacySeasonIds?: string[];
}

// The records the normalisers below gave. Records are never changed once made and each of these
// normalises to itself, so settings that carry them again (a save hands back the organisations,
// teams and seasons it was read with) are not checked member by member on every write.
const normalizedRecords = new WeakSet<object>();

function normalized<T extends object>(record: T): T {
  normalizedRecords.add(record);
  return record;
}

function isNormalized(value: unknown): boolean {
  return typeof value === "object" && value !== null && normalizedRecords.has(value);
}

function ordered<T>(keys: readonly string[], source: JsonRecord): T {
  const result: JsonRecord = {};
  for (const key of keys) if (source[key] !== undefined) result[key] = source[key];
  return result as T;
}

const organizationKeys = ["localOrganizationId", "remoteOrganizationId", "displayName", "aliases", "archived"];
const teamKeys = [
  "localTeamId",
  "localOrganizationId",
  "remoteTeamId",
  "remoteOrganizationId",
  "displayName",
  "sportProfileId",
  "level",
  "currentSeasonLabel",
  "currentSeasonId",
  "aliases",
  "defaultZiziScope",
  "defaultZiziSection",
  "defaultNavigationMode",
  "defaultLibraryRootPath",
  "archived",
  "ownerAccountId",
  "sharedOrganizationId",
  "role",
  "permissionsVersion",
];
const seasonKeys = ["localSeasonId", "remoteSeasonId", "teamId", "seasonLabel", "displayName", "archived", "legacySeasonIds"];

export function buildOrganization(source: Partial<Organization>): Organization {
  return ordered<Organization>(organizationKeys, source as JsonRecord);
}

export function buildTeam(source: Partial<Team>): Team {
  return ordered<Team>(teamKeys, source as JsonRecord);
}

export function buildSeason(source: Partial<Season>): Season {
  return ordered<Season>(seasonKeys, source as JsonRecord);
}

function storedTexts(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** One stored organisation; undefined when it has no name. */
export function normalizeOrganization(value: unknown, position: number): Organization | undefined {
  if (isNormalized(value)) return value as Organization;
  if (!isRecord(value)) return undefined;
  const displayName =
    settingsText(ownValue(value, "displayName")) ??
    settingsText(ownValue(value, "organizationName")) ??
    settingsText(ownValue(value, "name"));
  if (displayName === undefined) return undefined;
  return normalized(buildOrganization({
    localOrganizationId: localIdOf(ownValue(value, "localOrganizationId"), "org") ?? derivedLocalId("org", [displayName, position]),
    remoteOrganizationId: settingsText(ownValue(value, "remoteOrganizationId")),
    displayName,
    aliases: dedupeNames([displayName, ...storedTexts(ownValue(value, "aliases"))]),
    archived: ownValue(value, "archived") === true ? true : undefined,
  }));
}

export function normalizeOrganizations(value: unknown): Organization[] {
  const result: Organization[] = [];
  const seen = new Set<string>();
  storedTexts(value).forEach((stored, position) => {
    const organization = normalizeOrganization(stored, position);
    if (!organization || seen.has(organization.localOrganizationId)) return;
    seen.add(organization.localOrganizationId);
    result.push(organization);
  });
  return result;
}

const teamRoles: readonly TeamRole[] = ["owner", "admin", "coach", "viewer", "player"];

/** One stored team; undefined when it has no name. */
export function normalizeTeam(value: unknown, position: number, defaultOrganizationId: string): Team | undefined {
  if (isNormalized(value)) return value as Team;
  if (!isRecord(value)) return undefined;
  const displayName = settingsText(ownValue(value, "displayName"));
  if (displayName === undefined) return undefined;
  const level = settingsText(ownValue(value, "level"));
  const currentSeasonLabel =
    seasonLabelText(ownValue(value, "currentSeasonLabel")) ??
    seasonLabelText(ownValue(value, "seasonLabel")) ??
    seasonLabelText(ownValue(value, "season"));
  const role = settingsText(ownValue(value, "role"));
  const permissionsVersion = ownValue(value, "permissionsVersion");
  return normalized(buildTeam({
    localTeamId:
      localIdOf(ownValue(value, "localTeamId"), "team") ??
      derivedLocalId("team", [displayName, settingsText(ownValue(value, "sportProfileId")), level, position]),
    localOrganizationId: localIdOf(ownValue(value, "localOrganizationId"), "org") ?? defaultOrganizationId,
    remoteTeamId: settingsText(ownValue(value, "remoteTeamId")),
    remoteOrganizationId: settingsText(ownValue(value, "remoteOrganizationId")),
    displayName,
    sportProfileId: knownSportProfileId(ownValue(value, "sportProfileId")),
    level,
    currentSeasonLabel,
    currentSeasonId: settingsText(ownValue(value, "currentSeasonId")),
    aliases: dedupeNames([displayName, ...storedTexts(ownValue(value, "aliases"))]),
    defaultZiziScope: normalizeZiziScope(ownValue(value, "defaultZiziScope")),
    defaultZiziSection: normalizeZiziSection(ownValue(value, "defaultZiziSection")),
    defaultNavigationMode: navigationMode(ownValue(value, "defaultNavigationMode")) as NavigationMode | undefined,
    defaultLibraryRootPath: settingsPath(ownValue(value, "defaultLibraryRootPath")),
    archived: ownValue(value, "archived") === true ? true : undefined,
    ownerAccountId: settingsText(ownValue(value, "ownerAccountId")),
    sharedOrganizationId: settingsText(ownValue(value, "sharedOrganizationId")),
    role: role !== undefined && (teamRoles as readonly string[]).includes(role) ? (role as TeamRole) : undefined,
    permissionsVersion:
      typeof permissionsVersion === "number" && Number.isInteger(permissionsVersion) && permissionsVersion > 0
        ? permissionsVersion
        : undefined,
  }));
}

export function normalizeTeams(value: unknown, defaultOrganizationId: string): Team[] {
  const result: Team[] = [];
  const seen = new Set<string>();
  storedTexts(value).forEach((stored, position) => {
    const team = normalizeTeam(stored, position, defaultOrganizationId);
    if (!team || seen.has(team.localTeamId)) return;
    seen.add(team.localTeamId);
    result.push(team);
  });
  return result;
}

/** One stored season; undefined without a known team or a label. */
export function normalizeSeason(value: unknown, teamIds: ReadonlySet<string>): Season | undefined {
  if (isNormalized(value)) return teamIds.has((value as Season).teamId) ? (value as Season) : undefined;
  if (!isRecord(value)) return undefined;
  const teamId = localIdOf(ownValue(value, "teamId"), "team");
  if (teamId === undefined || !teamIds.has(teamId)) return undefined;
  const seasonLabel = seasonLabelText(ownValue(value, "seasonLabel"));
  if (seasonLabel === undefined) return undefined;
  const localSeasonId =
    localIdOf(ownValue(value, "localSeasonId"), "season") ?? derivedLocalId("season", [teamId, seasonLabelKey(seasonLabel)]);
  const legacy: string[] = [];
  for (const entry of storedTexts(ownValue(value, "legacySeasonIds"))) {
    const id = localIdOf(entry, "season");
    if (id !== undefined && id !== localSeasonId && !legacy.includes(id)) legacy.push(id);
  }
  return normalized(buildSeason({
    localSeasonId,
    remoteSeasonId: settingsText(ownValue(value, "remoteSeasonId")),
    teamId,
    seasonLabel,
    displayName: settingsText(ownValue(value, "displayName")),
    archived: ownValue(value, "archived") === true ? true : undefined,
    legacySeasonIds: legacy.length > 0 ? legacy : undefined,
  }));
}

/**
 * The season list against the teams: duplicates by id dropped, seasons of one team with one
 * label key merged into the first, and every team's current season found or added.
 */
export function normalizeSeasonList(value: unknown, teams: readonly Team[]): { seasons: Season[]; teams: Team[] } {
  const teamIds = new Set(teams.map((team) => team.localTeamId));
  const seasons: Season[] = [];
  const seenIds = new Set<string>();
  // The position of each team's first season with a label key, so a large list is read in one pass.
  const positionByTeamAndKey = new Map<string, number>();
  for (const stored of storedTexts(value)) {
    const season = normalizeSeason(stored, teamIds);
    if (!season || seenIds.has(season.localSeasonId)) continue;
    seenIds.add(season.localSeasonId);
    const teamAndKey = JSON.stringify([season.teamId, seasonLabelKey(season.seasonLabel)]);
    const earlier = positionByTeamAndKey.get(teamAndKey);
    if (earlier === undefined) {
      positionByTeamAndKey.set(teamAndKey, seasons.length);
      seasons.push(season);
      continue;
    }
    const kept = seasons[earlier];
    const legacy: string[] = [];
    for (const id of [...(kept.legacySeasonIds ?? []), season.localSeasonId, ...(season.legacySeasonIds ?? [])]) {
      if (id !== kept.localSeasonId && !legacy.includes(id)) legacy.push(id);
    }
    seasons[earlier] = normalized(buildSeason({ ...kept, legacySeasonIds: legacy.length > 0 ? legacy : undefined }));
  }
  const seasonsOfTeam = new Map<string, Season[]>();
  for (const season of seasons) {
    const own = seasonsOfTeam.get(season.teamId);
    if (own) own.push(season);
    else seasonsOfTeam.set(season.teamId, [season]);
  }
  const settledTeams = teams.map((team) => {
    const ownSeasons = seasonsOfTeam.get(team.localTeamId) ?? [];
    const currentId = team.currentSeasonId;
    let current =
      currentId !== undefined
        ? ownSeasons.find((season) => season.localSeasonId === currentId || season.legacySeasonIds?.includes(currentId))
        : undefined;
    const label = team.currentSeasonLabel;
    if (!current && label !== undefined) {
      const key = seasonLabelKey(label);
      current = ownSeasons.find((season) => seasonLabelKey(season.seasonLabel) === key);
    }
    if (!current && label !== undefined) {
      let id = localIdOf(currentId, "season") ?? derivedLocalId("season", [team.localTeamId, label]);
      if (seenIds.has(id)) id = derivedLocalId("season", [team.localTeamId, seasonLabelKey(label)]);
      if (seenIds.has(id)) id = newLocalId("season");
      current = normalized(buildSeason({ localSeasonId: id, teamId: team.localTeamId, seasonLabel: label }));
      seenIds.add(id);
      seasons.push(current);
    }
    if (!current) return team;
    if (team.currentSeasonId === current.localSeasonId && team.currentSeasonLabel === current.seasonLabel) return team;
    return normalized(buildTeam({ ...team, currentSeasonId: current.localSeasonId, currentSeasonLabel: current.seasonLabel }));
  });
  return { seasons, teams: settledTeams };
}
