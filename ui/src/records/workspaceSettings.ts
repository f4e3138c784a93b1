// The workspace settings file's record: organisations, teams, seasons, saved playlists and
// defaults, with its normalisation, defaults and patch rules.
import { normalizeZiziScope, normalizeZiziSection, type ZiziScope, type ZiziSection } from "./gameMetadata";
import type { NavigationMode } from "./gameData";
import { compact, hasOwn, isRecord, jsonText, nowIso, ownValue, type JsonRecord } from "./json";
import { normalizeSavedPlaylists, type SavedPlaylist } from "./savedPlaylist";
import { dedupeNames, derivedLocalId, localIdOf, newLocalId, seasonLabelKey, seasonLabelText, settingsPath, settingsText } from "./settingsText";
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

export interface WorkspaceNames {
  workspaceName?: string;
  organizationName?: string;
  defaultTeamName?: string;
  defaultProgramName?: string;
}

export interface ImportDefaults {
  sportProfileId: SportProfileId;
  teamName?: string;
  level?: string;
  seasonLabel?: string;
  ziziScope?: ZiziScope;
  ziziSection?: ZiziSection;
  playbackNavigationMode?: NavigationMode;
}

export interface LibraryDefaults {
  rememberLastImportFolder: boolean;
  defaultLibraryRootPath?: string;
  defaultNewFolderRootPath?: string;
}

export interface OnboardingFlags {
  quickStartSeen: boolean;
  showQuickStartOnStartup: boolean;
}

export type CsvExportPreference = "tessaro" | "hudl";

export interface ExportPreferences {
  preferredCsvExportType?: CsvExportPreference;
  customFfmpegPath?: string;
}

export interface WorkspaceSettings {
  version: 1;
  updatedAt: string;
  localOrganizationId: string;
  remoteOrganizationId?: string;
  remoteProvider?: "tessaro" | "pellaro";
  activeTeamId?: string;
  organizations: Organization[];
  teams: Team[];
  seasons: Season[];
  workspace: WorkspaceNames;
  globalPlaylists: SavedPlaylist[];
  defaults: ImportDefaults;
  library: LibraryDefaults;
  onboarding: OnboardingFlags;
  export: ExportPreferences;
  advanced: Record<string, never>;
}

/** A change for the write chain: a function of the current settings, or a partial settings patch. */
export type WorkspaceSettingsChange =
  | ((current: WorkspaceSettings) => WorkspaceSettings | Promise<WorkspaceSettings>)
  | WorkspaceSettingsPatch;

/** A partial settings record; members follow the patch rules of `applyWorkspaceSettingsPatch`. */
export type WorkspaceSettingsPatch = { [K in keyof WorkspaceSettings]?: unknown };

export const workspaceSettingsFolder = "workspace-settings";
export const workspaceSettingsPath = "workspace-settings/settings.json";
export const settingsLoadWarning = "Could not load workspace settings";
const localOrganizationName = "Local Organization";

// ---- Smaller records ----

type Rule = (value: unknown) => unknown;
type RecordRules = ReadonlyArray<readonly [string, Rule, "text" | "value"]>;

const navigationMode: Rule = (value) => {
  const text = settingsText(value);
  return text === "clips" || text === "time" ? text : undefined;
};
const booleanValue: Rule = (value) => (typeof value === "boolean" ? value : undefined);
const oneOf =
  (...allowed: string[]): Rule =>
  (value) => {
    const text = settingsText(value);
    return text !== undefined && allowed.includes(text) ? text : undefined;
  };

const workspaceRules: RecordRules = [
  ["workspaceName", settingsText, "text"],
  ["organizationName", settingsText, "text"],
  ["defaultTeamName", settingsText, "text"],
  ["defaultProgramName", settingsText, "text"],
];
const defaultsRules: RecordRules = [
  ["sportProfileId", knownSportProfileId, "value"],
  ["teamName", settingsText, "text"],
  ["level", settingsText, "text"],
  ["seasonLabel", settingsText, "text"],
  ["ziziScope", normalizeZiziScope, "value"],
  ["ziziSection", normalizeZiziSection, "value"],
  ["playbackNavigationMode", navigationMode, "value"],
];
const libraryRules: RecordRules = [
  ["rememberLastImportFolder", booleanValue, "value"],
  ["defaultLibraryRootPath", settingsPath, "text"],
  ["defaultNewFolderRootPath", settingsPath, "text"],
];
const onboardingRules: RecordRules = [
  ["quickStartSeen", booleanValue, "value"],
  ["showQuickStartOnStartup", booleanValue, "value"],
];
const exportRules: RecordRules = [
  ["preferredCsvExportType", oneOf("tessaro", "hudl"), "value"],
  ["customFfmpegPath", settingsPath, "text"],
];

