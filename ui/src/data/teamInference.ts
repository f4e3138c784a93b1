// Team inference: which of the workspace's teams a film belongs to, from its saved details,
// the details found in its folder path and the names of its folder ("Eagles vs Lions"); and the
// library's team filter over the answer.
import type { GameMetadata } from "../records/gameMetadata";
import { localIdOf } from "../records/settingsText";
import type { Organization, Team } from "../records/teamRecords";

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
