// Teams & Seasons over the dialog's draft settings: what the category lists, the editors'
// drafts, and how a draft becomes a record. Every save answers new settings or the sentence
// that keeps its editor open; the records' own rules (ids, the active team, current seasons,
// name de-duplication) are those of the organisations module.
import { sportProfiles } from "../breakdown/sportProfiles";
import {
  activeTeam,
  dedupeNames,
  ensureTeamSeason,
  findTeamSeasonByLabel,
  newOrganizationId,
  newTeamId,
  setActiveTeam,
  setTeamCurrentSeason,
} from "../data/organizations";
import { compareNatural } from "../primitives/naturalOrder";
import type { NavigationMode } from "../records/gameData";
import { settingsText } from "../records/settingsText";
import type { SportProfileId } from "../records/sportProfileId";
import { isSportProfileId } from "../records/sportProfileId";
import { type WorkspaceSettings } from "../records/workspaceSettings";
import { buildOrganization, buildTeam, type Organization, type Season, type Team } from "../records/teamRecords";
import { ziziTypeOption, ziziTypeValue, type ZiziTypeSelection } from "./settingsRules";

// ---- Text helpers ----

/** Trimmed with every white-space run made one space; undefined when nothing is left. */
export function cleanName(text: string): string | undefined {
  return settingsText(text);
}

