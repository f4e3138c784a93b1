// Organisations, teams and seasons: lookups and edits on the workspace settings, team
// inference for a film, season resolution, and opening a game's data with its season
// reconciled against the workspace.
import { createGameOverlay, normalizeVirtualClip, type ClipUserData, type GameOverlay, type NavigationMode, type VirtualClip } from "../records/gameData";
import type { GameDataStore } from "./gameDataStore";
import { normalizeGameMetadata, type GameMetadata, type ZiziScope, type ZiziSection } from "../records/gameMetadata";
import { gameMetadataFromPackage } from "../records/gameMetadata";
import { isRecord, ownValue, recordFromEntries, sameJson } from "../records/json";
import { dedupeNames, derivedLocalId, localIdOf, newLocalId, newOrganizationId, newTeamId, seasonLabelKey, seasonLabelText, type LocalIdPrefix } from "../records/settingsText";
import type { SportProfileId } from "../records/sportProfileId";
import { buildSeason, buildTeam, normalizeTeam, normalizeWorkspaceSettings, type Organization, type Season, type Team, type WorkspaceSettings } from "../records/workspaceSettings";
import type { WorkspaceSettingsFileStore } from "./workspaceSettingsFile";

export { dedupeNames, newLocalId, newOrganizationId, newTeamId };

export type TeamAssignmentStatus = "assigned" | "ambiguous" | "unassigned";
export type TeamAssignmentReason =
  | "explicit-team-id"
  | "our-team-match"
  | "matchup-folder-match"
  | "organization-match"
  | "sport-conflict"
  | "level-conflict"
  | "ambiguous-team-match"
  | "invalid-explicit-team-id"
  | "no-team-signal";
export type TeamConfidence = "explicit" | "strong" | "moderate" | "none";

export interface TeamAssignment {
  status: TeamAssignmentStatus;
  reason: TeamAssignmentReason;
  localTeamId?: string;
  localOrganizationId?: string;
  teamDisplayName?: string;
  confidence: TeamConfidence;
}

export type SeasonSignal = "explicit" | "inferred" | "current" | "confirmed";

export interface SeasonResolution {
  settings: WorkspaceSettings;
  metadata: GameMetadata;
  season: Season | undefined;
  created: boolean;
  status: "resolved" | "needsConfirmation" | "unresolved" | "unassigned";
}

/** Details detected from a folder path that team inference can use. */
export interface PathTeamSignals {
  sportProfileId?: string;
  level?: string;
  teamName?: string;
}

export interface TeamInferenceInput {
  metadata: Partial<GameMetadata> | null | undefined;
  teams: readonly Team[];
  organizations: readonly Organization[];
  pathMetadata?: PathTeamSignals | null;
  sourceName?: string | null;
  sourcePath?: string | null;
  parentSegments?: readonly string[] | null;
}

export interface TeamContext {
  sourceName?: string | null;
  sourcePath?: string | null;
  pathMetadata?: PathTeamSignals | null;
  parentSegments?: readonly string[] | null;
}

export interface SeasonAssignmentOptions {
  metadata?: Partial<GameMetadata> | null;
  teamContext?: TeamContext | null;
  seasonSignal?: SeasonSignal;
  allowCreate?: boolean;
  allowCurrentDefault?: boolean;
}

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

