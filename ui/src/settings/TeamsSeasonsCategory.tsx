// The Teams & Seasons category: organisations with their teams and seasons, and the three
// editors. Everything here edits the dialog's draft settings only, through its actions.
import { useId, useMemo, useRef } from "react";
import type { Dispatch } from "react";
import { activeTeam } from "../data/organizations";
import { Button } from "../primitives/Button";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { levelSuggestions } from "../records/ziziTypes";
import {
  archivedTeamCount,
  hiddenOrganizationCount,
  seasonsByTeam,
  shownOrganizations,
  teamsByOrganization,
  type OrganizationDraft,
  type TeamDraft,
} from "./teamsSeasons";
import { OrganizationEditor, TeamEditor } from "./TeamsSeasonsEditors";
import { busyTitle, noTeams, OrganizationGroup, useDrawnTeamsByOrganization, useLazyTeamDrawing, type ListActions } from "./TeamsSeasonsList";
import { isEditorOpen, type SettingsDraftAction, type TeamsEditors } from "./teamsSeasonsReducer";

export interface TeamsSeasonsCategoryProps {
  draft: WorkspaceSettings;
  isSaving: boolean;
  editors: TeamsEditors;
  collapsedOrganizations: ReadonlySet<string>;
  dispatch: Dispatch<SettingsDraftAction>;
}

interface EditorActions {
  changeOrganization(changes: Partial<OrganizationDraft>): void;
  submitOrganization(): void;
  cancelOrganization(): void;
  changeTeam(changes: Partial<TeamDraft>): void;
  submitTeam(): void;
  cancelTeam(): void;
}

/**
 * Stable handlers, so typing in an editor does not render the whole list again. Nothing is
 * submitted while a save runs.
 */
function useTeamsSeasonsActions(dispatch: Dispatch<SettingsDraftAction>, isSaving: boolean): ListActions & EditorActions {
  const saving = useRef(isSaving);
  saving.current = isSaving;
  return useMemo(() => {
    const submit = (kind: "submitOrganization" | "submitTeam" | "submitSeason") => () => {
      if (!saving.current) dispatch({ kind });
    };
    return {
      toggleOrganization: (organizationId) => dispatch({ kind: "toggleOrganization", organizationId }),
      editOrganization: (organization) => dispatch({ kind: "editOrganization", organization }),
      addTeam: (organizationId) => dispatch({ kind: "addTeam", organizationId }),
      editTeam: (team) => dispatch({ kind: "editTeam", team }),
      makeActive: (team) => dispatch({ kind: "makeTeamActive", team }),
      addSeason: (teamId) => dispatch({ kind: "addSeason", teamId }),
      makeCurrent: (teamId, seasonId) => dispatch({ kind: "makeSeasonCurrent", teamId, seasonId }),
      changeSeasonLabel: (label) => dispatch({ kind: "changeSeasonLabel", label }),
      cancelSeason: () => dispatch({ kind: "cancelSeason" }),
      submitSeason: submit("submitSeason"),
      changeOrganization: (changes) => dispatch({ kind: "changeOrganization", changes }),
      submitOrganization: submit("submitOrganization"),
      cancelOrganization: () => dispatch({ kind: "cancelOrganization" }),
      changeTeam: (changes) => dispatch({ kind: "changeTeam", changes }),
      submitTeam: submit("submitTeam"),
      cancelTeam: () => dispatch({ kind: "cancelTeam" }),
    };
  }, [dispatch]);
}