function applyRules(value: unknown, rules: RecordRules): JsonRecord {
  const result: JsonRecord = {};
  for (const [key, rule] of rules) {
    const member = rule(ownValue(value, key));
    if (member !== undefined) result[key] = member;
  }
  return result;
}

function normalizeWorkspaceNames(value: unknown): WorkspaceNames {
  return applyRules(value, workspaceRules) as WorkspaceNames;
}

function normalizeImportDefaults(value: unknown): ImportDefaults {
  const result = applyRules(value, defaultsRules);
  return { ...result, sportProfileId: (result.sportProfileId as SportProfileId | undefined) ?? "football" } as ImportDefaults;
}

function normalizeLibraryDefaults(value: unknown): LibraryDefaults {
  const result = applyRules(value, libraryRules);
  return {
    rememberLastImportFolder: (result.rememberLastImportFolder as boolean | undefined) ?? true,
    ...compact({ defaultLibraryRootPath: result.defaultLibraryRootPath, defaultNewFolderRootPath: result.defaultNewFolderRootPath }),
  } as LibraryDefaults;
}

function normalizeOnboarding(value: unknown): OnboardingFlags {
  const result = applyRules(value, onboardingRules);
  return {
    quickStartSeen: (result.quickStartSeen as boolean | undefined) ?? false,
    showQuickStartOnStartup: (result.showQuickStartOnStartup as boolean | undefined) ?? false,
  };
}

function normalizeExportPreferences(value: unknown): ExportPreferences {
  return applyRules(value, exportRules) as ExportPreferences;
}

/**
 * Member-by-member patch of a smaller record: absent keeps, null clears, a blank text keeps,
 * a value that fails its rule keeps, anything else replaces.
 */
function patchRecord(current: object, patch: unknown, rules: RecordRules): JsonRecord {
  const result: JsonRecord = { ...(current as JsonRecord) };
  if (!isRecord(patch)) return result;
  for (const [key, rule] of rules) {
    if (!hasOwn(patch, key)) continue;
    const value = patch[key];
    if (value === null) {
      delete result[key];
      continue;
    }
    const member = rule(value);
    if (member !== undefined) result[key] = member;
  }
  return result;
}

// ---- Organisations, teams and seasons ----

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
  if (!isRecord(value)) return undefined;
  const displayName =
    settingsText(ownValue(value, "displayName")) ??
    settingsText(ownValue(value, "organizationName")) ??
    settingsText(ownValue(value, "name"));
  if (displayName === undefined) return undefined;
  return buildOrganization({
    localOrganizationId: localIdOf(ownValue(value, "localOrganizationId"), "org") ?? derivedLocalId("org", [displayName, position]),
    remoteOrganizationId: settingsText(ownValue(value, "remoteOrganizationId")),
    displayName,
    aliases: dedupeNames([displayName, ...storedTexts(ownValue(value, "aliases"))]),
    archived: ownValue(value, "archived") === true ? true : undefined,
  });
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
  return buildTeam({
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
  });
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
  return buildSeason({
    localSeasonId,
    remoteSeasonId: settingsText(ownValue(value, "remoteSeasonId")),
    teamId,
    seasonLabel,
    displayName: settingsText(ownValue(value, "displayName")),
    archived: ownValue(value, "archived") === true ? true : undefined,
    legacySeasonIds: legacy.length > 0 ? legacy : undefined,
  });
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
    seasons[earlier] = buildSeason({ ...kept, legacySeasonIds: legacy.length > 0 ? legacy : undefined });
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
      current = buildSeason({ localSeasonId: id, teamId: team.localTeamId, seasonLabel: label });
      seenIds.add(id);
      seasons.push(current);
    }
    if (!current) return team;
    return buildTeam({ ...team, currentSeasonId: current.localSeasonId, currentSeasonLabel: current.seasonLabel });
  });
  return { seasons, teams: settledTeams };
}

