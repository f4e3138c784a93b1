// The Workspace Settings dialog's draft together with the Teams & Seasons editors and the
// collapsed organisations: every change is an action, and an action that changes nothing hands
// back the very same state.
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { Organization, Team } from "../records/teamRecords";
import {
  makeSeasonCurrent,
  makeTeamActive,
  organizationDraft,
  saveOrganization,
  saveSeason,
  saveTeam,
  teamDraft,
  type EditorMode,
  type OrganizationDraft,
  type TeamDraft,
} from "./teamsSeasons";

export interface SeasonEditorState {
  teamId: string;
  label: string;
  error?: string;
}

/** The three editors (at most one open) with the organisation and team editors' errors. */
export interface TeamsEditors {
  organization: { mode: EditorMode; draft: OrganizationDraft } | null;
  organizationError: string;
  team: { mode: EditorMode; draft: TeamDraft } | null;
  teamError: string;
  season: SeasonEditorState | null;
}

export const closedEditors: TeamsEditors = { organization: null, organizationError: "", team: null, teamError: "", season: null };

export function isEditorOpen(editors: TeamsEditors): boolean {
  return editors.organization !== null || editors.team !== null || editors.season !== null;
}

export interface SettingsDraftState {
  /** The settings being edited; null while they load. */
  draft: WorkspaceSettings | null;
  editors: TeamsEditors;
  collapsedOrganizations: ReadonlySet<string>;
}

export function initialSettingsDraftState(settings: WorkspaceSettings | null): SettingsDraftState {
  return { draft: settings, editors: closedEditors, collapsedOrganizations: new Set() };
}

/** A new draft, or a function of the current one. */
export type DraftUpdate = WorkspaceSettings | null | ((current: WorkspaceSettings | null) => WorkspaceSettings | null);

export type SettingsDraftAction =
  /** A change of the draft from any category, as a value or as a function of the current draft. */
  | { kind: "updateDraft"; update: DraftUpdate }
  /** New stored settings replaced the draft; `keepEditors` false closes every editor. */
  | { kind: "replaceDraft"; draft: WorkspaceSettings | null; keepEditors: boolean }
  | { kind: "toggleOrganization"; organizationId: string }
  | { kind: "addOrganization" }
  | { kind: "editOrganization"; organization: Organization }
  | { kind: "changeOrganization"; changes: Partial<OrganizationDraft> }
  | { kind: "submitOrganization" }
  | { kind: "cancelOrganization" }
  | { kind: "addTeam"; organizationId: string }
  | { kind: "editTeam"; team: Team }
  | { kind: "changeTeam"; changes: Partial<TeamDraft> }
  | { kind: "submitTeam" }
  | { kind: "cancelTeam" }
  | { kind: "makeTeamActive"; team: Team }
  | { kind: "addSeason"; teamId: string }
  | { kind: "changeSeasonLabel"; label: string }
  | { kind: "submitSeason" }
  | { kind: "cancelSeason" }
  | { kind: "makeSeasonCurrent"; teamId: string; seasonId: string };

function withDraft(state: SettingsDraftState, draft: WorkspaceSettings | null): SettingsDraftState {
  return draft === state.draft ? state : { ...state, draft };
}

function withEditors(state: SettingsDraftState, changes: Partial<TeamsEditors>): SettingsDraftState {
  const editors = { ...state.editors, ...changes };
  const same = (Object.keys(editors) as (keyof TeamsEditors)[]).every((key) => editors[key] === state.editors[key]);
  return same ? state : { ...state, editors };
}

/** A change of the draft that only makes sense with settings present. */
function changeDraft(state: SettingsDraftState, change: (draft: WorkspaceSettings) => WorkspaceSettings): SettingsDraftState {
  return state.draft ? withDraft(state, change(state.draft)) : state;
}

/** The editor draft with the changes, or the same draft when they change nothing. */
function changed<Draft extends object>(draft: Draft, changes: Partial<Draft>): Draft {
  const keys = Object.keys(changes) as (keyof Draft)[];
  return keys.every((key) => draft[key] === changes[key]) ? draft : { ...draft, ...changes };
}