export function TeamsSeasonsCategory({ draft, isSaving, editors, collapsedOrganizations, dispatch }: TeamsSeasonsCategoryProps) {
  const headingId = useId();
  const editorOpen = isEditorOpen(editors);
  const organizations = useMemo(() => shownOrganizations(draft), [draft]);
  const teams = useMemo(() => teamsByOrganization(draft), [draft]);
  const seasons = useMemo(() => seasonsByTeam(draft), [draft]);
  const activeTeamId = useMemo(() => activeTeam(draft)?.localTeamId, [draft]);
  const sectionRef = useRef<HTMLElement | null>(null);
  const lazyDrawing = useLazyTeamDrawing(sectionRef, organizations, teams, editors.season?.teamId);
  const drawnTeams = useDrawnTeamsByOrganization(lazyDrawing, organizations, teams);
  // Only the organisation of the team whose season editor is open draws again as the label is typed.
  const seasonEditorTeamId = editors.season?.teamId;
  const seasonEditorOrganizationId = useMemo(
    () => (seasonEditorTeamId === undefined ? undefined : draft.teams.find((team) => team.localTeamId === seasonEditorTeamId)?.localOrganizationId),
    [draft, seasonEditorTeamId],
  );
  const hiddenOrganizations = useMemo(() => hiddenOrganizationCount(draft), [draft]);
  const archivedTeams = useMemo(() => archivedTeamCount(draft), [draft]);
  const actions = useTeamsSeasonsActions(dispatch, isSaving);

  return (
    <section ref={sectionRef} className="workspace-settings-section" data-tour-id="teams-seasons-settings" aria-label="Teams and Seasons">
      <div className="workspace-settings-section-heading">
        <h3 id={headingId}>Teams &amp; Seasons</h3>
        <p>Manage local team defaults for future imports. Existing film and source files are not changed.</p>
      </div>
      <div className="workspace-organizations-header">
        <h4>Organizations &amp; Teams</h4>
        <Button
          variant="secondary"
          className="workspace-settings-inline-button"
          disabled={editorOpen || isSaving}
          title={editorOpen ? busyTitle : "Add Organization"}
          onClick={() => dispatch({ kind: "addOrganization" })}
        >
          Add Organization
        </Button>
      </div>
      {organizations.length === 0 ? (
        <p className="workspace-settings-empty">Add an organization or school, then add teams under it.</p>
      ) : (
        <div className="workspace-organization-list" role="list" aria-label="Saved organizations">
          {organizations.map((organization) => (
            <OrganizationGroup
              key={organization.localOrganizationId}
              organization={organization}
              teams={teams.get(organization.localOrganizationId) ?? noTeams}
              seasons={seasons}
              activeTeamId={activeTeamId}
              collapsed={collapsedOrganizations.has(organization.localOrganizationId)}
              editorOpen={editorOpen}
              isSaving={isSaving}
              seasonEditor={organization.localOrganizationId === seasonEditorOrganizationId ? editors.season : null}
              drawnTeams={drawnTeams?.get(organization.localOrganizationId) ?? null}
              watcher={lazyDrawing?.watcher ?? null}
              actions={actions}
            />
          ))}
        </div>
      )}
      {hiddenOrganizations > 0 ? <p className="workspace-settings-muted">{hiddenOrganizations} archived organization hidden.</p> : null}
      {archivedTeams > 0 ? <p className="workspace-settings-muted">{archivedTeams} archived team hidden.</p> : null}
      {editors.organization ? (
        <OrganizationEditor
          mode={editors.organization.mode}
          draft={editors.organization.draft}
          error={editors.organizationError}
          isSaving={isSaving}
          onChange={actions.changeOrganization}
          onSave={actions.submitOrganization}
          onCancel={actions.cancelOrganization}
        />
      ) : null}
      {editors.team ? (
        <TeamEditor
          mode={editors.team.mode}
          draft={editors.team.draft}
          organizations={draft.organizations}
          error={editors.teamError}
          isSaving={isSaving}
          onChange={actions.changeTeam}
          onSave={actions.submitTeam}
          onCancel={actions.cancelTeam}
        />
      ) : null}
      <datalist id="workspace-settings-level-options">
        {levelSuggestions.map((level) => (
          <option key={level} value={level} />
        ))}
      </datalist>
    </section>
  );
}