/** Adds an organisation for every team whose organisation is missing. */
function completeOrganizations(
  organizations: readonly Organization[],
  teams: readonly Team[],
  defaultOrganizationId: string,
  workspace: WorkspaceNames,
  workspaceOrganizationName: string | undefined,
  remoteOrganizationId: string | undefined,
): Organization[] {
  const name = workspaceOrganizationName ?? localOrganizationName;
  const result = [...organizations];
  if (result.length === 0 && (teams.length > 0 || workspace.organizationName !== undefined)) {
    result.push(
      buildOrganization({ localOrganizationId: defaultOrganizationId, remoteOrganizationId, displayName: name, aliases: dedupeNames([name]) }),
    );
  }
  for (const team of teams) {
    if (result.some((organization) => organization.localOrganizationId === team.localOrganizationId)) continue;
    result.push(buildOrganization({ localOrganizationId: team.localOrganizationId, displayName: name, aliases: dedupeNames([name]) }));
  }
  return result;
}

// ---- The whole file ----

/** Settings for a missing or unreadable file; every call makes a new organisation id. */
export function defaultWorkspaceSettings(): WorkspaceSettings {
  return normalizeWorkspaceSettings({});
}

/** The tolerant read rule applied to every stored or written settings value. */
export function normalizeWorkspaceSettings(value: unknown): WorkspaceSettings {
  const stored = isRecord(value) ? value : {};
  const workspace = normalizeWorkspaceNames(ownValue(stored, "workspace"));
  const defaults = normalizeImportDefaults(ownValue(stored, "defaults"));
  const library = normalizeLibraryDefaults(ownValue(stored, "library"));
  const onboarding = normalizeOnboarding(ownValue(stored, "onboarding"));
  const exportPreferences = normalizeExportPreferences(ownValue(stored, "export"));
  const remoteOrganizationId = settingsText(ownValue(stored, "remoteOrganizationId"));
  const remoteProvider = oneOf("tessaro", "pellaro")(ownValue(stored, "remoteProvider")) as WorkspaceSettings["remoteProvider"];

  const workspaceOrganizationName = workspace.organizationName ?? workspace.defaultProgramName ?? workspace.workspaceName;
  const workspaceOrganizationId =
    localIdOf(ownValue(stored, "localOrganizationId"), "org") ??
    (workspaceOrganizationName !== undefined ? derivedLocalId("org", [workspaceOrganizationName]) : newLocalId("org"));

  let organizations = normalizeOrganizations(ownValue(stored, "organizations"));
  if (organizations.length === 0 && workspaceOrganizationName !== undefined) {
    organizations = [
      buildOrganization({
        localOrganizationId: workspaceOrganizationId,
        remoteOrganizationId,
        displayName: workspaceOrganizationName,
        aliases: dedupeNames([workspaceOrganizationName]),
      }),
    ];
  }
  const defaultOrganizationId = organizations[0]?.localOrganizationId ?? workspaceOrganizationId;
  let teams = normalizeTeams(ownValue(stored, "teams"), defaultOrganizationId);
  organizations = completeOrganizations(organizations, teams, defaultOrganizationId, workspace, workspaceOrganizationName, remoteOrganizationId);

  const teamName = defaults.teamName ?? workspace.defaultTeamName ?? workspace.defaultProgramName;
  if (teams.length === 0 && teamName !== undefined) {
    const organizationId = organizations[0]?.localOrganizationId ?? defaultOrganizationId;
    const sport = defaults.sportProfileId ?? "football";
    const localTeamId = derivedLocalId("team", [organizationId, teamName, sport, defaults.level]);
    const seasonLabel = seasonLabelText(defaults.seasonLabel);
    teams = [
      buildTeam({
        localTeamId,
        localOrganizationId: organizationId,
        displayName: teamName,
        sportProfileId: sport,
        level: defaults.level,
        currentSeasonLabel: seasonLabel,
        currentSeasonId: seasonLabel !== undefined ? derivedLocalId("season", [localTeamId, seasonLabel]) : undefined,
        aliases: dedupeNames([teamName, workspace.organizationName]),
        defaultZiziScope: defaults.ziziScope,
        defaultZiziSection: defaults.ziziSection,
        defaultNavigationMode: defaults.playbackNavigationMode,
      }),
    ];
    organizations = completeOrganizations(organizations, teams, defaultOrganizationId, workspace, workspaceOrganizationName, remoteOrganizationId);
  }

  const seasonList = normalizeSeasonList(ownValue(stored, "seasons"), teams);
  teams = seasonList.teams;

  const storedActiveTeamId = localIdOf(ownValue(stored, "activeTeamId"), "team");
  const active = storedActiveTeamId !== undefined ? teams.find((team) => team.localTeamId === storedActiveTeamId) : undefined;

  return ordered<WorkspaceSettings>(
    [
      "version",
      "updatedAt",
      "localOrganizationId",
      "remoteOrganizationId",
      "remoteProvider",
      "activeTeamId",
      "organizations",
      "teams",
      "seasons",
      "workspace",
      "globalPlaylists",
      "defaults",
      "library",
      "onboarding",
      "export",
      "advanced",
    ],
    {
      version: 1,
      updatedAt: settingsText(ownValue(stored, "updatedAt")) ?? nowIso(),
      localOrganizationId: active?.localOrganizationId ?? workspaceOrganizationId,
      remoteOrganizationId,
      remoteProvider,
      activeTeamId: active?.localTeamId,
      organizations,
      teams,
      seasons: seasonList.seasons,
      workspace,
      globalPlaylists: normalizeSavedPlaylists(ownValue(stored, "globalPlaylists")),
      defaults,
      library,
      onboarding,
      export: exportPreferences,
      advanced: {},
    },
  );
}

