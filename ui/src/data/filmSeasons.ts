// Seasons of films: a film's details assigned to a team and resolved against that team's seasons
// (adding a season when allowed), and the details and saved data made from a film package.
import { createGameOverlay, normalizeVirtualClip, type ClipUserData, type GameOverlay, type VirtualClip } from "../records/gameData";
import { gameMetadataFromPackage, normalizeGameMetadata, type GameMetadata } from "../records/gameMetadata";
import { isRecord, ownValue, recordFromEntries } from "../records/json";
import { localIdOf, seasonLabelKey, seasonLabelText } from "../records/settingsText";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { Season } from "../records/teamRecords";
import { ensureTeamSeason, normalizedSettings, seasonById, seasonByLabel } from "./organizations";
import { inferZiziTeam, type TeamContext } from "./teamInference";

export type SeasonSignal = "explicit" | "inferred" | "current" | "confirmed";

export interface SeasonResolution {
  settings: WorkspaceSettings;
  metadata: GameMetadata;
  season: Season | undefined;
  created: boolean;
  status: "resolved" | "needsConfirmation" | "unresolved" | "unassigned";
}

export interface SeasonAssignmentOptions {
  metadata?: Partial<GameMetadata> | null;
  teamContext?: TeamContext | null;
  seasonSignal?: SeasonSignal;
  allowCreate?: boolean;
  allowCurrentDefault?: boolean;
}

/** Assigns a film to a team and resolves its season against that team (adding it when allowed). */
export function assignZiziTeamAndSeason(settings: WorkspaceSettings, options: SeasonAssignmentOptions = {}): SeasonResolution {
  const normalized = normalizedSettings(settings);
  const details: Record<string, unknown> = { ...(normalizeGameMetadata(options.metadata ?? {}) ?? {}) };
  const context = options.teamContext ?? {};
  const assignment = inferZiziTeam({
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