function toggled(set: ReadonlySet<string>, id: string): ReadonlySet<string> {
  const next = new Set(set);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

function submitOrganization(state: SettingsDraftState): SettingsDraftState {
  const editor = state.editors.organization;
  if (!editor || !state.draft) return state;
  const result = saveOrganization(state.draft, editor.draft);
  if (result.kind === "invalid") return withEditors(state, { organizationError: result.message });
  return withEditors(withDraft(state, result.settings), { organization: null, organizationError: "" });
}

function submitTeam(state: SettingsDraftState): SettingsDraftState {
  const editor = state.editors.team;
  if (!editor || !state.draft) return state;
  const result = saveTeam(state.draft, editor.draft);
  if (result.kind === "invalid") return withEditors(state, { teamError: result.message });
  return withEditors(withDraft(state, result.settings), { team: null, teamError: "" });
}

function submitSeason(state: SettingsDraftState): SettingsDraftState {
  const editor = state.editors.season;
  if (!editor || !state.draft) return state;
  const result = saveSeason(state.draft, editor.teamId, editor.label);
  if (result.kind === "invalid") return withEditors(state, { season: { ...editor, error: result.message } });
  return withEditors(withDraft(state, result.settings), { season: null });
}

export function settingsDraftReducer(state: SettingsDraftState, action: SettingsDraftAction): SettingsDraftState {
  const { editors } = state;
  switch (action.kind) {
    case "updateDraft":
      return withDraft(state, typeof action.update === "function" ? action.update(state.draft) : action.update);
    case "replaceDraft": {
      const next = withDraft(state, action.draft);
      return action.keepEditors || !isEditorOpen(next.editors) ? next : { ...next, editors: closedEditors };
    }
    case "toggleOrganization":
      return { ...state, collapsedOrganizations: toggled(state.collapsedOrganizations, action.organizationId) };
    case "addOrganization":
      return withEditors(state, { organization: { mode: "add", draft: organizationDraft() }, organizationError: "", team: null, teamError: "" });
    case "editOrganization":
      return withEditors(state, {
        organization: { mode: "edit", draft: organizationDraft(action.organization) },
        organizationError: "",
        team: null,
        teamError: "",
      });
    case "changeOrganization": {
      if (!editors.organization) return state;
      const draft = changed(editors.organization.draft, action.changes);
      return draft === editors.organization.draft ? state : withEditors(state, { organization: { ...editors.organization, draft } });
    }
    case "submitOrganization":
      return submitOrganization(state);
    case "cancelOrganization":
      return withEditors(state, { organization: null, organizationError: "" });
    case "addTeam":
      return state.draft
        ? withEditors(state, {
            team: { mode: "add", draft: teamDraft(state.draft, undefined, action.organizationId) },
            teamError: "",
            organization: null,
            organizationError: "",
          })
        : state;
    case "editTeam":
      return state.draft
        ? withEditors(state, { team: { mode: "edit", draft: teamDraft(state.draft, action.team) }, teamError: "", organization: null, organizationError: "" })
        : state;
    case "changeTeam": {
      if (!editors.team) return state;
      const draft = changed(editors.team.draft, action.changes);
      return draft === editors.team.draft ? state : withEditors(state, { team: { ...editors.team, draft } });
    }
    case "submitTeam":
      return submitTeam(state);
    case "cancelTeam":
      return withEditors(state, { team: null, teamError: "" });
    case "makeTeamActive":
      return changeDraft(state, (settings) => makeTeamActive(settings, action.team));
    case "addSeason":
      return withEditors(state, { season: { teamId: action.teamId, label: "" } });
    case "changeSeasonLabel":
      return editors.season ? withEditors(state, { season: changed(editors.season, { label: action.label }) }) : state;
    case "submitSeason":
      return submitSeason(state);
    case "cancelSeason":
      return withEditors(state, { season: null });
    case "makeSeasonCurrent":
      return changeDraft(state, (settings) => makeSeasonCurrent(settings, action.teamId, action.seasonId));
    default: {
      const unknownAction: never = action;
      return unknownAction;
    }
  }
}
