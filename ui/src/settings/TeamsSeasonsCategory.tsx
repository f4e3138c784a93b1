// The Teams & Seasons category: organisations with their teams and seasons, and the three
// editors. Everything here edits the dialog's draft settings only.
import { memo, useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import type { Dispatch, RefObject, SetStateAction } from "react";
import { seasonLabelOptions, sportSeasonLabel } from "../add-games/detection";
import { sportProfiles } from "../breakdown/sportProfiles";
import { activeTeam } from "../data/organizations";
import { Button } from "../primitives/Button";
import { isSportProfileId } from "../records/sportProfileId";
import type { Organization, Season, Team, WorkspaceSettings } from "../records/workspaceSettings";
import { ziziTypeOptions } from "./settingsRules";
import {
  archivedTeamCount,
  hiddenOrganizationCount,
  levelSuggestions,
  makeSeasonCurrent,
  makeTeamActive,
  organizationDraft,
  saveOrganization,
  saveSeason,
  saveTeam,
  seasonsByTeam,
  shownOrganizations,
  sportLabel,
  teamDraft,
  teamsByOrganization,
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

const busyTitle = "Save or cancel the open editor first";

export interface TeamsSeasonsCategoryProps {
  draft: WorkspaceSettings;
  setDraft: Dispatch<SetStateAction<WorkspaceSettings | null>>;
  isSaving: boolean;
  editors: TeamsEditors;
  setEditors: Dispatch<SetStateAction<TeamsEditors>>;
  collapsedOrganizations: ReadonlySet<string>;
  setCollapsedOrganizations: Dispatch<SetStateAction<ReadonlySet<string>>>;
}

/** Applies a draft change that only makes sense with settings present. */
function changeDraft(setDraft: TeamsSeasonsCategoryProps["setDraft"], change: (draft: WorkspaceSettings) => WorkspaceSettings) {
  setDraft((current) => (current ? change(current) : current));
}

export function TeamsSeasonsCategory({
  draft,
  setDraft,
  isSaving,
  editors,
  setEditors,
  collapsedOrganizations,
  setCollapsedOrganizations,
}: TeamsSeasonsCategoryProps) {
  const headingId = useId();
  const editorOpen = isEditorOpen(editors);
  const organizations = useMemo(() => shownOrganizations(draft), [draft]);
  const teams = useMemo(() => teamsByOrganization(draft), [draft]);
  const seasons = useMemo(() => seasonsByTeam(draft), [draft]);
  const activeTeamId = useMemo(() => activeTeam(draft)?.localTeamId, [draft]);
  const sectionRef = useRef<HTMLElement | null>(null);
  const lazyDrawing = useLazyTeamDrawing(sectionRef, organizations, teams, editors.season?.teamId);
  const hiddenOrganizations = useMemo(() => hiddenOrganizationCount(draft), [draft]);
  const archivedTeams = useMemo(() => archivedTeamCount(draft), [draft]);

  // Stable handlers, so typing in an editor does not render the whole list again; they read the
  // draft of the latest render.
  const latest = useRef({ draft, editors, isSaving });
  latest.current = { draft, editors, isSaving };
  const actions = useMemo<ListActions>(
    () => ({
      toggleOrganization(id) {
        setCollapsedOrganizations((current) => {
          const next = new Set(current);
          if (next.has(id)) next.delete(id);
          else next.add(id);
          return next;
        });
      },
      editOrganization(organization) {
        setEditors((current) => ({ ...current, organization: { mode: "edit", draft: organizationDraft(organization) }, organizationError: "", team: null, teamError: "" }));
      },
      addTeam(organizationId) {
        const team = { mode: "add" as const, draft: teamDraft(latest.current.draft, undefined, organizationId) };
        setEditors((current) => ({ ...current, team, teamError: "", organization: null, organizationError: "" }));
      },
      editTeam(team) {
        const editor = { mode: "edit" as const, draft: teamDraft(latest.current.draft, team) };
        setEditors((current) => ({ ...current, team: editor, teamError: "", organization: null, organizationError: "" }));
      },
      makeActive(team) {
        changeDraft(setDraft, (settings) => makeTeamActive(settings, team));
      },
      addSeason(teamId) {
        setEditors((current) => ({ ...current, season: { teamId, label: "" } }));
      },
      makeCurrent(teamId, seasonId) {
        changeDraft(setDraft, (settings) => makeSeasonCurrent(settings, teamId, seasonId));
      },
      changeSeasonLabel(label) {
        setEditors((current) => (current.season ? { ...current, season: { ...current.season, label } } : current));
      },
      cancelSeason() {
        setEditors((current) => ({ ...current, season: null }));
      },
      submitSeason() {
        const { draft: settings, editors: open, isSaving: saving } = latest.current;
        const editor = open.season;
        if (!editor || saving) return;
        const result = saveSeason(settings, editor.teamId, editor.label);
        if (result.kind === "invalid") {
          setEditors((current) => (current.season ? { ...current, season: { ...current.season, error: result.message } } : current));
          return;
        }
        setDraft(result.settings);
        setEditors((current) => ({ ...current, season: null }));
      },
    }),
    [setCollapsedOrganizations, setDraft, setEditors],
  );

  function submitOrganization() {
    const editor = editors.organization;
    if (!editor || isSaving) return;
    const result = saveOrganization(draft, editor.draft);
    if (result.kind === "invalid") {
      setEditors((current) => ({ ...current, organizationError: result.message }));
      return;
    }
    setDraft(result.settings);
    setEditors((current) => ({ ...current, organization: null, organizationError: "" }));
  }

  function submitTeam() {
    const editor = editors.team;
    if (!editor || isSaving) return;
    const result = saveTeam(draft, editor.draft);
    if (result.kind === "invalid") {
      setEditors((current) => ({ ...current, teamError: result.message }));
      return;
    }
    setDraft(result.settings);
    setEditors((current) => ({ ...current, team: null, teamError: "" }));
  }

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
          onClick={() =>
            setEditors((current) => ({ ...current, organization: { mode: "add", draft: organizationDraft() }, organizationError: "", team: null, teamError: "" }))
          }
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
              seasonEditor={editors.season}
              lazyDrawing={lazyDrawing}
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
          onChange={(changes) =>
            setEditors((current) =>
              current.organization ? { ...current, organization: { ...current.organization, draft: { ...current.organization.draft, ...changes } } } : current,
            )
          }
          onSave={submitOrganization}
          onCancel={() => setEditors((current) => ({ ...current, organization: null, organizationError: "" }))}
        />
      ) : null}
      {editors.team ? (
        <TeamEditor
          mode={editors.team.mode}
          draft={editors.team.draft}
          organizations={draft.organizations}
          error={editors.teamError}
          isSaving={isSaving}
          onChange={(changes) =>
            setEditors((current) => (current.team ? { ...current, team: { ...current.team, draft: { ...current.team.draft, ...changes } } } : current))
          }
          onSave={submitTeam}
          onCancel={() => setEditors((current) => ({ ...current, team: null, teamError: "" }))}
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

const noTeams: Team[] = [];
const noSeasons: Season[] = [];

// ---- Drawing long lists lazily ----

/** Lists of up to this many teams are drawn whole. */
const teamsDrawnWhole = 40;
/** A longer list draws its first teams at once (more than fill the content region), the rest as they come near. */
const teamsDrawnFirst = 6;
/** How far outside the visible part of the content region a team is already drawn. */
const drawingMargin = "800px 0px";

/**
 * Which teams of a long list are drawn; the others stand as empty entries of about their height
 * until they come within `drawingMargin` of the visible part. A team, once drawn, stays drawn.
 * Null when every team is drawn: a short list, or no IntersectionObserver to tell what is near.
 */
interface LazyTeamDrawing {
  drawn: ReadonlySet<string>;
  observer: IntersectionObserver | null;
}

function useLazyTeamDrawing(
  sectionRef: RefObject<HTMLElement | null>,
  organizations: readonly Organization[],
  teams: ReadonlyMap<string, readonly Team[]>,
  seasonEditorTeamId: string | undefined,
): LazyTeamDrawing | null {
  const listedTeams = useMemo(
    () => organizations.flatMap((organization) => teams.get(organization.localOrganizationId) ?? noTeams),
    [organizations, teams],
  );
  const isLazy = listedTeams.length > teamsDrawnWhole && typeof IntersectionObserver === "function";
  const [drawn, setDrawn] = useState<ReadonlySet<string>>(
    () => new Set(listedTeams.slice(0, teamsDrawnFirst).map((team) => team.localTeamId)),
  );
  const [observer, setObserver] = useState<IntersectionObserver | null>(null);

  useEffect(() => {
    if (!isLazy) return;
    const root = sectionRef.current?.closest(".workspace-settings-body") ?? null;
    const created = new IntersectionObserver(
      (entries) => {
        const near = entries.filter((entry) => entry.isIntersecting).map((entry) => (entry.target as HTMLElement).dataset.teamId ?? "");
        if (near.length === 0) return;
        setDrawn((current) => {
          const added = near.filter((id) => id !== "" && !current.has(id));
          return added.length === 0 ? current : new Set([...current, ...added]);
        });
      },
      { root, rootMargin: drawingMargin },
    );
    setObserver(created);
    return () => created.disconnect();
  }, [isLazy, sectionRef]);

  // The team whose season editor is open is always drawn, so the editor can take the focus.
  const shown = useMemo(
    () => (seasonEditorTeamId === undefined || drawn.has(seasonEditorTeamId) ? drawn : new Set([...drawn, seasonEditorTeamId])),
    [drawn, seasonEditorTeamId],
  );
  return useMemo(() => (isLazy ? { drawn: shown, observer } : null), [isLazy, shown, observer]);
}

/** About the height a drawn team entry takes: its row, the seasons heading and one line per season. */
function estimatedTeamHeight(seasonCount: number): number {
  return 1 + 56 + 34 + Math.max(seasonCount, 1) * 34;
}

/** A team not drawn yet: an empty list entry of about the team's height, named by the team. */
function TeamPlaceholder({ team, seasonCount, observer }: { team: Team; seasonCount: number; observer: IntersectionObserver | null }) {
  const ref = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element || !observer) return;
    observer.observe(element);
    return () => observer.unobserve(element);
  }, [observer]);
  return (
    <div
      ref={ref}
      className="workspace-team-placeholder"
      role="listitem"
      aria-label={team.displayName}
      data-team-id={team.localTeamId}
      style={{ height: estimatedTeamHeight(seasonCount) }}
    />
  );
}

