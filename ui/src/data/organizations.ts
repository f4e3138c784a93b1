// Organisations, teams and seasons: lookups and edits on the workspace settings, and what a
// team suggests for new film.
import type { ZiziScope, ZiziSection } from "../records/gameMetadata";
import type { NavigationMode } from "../records/gameData";
import { dedupeNames, derivedLocalId, localIdOf, newLocalId, newOrganizationId, newTeamId, seasonLabelKey, seasonLabelText, type LocalIdPrefix } from "../records/settingsText";
import type { SportProfileId } from "../records/sportProfileId";
import { normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import { buildSeason, buildTeam, normalizeTeam, type Organization, type Season, type Team } from "../records/teamRecords";

export { dedupeNames, newLocalId, newOrganizationId, newTeamId };

export interface TeamImportDefaults {
  sportProfileId?: SportProfileId;
  teamName?: string;
  organizationName?: string;
  localTeamId?: string;
  localOrganizationId?: string;
  localSeasonId?: string;
  seasonLabel?: string;
  level?: string;
  ziziScope?: ZiziScope;
  ziziSection?: ZiziSection;
  playbackNavigationMode?: NavigationMode;
}

// ---- Lookups and edits ----

// The settings normalised once per settings object: the lookups below run once per film when a
// pick of hundreds of folders is resolved, and normalising a workspace of hundreds of teams each
// time cost more than the rest of the work. Settings objects are never changed once made, and a
// normalised object normalises to itself.
const normalizedOf = new WeakMap<object, WorkspaceSettings>();

/** The settings normalised, once per settings object. */
export function normalizedSettings(settings: WorkspaceSettings): WorkspaceSettings {
  if (typeof settings !== "object" || settings === null) return normalizeWorkspaceSettings(settings);
  let normalized = normalizedOf.get(settings);
  if (!normalized) {
    normalized = normalizeWorkspaceSettings(settings);
    normalizedOf.set(settings, normalized);
    normalizedOf.set(normalized, normalized);
  }
  return normalized;
}

function idForm(id: unknown, prefix: LocalIdPrefix): string | undefined {
  return localIdOf(id, prefix);
}

export function findOrganization(settings: WorkspaceSettings, id: string | null | undefined): Organization | undefined {
  const wanted = idForm(id, "org");
  if (wanted === undefined) return undefined;
  return normalizedSettings(settings).organizations.find((organization) => organization.localOrganizationId === wanted);
}

export function findTeam(settings: WorkspaceSettings, id: string | null | undefined): Team | undefined {
  const wanted = idForm(id, "team");
  if (wanted === undefined) return undefined;
  return normalizedSettings(settings).teams.find((team) => team.localTeamId === wanted);
}

/** The team's season with that id or merged id, in a list of normalised seasons. */
export function seasonById(seasons: readonly Season[], teamId: string | undefined, seasonId: string | null | undefined): Season | undefined {
  const wanted = typeof seasonId === "string" ? seasonId.trim() : "";
  if (wanted === "" || teamId === undefined) return undefined;
  return seasons.find(
    (season) => season.teamId === teamId && (season.localSeasonId === wanted || season.legacySeasonIds?.includes(wanted)),
  );
}

/** The team's season with that label key, in a list of normalised seasons. */
export function seasonByLabel(seasons: readonly Season[], teamId: string | undefined, label: unknown): Season | undefined {
  const text = seasonLabelText(label);
  if (text === undefined || teamId === undefined) return undefined;
  const key = seasonLabelKey(text);
  if (key === "") return undefined;
  return seasons.find((season) => season.teamId === teamId && seasonLabelKey(season.seasonLabel) === key);
}

/** The team's season whose id, or one of whose merged ids, is the given id. */
export function findTeamSeasonById(settings: WorkspaceSettings, teamId: string | null | undefined, seasonId: string | null | undefined): Season | undefined {
  return seasonById(normalizedSettings(settings).seasons, idForm(teamId, "team"), seasonId);
}

/** The team's season whose label key equals the label's. */
export function findTeamSeasonByLabel(settings: WorkspaceSettings, teamId: string | null | undefined, label: unknown): Season | undefined {
  return seasonByLabel(normalizedSettings(settings).seasons, idForm(teamId, "team"), label);
}

export function teamCurrentSeason(settings: WorkspaceSettings, teamId: string | null | undefined): Season | undefined {
  const team = findTeam(settings, teamId);
  return team ? findTeamSeasonById(settings, team.localTeamId, team.currentSeasonId) : undefined;
}

/** The team's season with that label, added to the settings when it does not exist yet. */
export function ensureTeamSeason(
  settings: WorkspaceSettings,
  teamId: string | null | undefined,
  label: unknown,
): { settings: WorkspaceSettings; season: Season; created: boolean } {
  const normalized = normalizedSettings(settings);
  const seasonLabel = seasonLabelText(label);
  const wanted = idForm(teamId, "team");
  const team = normalized.teams.find((candidate) => candidate.localTeamId === wanted);
  if (seasonLabel === undefined || !team) throw new Error("Choose a team and enter a season.");
  const existing = seasonByLabel(normalized.seasons, team.localTeamId, seasonLabel);
  if (existing) return { settings, season: existing, created: false };
  const season = buildSeason({
    localSeasonId: derivedLocalId("season", [team.localTeamId, seasonLabelKey(seasonLabel)]),
    teamId: team.localTeamId,
    seasonLabel,
  });
  return { settings: { ...normalized, seasons: [...normalized.seasons, season] }, season, created: true };
}

/** Makes a season of the team its current one (and the default season label when it is the active team). */
export function setTeamCurrentSeason(settings: WorkspaceSettings, teamId: string | null | undefined, seasonId: string | null | undefined): WorkspaceSettings {
  const normalized = normalizedSettings(settings);
  const wanted = idForm(teamId, "team");
  const season = seasonById(normalized.seasons, wanted, seasonId);
  if (!season) throw new Error("Choose a season belonging to this team.");
  const teams = normalized.teams.map((team) =>
    team.localTeamId === wanted ? buildTeam({ ...team, currentSeasonId: season.localSeasonId, currentSeasonLabel: season.seasonLabel }) : team,
  );
  const defaults = normalized.activeTeamId === wanted ? { ...normalized.defaults, seasonLabel: season.seasonLabel } : normalized.defaults;
  return normalizeWorkspaceSettings({ ...normalized, teams, defaults });
}

/** The active team when not archived, else the first unarchived team, else the active or first team. */
export function activeTeam(settings: WorkspaceSettings | null | undefined): Team | undefined {
  if (!settings) return undefined;
  // Settings are normalised where they are read; this runs on every edit of a large draft.
  const { teams, activeTeamId } = settings;
  const active = activeTeamId !== undefined ? teams.find((team) => team.localTeamId === activeTeamId) : undefined;
  if (active && !active.archived) return active;
  return teams.find((team) => !team.archived) ?? active ?? teams[0];
}

/** Makes the team active and copies its organisation and defaults into the workspace. */
export function setActiveTeam(settings: WorkspaceSettings, team: Partial<Team> | Record<string, unknown>): WorkspaceSettings {
  const normalized = normalizedSettings(settings);
  const chosen = normalizeTeam(team, 0, normalized.localOrganizationId);
  if (!chosen) return settings;
  const organization = normalized.organizations.find((candidate) => candidate.localOrganizationId === chosen.localOrganizationId);
  const defaults: Record<string, unknown> = {
    ...normalized.defaults,
    teamName: chosen.displayName,
    sportProfileId: chosen.sportProfileId ?? normalized.defaults.sportProfileId ?? "football",
    level: chosen.level,
    seasonLabel: chosen.currentSeasonLabel,
    ziziScope: chosen.defaultZiziScope,
    ziziSection: chosen.defaultZiziSection,
    playbackNavigationMode: chosen.defaultNavigationMode,
  };
  return normalizeWorkspaceSettings({
    ...normalized,
    localOrganizationId: organization?.localOrganizationId ?? normalized.localOrganizationId,
    remoteOrganizationId: organization?.remoteOrganizationId ?? normalized.remoteOrganizationId,
    activeTeamId: chosen.localTeamId,
    workspace: { ...normalized.workspace, organizationName: organization?.displayName ?? normalized.workspace.organizationName },
    defaults,
  });
}

/** What a team (or, without one, the workspace) suggests for new film. */
export function importDefaultsForTeam(settings: WorkspaceSettings, team?: Partial<Team> | null): TeamImportDefaults {
  const normalized = normalizedSettings(settings);
  const defaults = normalized.defaults;
  const known = team ? normalized.teams.find((candidate) => candidate.localTeamId === localIdOf(team.localTeamId, "team")) : undefined;
  const chosen = known ?? (team ? normalizeTeam(team, 0, normalized.localOrganizationId) : undefined);
  if (!chosen) {
    return ordered({
      sportProfileId: defaults.sportProfileId,
      teamName: defaults.teamName,
      seasonLabel: defaults.seasonLabel,
      level: defaults.level,
      ziziScope: defaults.ziziScope,
      ziziSection: defaults.ziziSection,
      playbackNavigationMode: defaults.playbackNavigationMode,
    });
  }
  const organization = normalized.organizations.find((candidate) => candidate.localOrganizationId === chosen.localOrganizationId);
  const season = seasonById(normalized.seasons, chosen.localTeamId, chosen.currentSeasonId);
  return ordered({
    sportProfileId: chosen.sportProfileId ?? defaults.sportProfileId,
    teamName: chosen.displayName,
    organizationName: organization?.displayName,
    localTeamId: chosen.localTeamId,
    localOrganizationId: chosen.localOrganizationId,
    localSeasonId: season?.localSeasonId,
    seasonLabel: season?.seasonLabel,
    level: chosen.level,
    ziziScope: chosen.defaultZiziScope ?? defaults.ziziScope,
    ziziSection: chosen.defaultZiziSection ?? defaults.ziziSection,
    playbackNavigationMode: chosen.defaultNavigationMode ?? defaults.playbackNavigationMode,
  });
}

const importDefaultKeys: readonly (keyof TeamImportDefaults)[] = [
  "sportProfileId",
  "teamName",
  "organizationName",
  "localTeamId",
  "localOrganizationId",
  "localSeasonId",
  "seasonLabel",
  "level",
  "ziziScope",
  "ziziSection",
  "playbackNavigationMode",
];

function ordered(source: TeamImportDefaults): TeamImportDefaults {
  const result: Record<string, unknown> = {};
  for (const key of importDefaultKeys) if (source[key] !== undefined) result[key] = source[key];
  return result as TeamImportDefaults;
}