/** The current settings with a partial patch applied (see the member rules); normalised. */
export function applyWorkspaceSettingsPatch(current: WorkspaceSettings, patch: unknown): WorkspaceSettings {
  const base = normalizeWorkspaceSettings(current);
  const changes = isRecord(patch) ? patch : {};
  const merged: JsonRecord = { ...base, updatedAt: nowIso(), advanced: {} };
  for (const key of ["organizations", "teams", "seasons", "globalPlaylists"]) {
    if (hasOwn(changes, key)) merged[key] = changes[key];
  }
  if (hasOwn(changes, "localOrganizationId")) {
    const id = localIdOf(changes.localOrganizationId, "org");
    if (id !== undefined) merged.localOrganizationId = id;
  }
  if (hasOwn(changes, "remoteProvider")) {
    const provider = oneOf("tessaro", "pellaro")(changes.remoteProvider);
    if (provider !== undefined) merged.remoteProvider = provider;
  }
  if (hasOwn(changes, "remoteOrganizationId")) {
    const remote = changes.remoteOrganizationId;
    if (remote === null) delete merged.remoteOrganizationId;
    else if (settingsText(remote) !== undefined) merged.remoteOrganizationId = settingsText(remote);
  }
  const recordPatches: ReadonlyArray<readonly [keyof WorkspaceSettings, RecordRules]> = [
    ["workspace", workspaceRules],
    ["defaults", defaultsRules],
    ["library", libraryRules],
    ["onboarding", onboardingRules],
    ["export", exportRules],
  ];
  for (const [key, rules] of recordPatches) {
    if (hasOwn(changes, key)) merged[key] = patchRecord(base[key] as object, changes[key], rules);
  }
  if (hasOwn(changes, "activeTeamId")) {
    const result = normalizeWorkspaceSettings({ ...merged, activeTeamId: changes.activeTeamId });
    if (result.activeTeamId !== undefined || base.activeTeamId === undefined) return result;
  }
  return normalizeWorkspaceSettings(merged);
}

/** Settings as they go into data backups and snapshots (normalised settings, as read): without the FFmpeg path. */
export function workspaceSettingsForBackup(settings: WorkspaceSettings): WorkspaceSettings {
  const exportPreferences = { ...settings.export };
  delete exportPreferences.customFfmpegPath;
  return { ...settings, export: exportPreferences };
}

/** The settings file text: two-space JSON without a final line break. */
export function workspaceSettingsJsonText(settings: WorkspaceSettings): string {
  return jsonText(settings);
}
