import { describe, expect, it } from "vitest";
import { defaultWorkspaceSettings, normalizeWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import {
  closedEditors,
  initialSettingsDraftState,
  isEditorOpen,
  settingsDraftReducer,
  type SettingsDraftAction,
  type SettingsDraftState,
} from "./teamsSeasonsReducer";

const settings: WorkspaceSettings = normalizeWorkspaceSettings({
  ...defaultWorkspaceSettings(),
  organizations: [{ localOrganizationId: "org_wexmoor", displayName: "Wexmoor High School", aliases: [] }],
  teams: [
    { localTeamId: "team_varsity", localOrganizationId: "org_wexmoor", displayName: "Varsity", aliases: [], sportProfileId: "football" },
    { localTeamId: "team_jv", localOrganizationId: "org_wexmoor", displayName: "JV", aliases: [], sportProfileId: "football" },
  ],
  seasons: [
    { localSeasonId: "season_a", teamId: "team_varsity", seasonLabel: "2023" },
    { localSeasonId: "season_b", teamId: "team_varsity", seasonLabel: "2024" },
  ],
  activeTeamId: "team_varsity",
});
const varsity = settings.teams.find((team) => team.localTeamId === "team_varsity")!;
const jv = settings.teams.find((team) => team.localTeamId === "team_jv")!;

const closed = initialSettingsDraftState(settings);
const run = (state: SettingsDraftState, ...actions: SettingsDraftAction[]) => actions.reduce(settingsDraftReducer, state);
const withSeasonEditor = run(closed, { kind: "addSeason", teamId: "team_jv" });
const withTeamEditor = run(closed, { kind: "editTeam", team: jv });
const withOrganizationEditor = run(closed, { kind: "addOrganization" });

describe("settings draft actions", () => {
  it.each<[string, SettingsDraftState, SettingsDraftAction[], (state: SettingsDraftState) => void]>([
    ["opens the organisation editor for a new one", closed, [{ kind: "addOrganization" }], (state) => {
      expect(state.editors.organization).toMatchObject({ mode: "add", draft: { displayName: "", aliasesText: "" } });
    }],
    ["opens the team editor over an open organisation editor, closing it", withOrganizationEditor, [{ kind: "addTeam", organizationId: "org_wexmoor" }], (state) => {
      expect(state.editors.organization).toBeNull();
      expect(state.editors.team).toMatchObject({ mode: "add", draft: { displayName: "", localOrganizationId: "org_wexmoor" } });
    }],
    ["edits the team draft field by field", withTeamEditor, [{ kind: "changeTeam", changes: { displayName: "Junior Varsity" } }, { kind: "changeTeam", changes: { level: "JV" } }], (state) => {
      expect(state.editors.team?.draft).toMatchObject({ displayName: "Junior Varsity", level: "JV", localTeamId: "team_jv" });
      expect(state.draft).toBe(settings);
    }],
    ["saves the team and closes its editor", withTeamEditor, [{ kind: "changeTeam", changes: { displayName: "Junior Varsity" } }, { kind: "submitTeam" }], (state) => {
      expect(state.editors).toEqual(closedEditors);
      expect(state.draft?.teams.map((team) => team.displayName)).toEqual(["Varsity", "Junior Varsity"]);
    }],
    ["keeps the team editor open with the sentence when the name is empty", withTeamEditor, [{ kind: "changeTeam", changes: { displayName: " " } }, { kind: "submitTeam" }], (state) => {
      expect(state.editors.teamError).toBe("Team name is required.");
      expect(state.editors.team).not.toBeNull();
      expect(state.draft).toBe(settings);
    }],
    ["refuses an empty organisation name", withOrganizationEditor, [{ kind: "submitOrganization" }], (state) => {
      expect(state.editors.organizationError).toBe("Organization / School name is required.");
    }],
    ["saves a new organisation", withOrganizationEditor, [{ kind: "changeOrganization", changes: { displayName: "Larkfen" } }, { kind: "submitOrganization" }], (state) => {
      expect(isEditorOpen(state.editors)).toBe(false);
      expect(state.draft?.organizations.map((organization) => organization.displayName)).toEqual(["Wexmoor High School", "Larkfen"]);
    }],
    ["refuses a season the team already has, then saves a new one as its current season", run(closed, { kind: "addSeason", teamId: "team_varsity" }), [{ kind: "changeSeasonLabel", label: "2024" }, { kind: "submitSeason" }], (state) => {
      expect(state.editors.season).toEqual({ teamId: "team_varsity", label: "2024", error: "This team already has that season. Use Make Current below." });
      const saved = run(state, { kind: "changeSeasonLabel", label: "2025" }, { kind: "submitSeason" });
      expect(saved.editors.season).toBeNull();
      expect(saved.draft?.seasons.filter((season) => season.teamId === "team_varsity").map((season) => season.seasonLabel)).toEqual(["2023", "2024", "2025"]);
    }],
    ["makes a team's first season its current one", withSeasonEditor, [{ kind: "changeSeasonLabel", label: "2025" }, { kind: "submitSeason" }], (state) => {
      expect(state.draft?.teams.find((team) => team.localTeamId === "team_jv")?.currentSeasonLabel).toBe("2025");
    }],
    ["makes another season current and another team active", closed, [{ kind: "makeSeasonCurrent", teamId: "team_varsity", seasonId: "season_a" }, { kind: "makeTeamActive", team: jv }], (state) => {
      expect(state.draft?.teams.find((team) => team.localTeamId === "team_varsity")?.currentSeasonId).toBe("season_a");
      expect(state.draft?.activeTeamId).toBe("team_jv");
    }],
    ["collapses an organisation and opens it again", closed, [{ kind: "toggleOrganization", organizationId: "org_wexmoor" }], (state) => {
      expect([...state.collapsedOrganizations]).toEqual(["org_wexmoor"]);
      expect([...run(state, { kind: "toggleOrganization", organizationId: "org_wexmoor" }).collapsedOrganizations]).toEqual([]);
    }],
    ["takes a draft change from another category, as a value or a function", closed, [{ kind: "updateDraft", update: (current) => (current ? { ...current, workspace: { workspaceName: "Film room" } } : current) }], (state) => {
      expect(state.draft?.workspace.workspaceName).toBe("Film room");
      expect(run(state, { kind: "updateDraft", update: null }).draft).toBeNull();
    }],
    ["closes the editors when new settings replace the draft, unless they are kept", withTeamEditor, [{ kind: "replaceDraft", draft: settings, keepEditors: true }], (state) => {
      expect(state.editors).toBe(withTeamEditor.editors);
      const replaced = run(state, { kind: "replaceDraft", draft: normalizeWorkspaceSettings(defaultWorkspaceSettings()), keepEditors: false });
      expect(replaced.editors).toEqual(closedEditors);
      expect(replaced.draft?.teams).toEqual([]);
    }],
  ])("%s", (_name, state, actions, check) => {
    check(run(state, ...actions));
  });

  it.each<[string, SettingsDraftState, SettingsDraftAction]>([
    ["a change of the organisation draft with no organisation editor", closed, { kind: "changeOrganization", changes: { displayName: "x" } }],
    ["a change of the team draft with no team editor", withSeasonEditor, { kind: "changeTeam", changes: { displayName: "x" } }],
    ["a season label with no season editor", withTeamEditor, { kind: "changeSeasonLabel", label: "2025" }],
    ["submitting an editor that is not open", withSeasonEditor, { kind: "submitTeam" }],
    ["submitting the organisation with no editor", closed, { kind: "submitOrganization" }],
    ["submitting a season with no editor", closed, { kind: "submitSeason" }],
    ["cancelling an editor that is closed", withSeasonEditor, { kind: "cancelTeam" }],
    ["cancelling the organisation editor when none is open", closed, { kind: "cancelOrganization" }],
    ["cancelling the season editor when none is open", closed, { kind: "cancelSeason" }],
    ["the same draft from another category", closed, { kind: "updateDraft", update: (current) => current }],
    ["the same stored settings while editing", withTeamEditor, { kind: "replaceDraft", draft: settings, keepEditors: true }],
    ["replacing the draft with itself while every editor is closed", closed, { kind: "replaceDraft", draft: settings, keepEditors: false }],
    ["a season label as it stands", withSeasonEditor, { kind: "changeSeasonLabel", label: "" }],
    ["a team draft field as it stands", withTeamEditor, { kind: "changeTeam", changes: { displayName: "JV" } }],
    ["a team editor over itself with no draft", initialSettingsDraftState(null), { kind: "editTeam", team: varsity }],
  ])("hands back the same state for %s", (_name, state, action) => {
    expect(settingsDraftReducer(state, action)).toBe(state);
  });
});
