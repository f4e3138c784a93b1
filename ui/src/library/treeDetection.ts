// What the library tree learns of a game beyond its saved details: the folder-name detection
// and matchup rules of the Add Game(s) subsystem, the data stores' team inference, and the
// workspace's default team.
import { inferZiziTeam as inferWorkspaceTeam } from "../data/teamInference";
import { buildTeam, type Organization, type Team } from "../records/teamRecords";
import type { GameMetadata } from "../records/gameMetadata";
import { detectMetadataFromPath, resolveMatchupOpponent } from "../add-games/detection";
import type { GameMetadataSummary } from "./gameSummaryLookup";
import type { LibraryGame } from "./scan";

export interface TeamContext {
  defaultTeamName?: string;
  defaultOrganizationName?: string;
}

/** What the folder and file names tell about a game (detection of the Add Game(s) subsystem). */
export interface DetectedPathMetadata {
  sportProfileId?: string;
  seasonLabel?: string;
  gameDate?: string;
  opponent?: string;
  homeAwayNeutral?: string;
  teamName?: string;
  level?: string;
  ziziCategory?: string;
}

export interface MatchupDetails {
  displayName: string;
  opponent?: string;
  homeAwayNeutral?: string;
  parentEventKey?: string;
  parentEventTitle?: string;
}

export interface LibraryTeam {
  localTeamId: string;
  displayName: string;
  organizationName?: string;
  aliases?: string[];
  archived?: boolean;
  currentSeasonLabel?: string;
  /** The workspace's own records of the team and its organization, which the team inference reads. */
  workspaceTeam?: Team;
  workspaceOrganization?: Organization;
}

export interface TeamAssignment {
  status: string;
  localTeamId?: string;
  reason?: string;
}

export interface LibraryTreeServices {
  detectMetadataFromPath(folderPath: string, parentSegments: string[]): DetectedPathMetadata;
  resolveMatchupOpponent(
    details: MatchupDetails,
    folderName: string,
    teamName: string | undefined,
    organizationName: string | undefined,
  ): MatchupDetails;
  inferZiziTeam(
    teams: LibraryTeam[],
    metadata: GameMetadata | undefined,
    detected: DetectedPathMetadata,
    sourceName: string,
    sourcePath: string,
    parentSegments: string[],
  ): TeamAssignment;
}

function workspaceTeamOf(team: LibraryTeam): Team {
  return (
    team.workspaceTeam ??
    buildTeam({
      localTeamId: team.localTeamId,
      localOrganizationId: "",
      displayName: team.displayName,
      aliases: team.aliases ?? [],
      ...(team.archived ? { archived: true as const } : {}),
    })
  );
}

function workspaceOrganizationsOf(teams: LibraryTeam[]): Organization[] {
  const organizations = new Map<string, Organization>();
  for (const team of teams) {
    const organization = team.workspaceOrganization;
    if (organization && !organizations.has(organization.localOrganizationId)) {
      organizations.set(organization.localOrganizationId, organization);
    }
  }
  return [...organizations.values()];
}

// The folder-name detection and matchup rules are the Add Game(s) subsystem's; the team
// inference is the data stores' own.
export const libraryTreeServices: LibraryTreeServices = {
  detectMetadataFromPath,
  resolveMatchupOpponent,
  inferZiziTeam: (teams, metadata, detected, sourceName, sourcePath, parentSegments) =>
    inferWorkspaceTeam(
      teams.map(workspaceTeamOf),
      workspaceOrganizationsOf(teams),
      metadata,
      detected,
      sourceName,
      sourcePath,
      parentSegments,
    ),
};

/** A text field as a trimmed string; anything else as "". */
export const trimmedText = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

// What the folder names tell of each listed game, worked out once per game record: the sidebar
// works its tree out at every change of the open game or of a game's details, over the whole
// library.
const detectedByGame = new WeakMap<LibraryGame, DetectedPathMetadata>();

export function detectedOf(game: LibraryGame): DetectedPathMetadata {
  let detected = detectedByGame.get(game);
  if (!detected) {
    detected = libraryTreeServices.detectMetadataFromPath(game.path, game.parentSegments);
    detectedByGame.set(game, detected);
  }
  return detected;
}

export function defaultTeamContext(settings: unknown): TeamContext {
  const record = (settings && typeof settings === "object" ? settings : {}) as Record<string, Record<string, unknown> | undefined>;
  const teamName =
    trimmedText(record.defaults?.teamName) || trimmedText(record.workspace?.defaultTeamName) || trimmedText(record.workspace?.defaultProgramName);
  const organizationName = trimmedText(record.workspace?.organizationName);
  const context: TeamContext = {};
  if (teamName) context.defaultTeamName = teamName;
  if (organizationName) context.defaultOrganizationName = organizationName;
  return context;
}

export function gameTeamAssignment(
  game: LibraryGame,
  summary: GameMetadataSummary | undefined,
  teams: LibraryTeam[],
): TeamAssignment {
  const detected = detectedOf(game);
  return libraryTreeServices.inferZiziTeam(teams, summary?.gameMetadata, detected, game.name, game.path, game.parentSegments);
}
