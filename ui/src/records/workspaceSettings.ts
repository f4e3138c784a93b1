// The workspace settings file's record: organisations, teams, seasons, saved playlists and
// defaults as one file, with its normalisation, defaults and patch rules.
import { hasOwn, isRecord, jsonText, nowIso, ownValue, type JsonRecord } from "./json";
import { normalizeSavedPlaylists, type SavedPlaylist } from "./savedPlaylist";
import { dedupeNames, derivedLocalId, localIdOf, newLocalId, seasonLabelText, settingsText } from "./settingsText";
import {
  defaultsRules,
  exportRules,
  libraryRules,
  normalizeExportPreferences,
  normalizeImportDefaults,
  normalizeLibraryDefaults,
  normalizeOnboarding,
  normalizeWorkspaceNames,
  onboardingRules,
  oneOf,
  patchRecord,
  workspaceRules,
  type ExportPreferences,
  type ImportDefaults,
  type LibraryDefaults,
  type OnboardingFlags,
  type RecordRules,
  type WorkspaceNames,
} from "./settingsSections";
import { buildOrganization, buildTeam, normalizeOrganizations, normalizeSeasonList, normalizeTeams, type Organization, type Season, type Team } from "./teamRecords";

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

function ordered<T>(keys: readonly string[], source: JsonRecord): T {
  const result: JsonRecord = {};
  for (const key of keys) if (source[key] !== undefined) result[key] = source[key];
  return result as T;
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