interface ListActions {
  toggleOrganization(id: string): void;
  editOrganization(organization: Organization): void;
  addTeam(organizationId: string): void;
  editTeam(team: Team): void;
  makeActive(team: Team): void;
  addSeason(teamId: string): void;
  makeCurrent(teamId: string, seasonId: string): void;
  changeSeasonLabel(label: string): void;
  cancelSeason(): void;
  submitSeason(): void;
}

interface OrganizationGroupProps {
  organization: Organization;
  teams: readonly Team[];
  seasons: ReadonlyMap<string, Season[]>;
  activeTeamId: string | undefined;
  collapsed: boolean;
  editorOpen: boolean;
  isSaving: boolean;
  seasonEditor: SeasonEditorState | null;
  lazyDrawing: LazyTeamDrawing | null;
  actions: ListActions;
}

const OrganizationGroup = memo(function OrganizationGroup({
  organization,
  teams,
  seasons,
  activeTeamId,
  collapsed,
  editorOpen,
  isSaving,
  seasonEditor,
  lazyDrawing,
  actions,
}: OrganizationGroupProps) {
  const id = organization.localOrganizationId;
  const nameId = `workspace-organization-${id}`;
  const childrenId = `workspace-teams-${id}`;
  const buttonsDisabled = editorOpen || isSaving;
  const busy = editorOpen ? busyTitle : undefined;
  return (
    <div className="workspace-organization-group" role="group" aria-labelledby={nameId}>
      <div className="workspace-organization-header">
        <button
          type="button"
          className="workspace-organization-toggle"
          aria-expanded={!collapsed}
          aria-controls={childrenId}
          onClick={() => actions.toggleOrganization(id)}
        >
          <span className="workspace-organization-chevron" aria-hidden="true">
            {collapsed ? "▸" : "▾"}
          </span>
          <span className="workspace-organization-heading">
            <strong id={nameId}>{organization.displayName}</strong>
            <span className="workspace-organization-description">
              {organization.archived ? "Archived organization" : "Organization"}
              {" · "}
              <span className="workspace-organization-count">
                {teams.length} {teams.length === 1 ? "team" : "teams"}
              </span>
            </span>
          </span>
        </button>
        {organization.archived ? null : (
          <div className="workspace-organization-actions">
            <Button
              variant="secondary"
              disabled={buttonsDisabled}
              title={busy ?? `Edit ${organization.displayName}`}
              onClick={() => actions.editOrganization(organization)}
            >
              Edit Organization
            </Button>
            <Button
              variant="secondary"
              disabled={buttonsDisabled}
              title={busy ?? `Add a team to ${organization.displayName}`}
              onClick={() => actions.addTeam(id)}
            >
              Add Team
            </Button>
          </div>
        )}
      </div>
      <div className="workspace-organization-children" id={childrenId} hidden={collapsed}>
        {teams.length === 0 ? (
          <p className="workspace-team-empty">No teams yet. Add a team to this organization.</p>
        ) : (
          <div className="workspace-team-list" role="list" aria-label={`Teams in ${organization.displayName}`}>
            {teams.map((team) => {
              const teamSeasons = seasons.get(team.localTeamId) ?? noSeasons;
              // An organisation collapsed, or a team not near the visible part yet, costs one empty entry.
              if (lazyDrawing && (collapsed || !lazyDrawing.drawn.has(team.localTeamId))) {
                return (
                  <TeamPlaceholder key={team.localTeamId} team={team} seasonCount={teamSeasons.length} observer={collapsed ? null : lazyDrawing.observer} />
                );
              }
              return (
                <TeamEntry
                  key={team.localTeamId}
                  team={team}
                  seasons={teamSeasons}
                  isActive={team.localTeamId === activeTeamId}
                  editorOpen={editorOpen}
                  isSaving={isSaving}
                  seasonEditor={seasonEditor?.teamId === team.localTeamId ? seasonEditor : null}
                  actions={actions}
                />
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
});

interface TeamEntryProps {
  team: Team;
  seasons: readonly Season[];
  isActive: boolean;
  editorOpen: boolean;
  isSaving: boolean;
  seasonEditor: SeasonEditorState | null;
  actions: ListActions;
}

/**
 * Whether a team entry would draw the same: settings handed back after a save, or a draft made
 * anew by a change elsewhere, carry equal records under new identities.
 */
function sameTeamEntry(before: TeamEntryProps, after: TeamEntryProps): boolean {
  return (
    before.isActive === after.isActive &&
    before.editorOpen === after.editorOpen &&
    before.isSaving === after.isSaving &&
    before.seasonEditor === after.seasonEditor &&
    before.actions === after.actions &&
    (before.team === after.team || JSON.stringify(before.team) === JSON.stringify(after.team)) &&
    (before.seasons === after.seasons ||
      (before.seasons.length === after.seasons.length &&
        before.seasons.every(
          (season, index) =>
            season.localSeasonId === after.seasons[index]!.localSeasonId && season.seasonLabel === after.seasons[index]!.seasonLabel,
        )))
  );
}

const TeamEntry = memo(function TeamEntry({ team, seasons, isActive, editorOpen, isSaving, seasonEditor, actions }: TeamEntryProps) {
  const buttonsDisabled = editorOpen || isSaving;
  const details = [sportLabel(team.sportProfileId), team.level].filter((part) => part).join(" · ");
  return (
    <div className="workspace-team-group" role="listitem">
      <div className={isActive ? "workspace-team-row active" : "workspace-team-row"}>
        <div className="workspace-team-info">
          <strong>{team.displayName}</strong>
          <span>{details}</span>
        </div>
        <div className="workspace-team-actions">
          {isActive ? (
            <span className="workspace-team-active">Active Team</span>
          ) : (
            <Button variant="secondary" disabled={buttonsDisabled} onClick={() => actions.makeActive(team)}>
              Make Active
            </Button>
          )}
          <Button
            variant="secondary"
            disabled={buttonsDisabled}
            title={editorOpen ? busyTitle : `Edit ${team.displayName}`}
            onClick={() => actions.editTeam(team)}
          >
            Edit Team
          </Button>
        </div>
      </div>
      <div className="workspace-team-seasons" role="group" aria-label={`Seasons for ${team.displayName}`}>
        <div className="workspace-seasons-heading">
          <span>Seasons</span>
          <Button variant="secondary" disabled={buttonsDisabled} onClick={() => actions.addSeason(team.localTeamId)}>
            Add Season
          </Button>
        </div>
        {seasons.length === 0 ? (
          <p className="workspace-team-empty">No seasons yet. Add a season for this team.</p>
        ) : (
          seasons.map((season) => (
            <div className="workspace-season-row" key={season.localSeasonId}>
              <span>{season.seasonLabel}</span>
              {season.localSeasonId === team.currentSeasonId ? (
                <span className="workspace-season-current">Current</span>
              ) : (
                <Button variant="secondary" disabled={isSaving} onClick={() => actions.makeCurrent(team.localTeamId, season.localSeasonId)}>
                  Make Current
                </Button>
              )}
            </div>
          ))
        )}
      </div>
      {seasonEditor ? (
        <SeasonEditor team={team} editor={seasonEditor} isSaving={isSaving} actions={actions} />
      ) : null}
    </div>
  );
}, sameTeamEntry);

function SeasonEditor({
  team,
  editor,
  isSaving,
  actions,
}: {
  team: Team;
  editor: SeasonEditorState;
  isSaving: boolean;
  actions: ListActions;
}) {
  const inputId = useId();
  const sport = isSportProfileId(team.sportProfileId) ? team.sportProfileId : "generic";
  const suggestions = useMemo(() => seasonLabelOptions(sport), [sport]);
  return (
    <div className="workspace-season-editor">
      <div className="workspace-settings-field">
        <label htmlFor={inputId}>Season for {team.displayName}</label>
        <input
          id={inputId}
          type="text"
          value={editor.label}
          placeholder={sportSeasonLabel(sport)}
          list="workspace-settings-team-season-options"
          disabled={isSaving}
          onChange={(event) => actions.changeSeasonLabel(event.target.value)}
        />
        <datalist id="workspace-settings-team-season-options">
          {suggestions.map((label) => (
            <option key={label} value={label} />
          ))}
        </datalist>
      </div>
      {team.currentSeasonId ? null : <p className="workspace-settings-muted">This season will become Current for new imports.</p>}
      {editor.error ? (
        <p className="workspace-settings-message import-notice warning" role="alert">
          {editor.error}
        </p>
      ) : null}
      <div className="workspace-settings-actions">
        <Button disabled={isSaving} onClick={actions.submitSeason}>
          Save Season
        </Button>
        <Button variant="secondary" disabled={isSaving} onClick={actions.cancelSeason}>
          Cancel
        </Button>
      </div>
    </div>
  );
}

function EditorFooter({ saveLabel, isSaving, onSave, onCancel }: { saveLabel: string; isSaving: boolean; onSave(): void; onCancel(): void }) {
  return (
    <div className="workspace-settings-actions">
      <Button disabled={isSaving} onClick={onSave}>
        {saveLabel}
      </Button>
      <Button variant="secondary" disabled={isSaving} onClick={onCancel}>
        Cancel
      </Button>
    </div>
  );
}

function EditorError({ error }: { error: string }) {
  return error ? <p className="workspace-settings-message import-notice warning">{error}</p> : null;
}

function OrganizationEditor({
  mode,
  draft,
  error,
  isSaving,
  onChange,
  onSave,
  onCancel,
}: {
  mode: EditorMode;
  draft: OrganizationDraft;
  error: string;
  isSaving: boolean;
  onChange(changes: Partial<OrganizationDraft>): void;
  onSave(): void;
  onCancel(): void;
}) {
  const ids = useId();
  const title = mode === "add" ? "Add Organization" : "Edit Organization";
  return (
    <div className="workspace-organization-editor" role="group" aria-label={`${mode === "add" ? "Add" : "Edit"} organization`}>
      <div className="workspace-team-editor-heading">
        <h4>{title}</h4>
        <p>Local organization names help separate old film from different schools or clubs.</p>
      </div>
      <div className="workspace-settings-grid">
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-name`}>Organization / School name</label>
          <input
            id={`${ids}-name`}
            type="text"
            required
            placeholder="Wexmoor High School"
            value={draft.displayName}
            disabled={isSaving}
            onChange={(event) => onChange({ displayName: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-aliases`}>Aliases</label>
          <textarea
            id={`${ids}-aliases`}
            placeholder="Wexmoor, WHS"
            value={draft.aliasesText}
            disabled={isSaving}
            onChange={(event) => onChange({ aliasesText: event.target.value })}
          />
        </div>
      </div>
      <EditorError error={error} />
      <EditorFooter saveLabel="Save Organization" isSaving={isSaving} onSave={onSave} onCancel={onCancel} />
    </div>
  );
}

function TeamEditor({
  mode,
  draft,
  organizations,
  error,
  isSaving,
  onChange,
  onSave,
  onCancel,
}: {
  mode: EditorMode;
  draft: TeamDraft;
  organizations: readonly Organization[];
  error: string;
  isSaving: boolean;
  onChange(changes: Partial<TeamDraft>): void;
  onSave(): void;
  onCancel(): void;
}) {
  const ids = useId();
  const choices = organizations.filter((organization) => !organization.archived);
  const setType = useCallback((value: string) => onChange({ defaultZiziTypeValue: value as TeamDraft["defaultZiziTypeValue"] }), [onChange]);
  return (
    <div className="workspace-team-editor" role="group" aria-label={`${mode === "add" ? "Add" : "Edit"} team`}>
      <div className="workspace-team-editor-heading">
        <h4>{mode === "add" ? "Add Team" : "Edit Team"}</h4>
        <p>Saved locally. Shared teams and account permissions are planned for a later version.</p>
      </div>
      <div className="workspace-settings-grid">
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-organization`}>Organization / School</label>
          <select
            id={`${ids}-organization`}
            value={choices.length === 0 ? "" : draft.localOrganizationId}
            disabled={isSaving || choices.length === 0}
            onChange={(event) => onChange({ localOrganizationId: event.target.value })}
          >
            {choices.length === 0 ? <option value="">Add an organization first</option> : null}
            {choices.map((organization) => (
              <option key={organization.localOrganizationId} value={organization.localOrganizationId}>
                {organization.displayName}
              </option>
            ))}
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-name`}>Team name</label>
          <input
            id={`${ids}-name`}
            type="text"
            required
            placeholder="Wexmoor"
            value={draft.displayName}
            disabled={isSaving}
            onChange={(event) => onChange({ displayName: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-sport`}>Sport</label>
          <select
            id={`${ids}-sport`}
            value={draft.sportProfileId}
            disabled={isSaving}
            onChange={(event) => {
              const value = event.target.value;
              if (isSportProfileId(value)) onChange({ sportProfileId: value });
            }}
          >
            {sportProfiles.map((profile) => (
              <option key={profile.id} value={profile.id}>
                {profile.label}
              </option>
            ))}
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-level`}>Level</label>
          <input
            id={`${ids}-level`}
            type="text"
            list="workspace-settings-level-options"
            placeholder="Varsity"
            value={draft.level}
            disabled={isSaving}
            onChange={(event) => onChange({ level: event.target.value })}
          />
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-navigation`}>Default navigation mode</label>
          <select
            id={`${ids}-navigation`}
            value={draft.defaultNavigationMode}
            disabled={isSaving}
            onChange={(event) => {
              const value = event.target.value;
              onChange({ defaultNavigationMode: value === "clips" || value === "time" ? value : "" });
            }}
          >
            <option value="">Auto-detect</option>
            <option value="clips">Clips</option>
            <option value="time">Time</option>
          </select>
        </div>
        <div className="workspace-settings-field">
          <label htmlFor={`${ids}-type`}>Default film type</label>
          <ZiziTypeSelect id={`${ids}-type`} value={draft.defaultZiziTypeValue} disabled={isSaving} onChange={setType} />
        </div>
        <div className="workspace-settings-field full-span">
          <label htmlFor={`${ids}-aliases`}>Aliases</label>
          <textarea
            id={`${ids}-aliases`}
            placeholder="Wexmoor, Wexmoor High School, WHS"
            aria-describedby={`${ids}-aliases-hint`}
            value={draft.aliasesText}
            disabled={isSaving}
            onChange={(event) => onChange({ aliasesText: event.target.value })}
          />
          <small id={`${ids}-aliases-hint`}>Aliases help Velic Zizi tell your team from the opponent in folder names.</small>
        </div>
      </div>
      <EditorError error={error} />
      <EditorFooter saveLabel="Save Team" isSaving={isSaving} onSave={onSave} onCancel={onCancel} />
    </div>
  );
}

/** A film type select: "No default", "Custom advanced setting" only while it is the value, then the ten types. */
export function ZiziTypeSelect({
  id,
  value,
  disabled,
  describedBy,
  onChange,
}: {
  id: string;
  value: string;
  disabled: boolean;
  describedBy?: string;
  onChange(value: string): void;
}) {
  return (
    <select id={id} value={value} disabled={disabled} aria-describedby={describedBy} onChange={(event) => onChange(event.target.value)}>
      <option value="">No default</option>
      {value === "custom" ? <option value="custom">Custom advanced setting</option> : null}
      {ziziTypeOptions.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}