function normalizedSettings(settings: WorkspaceSettings): WorkspaceSettings {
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

function seasonById(seasons: readonly Season[], teamId: string | undefined, seasonId: string | null | undefined): Season | undefined {
  const wanted = typeof seasonId === "string" ? seasonId.trim() : "";
  if (wanted === "" || teamId === undefined) return undefined;
  return seasons.find(
    (season) => season.teamId === teamId && (season.localSeasonId === wanted || season.legacySeasonIds?.includes(wanted)),
  );
}

function seasonByLabel(seasons: readonly Season[], teamId: string | undefined, label: unknown): Season | undefined {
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

/** The library's team filter: "all", "unassigned", "active" or a team id. */
export function matchesTeamFilter(
  assignment: Pick<TeamAssignment, "localTeamId"> & { status: string },
  filter: string,
  activeTeamId?: string | null,
): boolean {
  if (filter === "all") return true;
  if (filter === "unassigned") return assignment.status !== "assigned";
  if (filter === "active") return Boolean(activeTeamId) && assignment.status === "assigned" && assignment.localTeamId === activeTeamId;
  return assignment.status === "assigned" && assignment.localTeamId === filter;
}

// ---- Team inference ----

const minimumKeyLength = 2;

/** Team name key: file extension, leading game number and school, sport and level words removed. */
export function teamNameKey(value: string | null | undefined): string {
  if (typeof value !== "string") return "";
  return value
    .toLowerCase()
    .replace(/\.[a-z0-9]{1,8}$/i, "")
    .replace(/^\s*(?:game\s*)?\d{1,3}[\s._-]+/i, "")
    .replace(
      /\b(?:high\s+school|h\.?\s*s\.?|school|football|soccer|basketball|volleyball|varsity|junior\s+varsity|jv|freshman|c\s+team|b\s+team|team)\b/gi,
      " ",
    )
    .replace(/[^a-z0-9]+/g, "");
}

/** Plain key of organisation names and levels: letters and digits only, lower-cased. */
export function plainKey(value: string | null | undefined): string {
  return typeof value === "string" ? value.toLowerCase().replace(/[^a-z0-9]+/g, "") : "";
}

/** The team name keys of the two sides of a folder named like "Eagles vs Lions". */
export function matchupSides(folderName: string): string[] {
  const name = folderName.trim().replace(/\.[a-z0-9]{1,8}$/i, "");
  const match = /^\s*(.*?)\s+(?:vs\.?|v\.?|versus|@|at)\s+(.+?)\s*$/i.exec(name);
  if (!match) return [];
  return [teamNameKey(match[1]), teamNameKey(match[2])].filter((key) => key.length >= minimumKeyLength);
}

function teamHasNameKey(team: Team, key: string): boolean {
  if (key.length < minimumKeyLength) return false;
  return [team.displayName, ...team.aliases].some((name) => teamNameKey(name) === key);
}

function organizationRule(
  name: string | undefined,
  candidates: readonly Team[],
  organizations: readonly Organization[],
  organizationId: string | undefined,
): Team[] {
  const key = plainKey(name);
  if (key === "" && !organizationId) return [];
  if (organizationId) {
    const own = candidates.filter((team) => team.localOrganizationId === organizationId);
    if (own.length > 0) return own;
  }
  if (key.length < minimumKeyLength) return [];
  const matching = new Set(
    organizations
      .filter((organization) => !organization.archived)
      .filter((organization) => [organization.displayName, ...organization.aliases].some((alias) => plainKey(alias) === key))
      .map((organization) => organization.localOrganizationId),
  );
  return candidates.filter((team) => matching.has(team.localOrganizationId));
}

function assigned(team: Team, reason: TeamAssignmentReason, confidence: TeamConfidence): TeamAssignment {
  return {
    status: "assigned",
    reason,
    localTeamId: team.localTeamId,
    localOrganizationId: team.localOrganizationId,
    teamDisplayName: team.displayName,
    confidence,
  };
}

function notAssigned(status: "ambiguous" | "unassigned", reason: TeamAssignmentReason): TeamAssignment {
  return { status, reason, confidence: "none" };
}

function lastPathSegment(path: string | null | undefined): string {
  if (!path) return "";
  const trimmed = path.replace(/[\\/]+$/, "");
  return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
}

function inferFromInput(input: TeamInferenceInput): TeamAssignment {
  const metadata = input.metadata ?? {};
  const text = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : undefined);
  const teams = input.teams;
  let candidates = teams.filter((team) => !team.archived);
  const explicitId = text(metadata.localTeamId);
  if (explicitId !== undefined) {
    const wanted = localIdOf(explicitId, "team") ?? explicitId;
    const named = teams.find((team) => team.localTeamId === wanted || team.localTeamId === explicitId);
    if (named) return assigned(named, "explicit-team-id", "explicit");
  }
  const path = input.pathMetadata ?? {};
  const sport = text(metadata.sportProfileId) ?? text(path.sportProfileId);
  const level = text(metadata.level) ?? text(path.level);
  const organizationName = text(metadata.organizationName);
  const organizationId = text(metadata.localOrganizationId);
  const ourTeam = text(metadata.ourTeam) ?? text(path.teamName);

  if (sport !== undefined) {
    const sameSport = candidates.filter((team) => team.sportProfileId === undefined || team.sportProfileId === sport);
    if (sameSport.length === 0 && candidates.length > 0) return notAssigned("unassigned", "sport-conflict");
    candidates = sameSport;
  }

  const narrow = (list: readonly Team[], reason: TeamAssignmentReason): TeamAssignment => {
    let kept = [...list];
    if (organizationName !== undefined) {
      const byOrganization = organizationRule(organizationName, kept, input.organizations, organizationId);
      if (byOrganization.length > 0) kept = byOrganization;
    }
    if (level !== undefined) {
      const levelKey = plainKey(level);
      kept = kept.filter((team) => team.level === undefined || plainKey(team.level) === levelKey);
      if (kept.length === 0) return notAssigned("ambiguous", "level-conflict");
    }
    return kept.length === 1 ? assigned(kept[0], reason, "strong") : notAssigned("ambiguous", "ambiguous-team-match");
  };

  if (ourTeam !== undefined) {
    const key = teamNameKey(ourTeam);
    const matches = candidates.filter((team) => teamHasNameKey(team, key));
    if (matches.length > 0) return narrow(matches, "our-team-match");
  }

  const folderName = text(input.sourceName) ?? lastPathSegment(input.sourcePath);
  const sides = folderName ? matchupSides(folderName) : [];
  const sideMatches: Team[] = [];
  for (const side of sides) {
    for (const team of candidates) if (teamHasNameKey(team, side) && !sideMatches.includes(team)) sideMatches.push(team);
  }
  if (sideMatches.length > 0) return narrow(sideMatches, "matchup-folder-match");

  const byOrganization = organizationRule(organizationName, candidates, input.organizations, undefined);
  if (byOrganization.length === 1) return assigned(byOrganization[0], "organization-match", "moderate");
  if (byOrganization.length > 1) return notAssigned("ambiguous", "ambiguous-team-match");
  return notAssigned("unassigned", explicitId !== undefined ? "invalid-explicit-team-id" : "no-team-signal");
}

/**
 * Infers a film's team. Takes one input record, or the positional form (teams, organizations,
 * details, path details, folder name, folder path, parent segments).
 */
export function inferZiziTeam(input: TeamInferenceInput): TeamAssignment;
export function inferZiziTeam(
  teams: readonly Team[],
  organizations: readonly Organization[],
  metadata: Partial<GameMetadata> | null | undefined,
  pathMetadata?: PathTeamSignals | null,
  sourceName?: string | null,
  sourcePath?: string | null,
  parentSegments?: readonly string[] | null,
): TeamAssignment;
export function inferZiziTeam(
  first: TeamInferenceInput | readonly Team[],
  organizations?: readonly Organization[],
  metadata?: Partial<GameMetadata> | null,
  pathMetadata?: PathTeamSignals | null,
  sourceName?: string | null,
  sourcePath?: string | null,
  parentSegments?: readonly string[] | null,
): TeamAssignment {
  if (Array.isArray(first)) {
    return inferFromInput({ teams: first, organizations: organizations ?? [], metadata, pathMetadata, sourceName, sourcePath, parentSegments });
  }
  return inferFromInput(first as TeamInferenceInput);
}

// ---- Seasons of films ----

/** Assigns a film to a team and resolves its season against that team (adding it when allowed). */
export function assignZiziTeamAndSeason(settings: WorkspaceSettings, options: SeasonAssignmentOptions = {}): SeasonResolution {
  const normalized = normalizedSettings(settings);
  const details: Record<string, unknown> = { ...(normalizeGameMetadata(options.metadata ?? {}) ?? {}) };
  const context = options.teamContext ?? {};
  const assignment = inferFromInput({
    metadata: details as GameMetadata,
    teams: normalized.teams,
    organizations: normalized.organizations,
    pathMetadata: context.pathMetadata,
    sourceName: context.sourceName,
    sourcePath: context.sourcePath,
    parentSegments: context.parentSegments,
  });
  if (assignment.status !== "assigned" || assignment.localTeamId === undefined) {
    delete details.localSeasonId;
    return { settings, metadata: normalizeGameMetadata(details) ?? {}, season: undefined, created: false, status: "unassigned" };
  }
  const teamId = assignment.localTeamId;
  details.localTeamId = teamId;
  details.localOrganizationId = assignment.localOrganizationId;
  let label = seasonLabelText(details.seasonLabel);
  const signal = options.seasonSignal ?? "explicit";
  let resultSettings = settings;
  let created = false;
  let season = seasonById(normalized.seasons, teamId, details.localSeasonId as string | undefined);
  if (season && label !== undefined && seasonLabelKey(season.seasonLabel) !== seasonLabelKey(label)) {
    if (signal === "inferred" || signal === "current") label = season.seasonLabel;
    else season = undefined;
  }
  if (!season && label !== undefined) {
    season = seasonByLabel(normalized.seasons, teamId, label);
    if (!season && options.allowCreate !== false && (signal === "explicit" || signal === "confirmed")) {
      const ensured = ensureTeamSeason(normalized, teamId, label);
      season = ensured.season;
      resultSettings = ensured.settings;
      created = ensured.created;
    }
  }
  if (!season && label === undefined && options.allowCurrentDefault) {
    const team = normalized.teams.find((candidate) => candidate.localTeamId === teamId);
    season = team ? seasonById(normalized.seasons, teamId, team.currentSeasonId) : undefined;
  }
  if (season) {
    details.localSeasonId = season.localSeasonId;
    details.seasonLabel = label ?? season.seasonLabel;
  } else {
    delete details.localSeasonId;
  }
  return {
    settings: resultSettings,
    metadata: normalizeGameMetadata(details) ?? {},
    season,
    created,
    status: season ? "resolved" : label !== undefined ? "needsConfirmation" : "unresolved",
  };
}

function sameSeasons(left: readonly Season[], right: readonly Season[]): boolean {
  return sameJson(left, right);
}

/** What reconciling seasons reads and writes: the game data files and the settings write chain. */
export interface SeasonReconciliationStores {
  gameData: Pick<GameDataStore, "hasGameOverlay" | "listGameOverlays" | "loadGameOverlay" | "saveGameOverlay">;
  settingsFile: Pick<WorkspaceSettingsFileStore, "loadWorkspaceSettings" | "updateWorkspaceSettings">;
}

/** Reconciling games' seasons with the workspace, over the stores it was made with. */
export interface SeasonReconciliation {
  /** Resolves a film's team and season through the settings write chain; writes only when a season is added. */
  reconcileZiziSeason(
    details: Partial<GameMetadata> | null | undefined,
    options?: Omit<SeasonAssignmentOptions, "metadata">,
  ): Promise<{ metadata: GameMetadata; settings: WorkspaceSettings }>;
  /** Merges the seasons named by every saved game into the workspace; writes only when they change. */
  reconcileAllGameSeasons(): Promise<WorkspaceSettings>;
  /**
   * A game's saved data with its season reconciled against the workspace; a film package opened
   * for the first time is built from the package and saved. The review passes its write queue as
   * `save` (the game data store's `saveGameOverlay` when not given), so that this write waits its
   * turn behind the game's pending edits.
   */
  openGameOverlay(
    folderPath: string,
    packageFilm?: PackageZiziLike | null,
    save?: (overlay: GameOverlay) => Promise<GameOverlay>,
  ): Promise<GameOverlay>;
}

export function createSeasonReconciliation({ gameData, settingsFile }: SeasonReconciliationStores): SeasonReconciliation {
  async function reconcileZiziSeason(
    details: Partial<GameMetadata> | null | undefined,
    options: Omit<SeasonAssignmentOptions, "metadata"> = {},
  ): Promise<{ metadata: GameMetadata; settings: WorkspaceSettings }> {
    let metadata: GameMetadata = normalizeGameMetadata(details ?? {}) ?? {};
    const settings = await settingsFile.updateWorkspaceSettings((current) => {
      const resolution = assignZiziTeamAndSeason(current, { ...options, metadata: details ?? {} });
      metadata = resolution.metadata;
      return sameSeasons(resolution.settings.seasons, current.seasons) ? current : resolution.settings;
    });
    return { metadata, settings };
  }

  async function reconcileAllGameSeasons(): Promise<WorkspaceSettings> {
    const listing = await gameData.listGameOverlays();
    return settingsFile.updateWorkspaceSettings((current) => {
      let settings = current;
      for (const overlay of listing.overlays) {
        if (!overlay.gameMetadata) continue;
        settings = assignZiziTeamAndSeason(settings, { metadata: overlay.gameMetadata }).settings;
      }
      return settings === current || sameSeasons(settings.seasons, current.seasons) ? current : settings;
    });
  }

  async function openGameOverlay(
    folderPath: string,
    packageFilm?: PackageZiziLike | null,
    save: (overlay: GameOverlay) => Promise<GameOverlay> = gameData.saveGameOverlay,
  ): Promise<GameOverlay> {
    const hasFile = await gameData.hasGameOverlay(folderPath);
    const firstPackageOpening = Boolean(packageFilm) && !hasFile;
    const record =
      firstPackageOpening && packageFilm
        ? overlayFromZiziPackage(folderPath, packageFilm, await settingsFile.loadWorkspaceSettings())
        : await gameData.loadGameOverlay(folderPath);
    let resolved: GameMetadata;
    try {
      resolved = (await reconcileZiziSeason(record.gameMetadata ?? {}, { allowCurrentDefault: firstPackageOpening })).metadata;
    } catch (error) {
      if (firstPackageOpening) throw error;
      console.warn("Zizi season reconciliation deferred", {
        gameFolderPath: folderPath,
        message: error instanceof Error ? error.message : String(error),
      });
      return record;
    }
    const stored = normalizeGameMetadata(record.gameMetadata ?? {}) ?? {};
    if (!firstPackageOpening && sameJson(resolved, stored)) return record;
    const gameMetadata = normalizeGameMetadata(resolved);
    const next: GameOverlay = { ...record };
    if (gameMetadata) next.gameMetadata = gameMetadata;
    else delete next.gameMetadata;
    return save(next);
  }

  return { reconcileZiziSeason, reconcileAllGameSeasons, openGameOverlay };
}

// ---- Film packages ----

/**
 * The members of a film package's film (the package reader's `PackageZizi`) that a game's
 * saved data is made from; each is checked again here.
 */
export interface PackageZiziLike {
  metadata?: unknown;
  virtualClips?: unknown;
  virtualFields?: unknown;
}

/** A package's details resolved against the workspace's teams and seasons (nothing is added). */
export function packageMetadataForWorkspace(packageDetails: unknown, settings: WorkspaceSettings): GameMetadata {
  return assignZiziTeamAndSeason(settings, { metadata: gameMetadataFromPackage(packageDetails), allowCurrentDefault: true }).metadata;
}

/** A film's details as they go into an export, completed from the workspace's names. */
export function portableMetadataForExport(details: Partial<GameMetadata> | null | undefined, settings: WorkspaceSettings): GameMetadata {
  const metadata = normalizeGameMetadata(details ?? {}) ?? {};
  const normalized = normalizedSettings(settings);
  const team = normalized.teams.find((candidate) => candidate.localTeamId === localIdOf(metadata.localTeamId, "team"));
  const organizationId = team?.localOrganizationId ?? localIdOf(metadata.localOrganizationId, "org");
  const organization = normalized.organizations.find((candidate) => candidate.localOrganizationId === organizationId);
  return gameMetadataFromPackage({
    ...metadata,
    ourTeam: team?.displayName ?? metadata.ourTeam,
    organizationName: organization?.displayName ?? metadata.organizationName,
    seasonLabel:
      metadata.seasonLabel ?? (team ? seasonById(normalized.seasons, team.localTeamId, metadata.localSeasonId)?.seasonLabel : undefined),
    sportProfileId: metadata.sportProfileId ?? team?.sportProfileId,
    level: metadata.level ?? team?.level,
  });
}

/** A new record for a film package opened for the first time; nothing is written. */
export function overlayFromZiziPackage(folderPath: string, packageFilm: PackageZiziLike, settings: WorkspaceSettings): GameOverlay {
  const overlay = createGameOverlay(folderPath);
  const gameMetadata = normalizeGameMetadata(packageMetadataForWorkspace(packageFilm.metadata, settings));
  const sport = gameMetadataFromPackage(packageFilm.metadata).sportProfileId;
  const virtualClips: Array<[string, VirtualClip]> = [];
  const clips: Array<[string, ClipUserData]> = [];
  const storedClips = Array.isArray(packageFilm.virtualClips) ? (packageFilm.virtualClips as unknown[]) : [];
  for (const stored of storedClips) {
    const clip = normalizeVirtualClip(stored);
    if (!clip) continue;
    virtualClips.push([clip.id, clip]);
    const fields = ownValue(packageFilm.virtualFields, clip.id);
    const entryFields = isRecord(fields)
      ? recordFromEntries(Object.entries(fields).filter((entry): entry is [string, string] => typeof entry[1] === "string"))
      : {};
    clips.push([clip.id, { clipNumber: clip.displayClipNumber, fields: entryFields }]);
  }
  return {
    ...overlay,
    ...(gameMetadata ? { gameMetadata } : {}),
    clips: recordFromEntries(clips),
    virtualClips: recordFromEntries(virtualClips),
    settings: sport ? { sportProfileId: sport } : {},
  };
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