/** Alias text split at commas and line breaks, each piece trimmed, empty pieces dropped. */
export function splitAliases(text: string): string[] {
  return text
    .split(/[,\r\n]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/** A record's aliases without the repeats and without its own name. */
export function aliasesWithoutName(record: { displayName: string; aliases: readonly string[] }): string[] {
  const name = record.displayName.trim().toLowerCase();
  return dedupeNames(record.aliases).filter((alias) => alias.trim().toLowerCase() !== name);
}

export function sportLabel(id: string | null | undefined): string {
  return sportProfiles.find((profile) => profile.id === id)?.label ?? "Sport not detected";
}

// ---- What the category lists ----

function hasUnarchivedTeam(settings: WorkspaceSettings, organizationId: string): boolean {
  return settings.teams.some((team) => team.localOrganizationId === organizationId && !team.archived);
}

/** Unarchived organisations and archived ones that still have an unarchived team, in stored order. */
export function shownOrganizations(settings: WorkspaceSettings): Organization[] {
  const withTeams = new Set(settings.teams.filter((team) => !team.archived).map((team) => team.localOrganizationId));
  return settings.organizations.filter((organization) => !organization.archived || withTeams.has(organization.localOrganizationId));
}

export function hiddenOrganizationCount(settings: WorkspaceSettings): number {
  return settings.organizations.filter((organization) => organization.archived && !hasUnarchivedTeam(settings, organization.localOrganizationId)).length;
}

export function archivedTeamCount(settings: WorkspaceSettings): number {
  return settings.teams.filter((team) => team.archived).length;
}

/** Every organisation's unarchived teams in stored order, by organisation id. */
export function teamsByOrganization(settings: WorkspaceSettings): Map<string, Team[]> {
  const result = new Map<string, Team[]>();
  for (const team of settings.teams) {
    if (team.archived) continue;
    const list = result.get(team.localOrganizationId);
    if (list) list.push(team);
    else result.set(team.localOrganizationId, [team]);
  }
  return result;
}

/** Every team's seasons (archived ones too), latest label first; equal labels keep their stored order. */
export function seasonsByTeam(settings: WorkspaceSettings): Map<string, Season[]> {
  const result = new Map<string, Season[]>();
  for (const season of settings.seasons) {
    const list = result.get(season.teamId);
    if (list) list.push(season);
    else result.set(season.teamId, [season]);
  }
  for (const list of result.values()) list.sort((a, b) => compareNatural(b.seasonLabel, a.seasonLabel));
  return result;
}

// ---- Editor drafts ----

export interface OrganizationDraft {
  localOrganizationId: string;
  displayName: string;
  aliasesText: string;
}

export interface TeamDraft {
  localTeamId: string;
  localOrganizationId: string;
  displayName: string;
  sportProfileId: SportProfileId;
  level: string;
  aliasesText: string;
  defaultZiziTypeValue: ZiziTypeSelection;
  defaultNavigationMode: "" | NavigationMode;
}

export type EditorMode = "add" | "edit";

export function organizationDraft(organization?: Organization): OrganizationDraft {
  if (!organization) return { localOrganizationId: newOrganizationId(), displayName: "", aliasesText: "" };
  return {
    localOrganizationId: organization.localOrganizationId,
    displayName: organization.displayName,
    aliasesText: aliasesWithoutName(organization).join(", "),
  };
}

export function teamDraft(settings: WorkspaceSettings, team?: Team, organizationId?: string): TeamDraft {
  const { defaults } = settings;
  return {
    localTeamId: team?.localTeamId ?? newTeamId(),
    localOrganizationId:
      team?.localOrganizationId ||
      organizationId ||
      activeTeam(settings)?.localOrganizationId ||
      settings.localOrganizationId ||
      settings.organizations[0]?.localOrganizationId ||
      "",
    displayName: team?.displayName ?? "",
    sportProfileId: team?.sportProfileId ?? (isSportProfileId(defaults.sportProfileId) ? defaults.sportProfileId : "football"),
    level: team?.level || defaults.level || "",
    aliasesText: team ? aliasesWithoutName(team).join(", ") : "",
    defaultZiziTypeValue: team
      ? ziziTypeValue(team.defaultZiziScope, team.defaultZiziSection)
      : ziziTypeValue(defaults.ziziScope, defaults.ziziSection),
    defaultNavigationMode: (team ? team.defaultNavigationMode : defaults.playbackNavigationMode) ?? "",
  };
}

// ---- Saving ----

/** New settings, or the sentence that keeps the editor open. */
export type EditorResult = { kind: "saved"; settings: WorkspaceSettings } | { kind: "invalid"; message: string };

function invalid(message: string): EditorResult {
  return { kind: "invalid", message };
}

function replacedOrAppended<T>(list: readonly T[], record: T, matches: (entry: T) => boolean): T[] {
  const index = list.findIndex(matches);
  if (index < 0) return [...list, record];
  return list.map((entry, position) => (position === index ? record : entry));
}

/** The organisation as the draft describes it, over the stored record with its id (when there is one). */
export function organizationFromDraft(settings: WorkspaceSettings, draft: OrganizationDraft, name: string): Organization {
  const stored = settings.organizations.find((organization) => organization.localOrganizationId === draft.localOrganizationId);
  return buildOrganization({
    ...stored,
    localOrganizationId: draft.localOrganizationId,
    displayName: name,
    aliases: dedupeNames([name, ...splitAliases(draft.aliasesText)]),
  });
}

export function saveOrganization(settings: WorkspaceSettings, draft: OrganizationDraft): EditorResult {
  const name = cleanName(draft.displayName);
  if (name === undefined) return invalid("Organization / School name is required.");
  const record = organizationFromDraft(settings, draft, name);
  const organizations = replacedOrAppended(
    settings.organizations,
    record,
    (organization) => organization.localOrganizationId === record.localOrganizationId,
  );
  const active = activeTeam(settings);
  const becomesWorkspaceOrganization = active
    ? active.localOrganizationId === record.localOrganizationId
    : organizations.length === 1;
  if (!becomesWorkspaceOrganization) return { kind: "saved", settings: { ...settings, organizations } };
  return {
    kind: "saved",
    settings: {
      ...settings,
      organizations,
      localOrganizationId: record.localOrganizationId,
      workspace: { ...settings.workspace, organizationName: record.displayName },
    },
  };
}

/** The team as the draft describes it, over the stored record with its id (when there is one). */
export function teamFromDraft(settings: WorkspaceSettings, draft: TeamDraft, name: string): Team {
  const stored = settings.teams.find((team) => team.localTeamId === draft.localTeamId);
  const type = draft.defaultZiziTypeValue;
  const row = ziziTypeOption(type);
  const pair =
    type === "custom"
      ? { defaultZiziScope: stored?.defaultZiziScope, defaultZiziSection: stored?.defaultZiziSection }
      : { defaultZiziScope: row?.ziziScope, defaultZiziSection: row?.ziziSection };
  return buildTeam({
    ...stored,
    localTeamId: draft.localTeamId,
    localOrganizationId:
      draft.localOrganizationId || settings.localOrganizationId || settings.organizations[0]?.localOrganizationId || "",
    displayName: name,
    sportProfileId: draft.sportProfileId,
    level: cleanName(draft.level),
    aliases: dedupeNames([name, ...splitAliases(draft.aliasesText)]),
    ...pair,
    defaultNavigationMode: draft.defaultNavigationMode === "" ? undefined : draft.defaultNavigationMode,
  });
}

export function saveTeam(settings: WorkspaceSettings, draft: TeamDraft): EditorResult {
  const name = cleanName(draft.displayName);
  if (name === undefined) return invalid("Team name is required.");
  if (!draft.localOrganizationId || !settings.organizations.some((organization) => organization.localOrganizationId === draft.localOrganizationId)) {
    return invalid("Choose an Organization / School for this team.");
  }
  const record = teamFromDraft(settings, draft, name);
  const isNew = !settings.teams.some((team) => team.localTeamId === record.localTeamId);
  const becomesActive =
    (isNew && !settings.teams.some((team) => !team.archived)) ||
    settings.activeTeamId === record.localTeamId ||
    activeTeam(settings)?.localTeamId === record.localTeamId;
  const teams = replacedOrAppended(settings.teams, record, (team) => team.localTeamId === record.localTeamId);
  const next: WorkspaceSettings = { ...settings, teams, activeTeamId: becomesActive ? record.localTeamId : settings.activeTeamId };
  if (next.activeTeamId === undefined) delete next.activeTeamId;
  return { kind: "saved", settings: becomesActive ? setActiveTeam(next, record) : next };
}

export function makeTeamActive(settings: WorkspaceSettings, team: Team): WorkspaceSettings {
  return setActiveTeam(settings, team);
}

export function saveSeason(settings: WorkspaceSettings, teamId: string, label: string): EditorResult {
  if (label.trim() === "") return invalid("Enter a season.");
  if (findTeamSeasonByLabel(settings, teamId, label)) return invalid("This team already has that season. Use Make Current below.");
  const added = ensureTeamSeason(settings, teamId, label);
  const team = added.settings.teams.find((candidate) => candidate.localTeamId === added.season.teamId);
  if (team && !team.currentSeasonId) {
    return { kind: "saved", settings: setTeamCurrentSeason(added.settings, team.localTeamId, added.season.localSeasonId) };
  }
  return { kind: "saved", settings: added.settings };
}

export function makeSeasonCurrent(settings: WorkspaceSettings, teamId: string, seasonId: string): WorkspaceSettings {
  return setTeamCurrentSeason(settings, teamId, seasonId);
}
