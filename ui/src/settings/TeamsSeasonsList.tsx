// The Teams & Seasons list: organisations with their teams and seasons, the season editor inside
// a team, and the lazy drawing of long lists.
import { memo, useEffect, useId, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { RefObject } from "react";
import { seasonLabelOptions, sportSeasonLabel } from "../add-games/detection";
import { Button } from "../primitives/Button";
import { sameJson } from "../records/json";
import { isSportProfileId } from "../records/sportProfileId";
import type { Organization, Season, Team } from "../records/teamRecords";
import { sportLabel } from "./teamsSeasons";
import type { SeasonEditorState } from "./teamsSeasonsReducer";

export const busyTitle = "Save or cancel the open editor first";

export const noTeams: Team[] = [];
const noSeasons: Season[] = [];

// ---- Drawing long lists lazily ----

/** Lists of up to this many teams are drawn whole. */
const teamsDrawnWhole = 40;
/** A longer list draws its first teams at once (more than fill the content region), the rest as they come near. */
const teamsDrawnFirst = 6;
/** How far above and below the visible part of the content region a team is already drawn, in pixels. */
const drawingMargin = 800;

/** Watches the stand-ins of teams not drawn yet; each watched element carries `data-team-id`. */
export interface TeamWatcher {
  observe(element: Element): void;
  unobserve(element: Element): void;
}

/**
 * The stand-ins a long list watches, kept apart from the observer that reports them: the groups
 * hand over their stand-ins as they are drawn, before the list has its observer, so the list
 * draws no second time to pass a watcher down.
 */
function createTeamWatcher() {
  const watched = new Set<Element>();
  let observer: IntersectionObserver | null = null;
  return {
    watched: watched as ReadonlySet<Element>,
    observe(element: Element) {
      watched.add(element);
      observer?.observe(element);
    },
    unobserve(element: Element) {
      watched.delete(element);
      observer?.unobserve(element);
    },
    connect(created: IntersectionObserver | null) {
      observer?.disconnect();
      observer = created;
      for (const element of watched) created?.observe(element);
    },
  };
}

/**
 * Which teams of a long list are drawn; the others stand as empty entries of about their height
 * until they come within `drawingMargin` of the visible part. A team, once drawn, stays drawn.
 * Null when every team is drawn: a short list, or no IntersectionObserver to tell what is near.
 */
export interface LazyTeamDrawing {
  drawn: ReadonlySet<string>;
  watcher: TeamWatcher;
}

export function useLazyTeamDrawing(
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
  const [watcher] = useState(createTeamWatcher);

  useEffect(() => {
    if (!isLazy) return;
    const root = sectionRef.current?.closest<HTMLElement>(".workspace-settings-body") ?? null;
    const addDrawn = (near: readonly string[]) =>
      setDrawn((current) => {
        const added = near.filter((id) => id !== "" && !current.has(id));
        return added.length === 0 ? current : new Set([...current, ...added]);
      });
    const teamIdOf = (element: Element) => (element as HTMLElement).dataset.teamId ?? "";
    watcher.connect(
      new IntersectionObserver(
        (entries) => {
          const near = entries.filter((entry) => entry.isIntersecting).map((entry) => teamIdOf(entry.target));
          if (near.length > 0) addDrawn(near);
        },
        { root, rootMargin: `${drawingMargin}px 0px` },
      ),
    );
    // A scroll of the content region draws the teams it brings near before the frame that shows
    // them is painted; the observer alone reports them only after that frame, so the user would
    // first see empty stand-ins. The observer still tells of everything else that brings a team
    // near (the list drawn first, an organisation opened, the window resized).
    const drawNearTeams = () => {
      if (!root || watcher.watched.size === 0) return;
      const view = root.getBoundingClientRect();
      const isNear = (element: Element) => {
        const box = element.getBoundingClientRect();
        return box.height > 0 && box.bottom >= view.top - drawingMargin && box.top <= view.bottom + drawingMargin;
      };
      // Organisations far away are passed over whole, without laying out what the engine skipped.
      const nearGroups = new Map<Element, boolean>();
      const near: string[] = [];
      for (const element of watcher.watched) {
        const group = element.closest(".workspace-organization-group");
        if (group && !nearGroups.has(group)) nearGroups.set(group, isNear(group));
        if ((!group || nearGroups.get(group)) && isNear(element)) near.push(teamIdOf(element));
      }
      if (near.length > 0) flushSync(() => addDrawn(near));
    };
    root?.addEventListener("scroll", drawNearTeams, { passive: true });
    return () => {
      root?.removeEventListener("scroll", drawNearTeams);
      watcher.connect(null);
    };
  }, [isLazy, sectionRef, watcher]);

  // The team whose season editor is open is always drawn, so the editor can take the focus.
  const shown = useMemo(
    () => (seasonEditorTeamId === undefined || drawn.has(seasonEditorTeamId) ? drawn : new Set([...drawn, seasonEditorTeamId])),
    [drawn, seasonEditorTeamId],
  );
  return useMemo(() => (isLazy ? { drawn: shown, watcher } : null), [isLazy, shown, watcher]);
}

/**
 * The drawn teams of each organisation. An organisation whose drawn teams did not change keeps
 * its very set, so a team coming near redraws only its own organisation's group.
 */
export function useDrawnTeamsByOrganization(
  lazyDrawing: LazyTeamDrawing | null,
  organizations: readonly Organization[],
  teams: ReadonlyMap<string, readonly Team[]>,
): ReadonlyMap<string, ReadonlySet<string>> | null {
  const previous = useRef(new Map<string, { key: string; drawn: ReadonlySet<string> }>());
  return useMemo(() => {
    if (!lazyDrawing) return null;
    const entries = new Map<string, { key: string; drawn: ReadonlySet<string> }>();
    for (const organization of organizations) {
      const id = organization.localOrganizationId;
      const drawn = (teams.get(id) ?? noTeams).filter((team) => lazyDrawing.drawn.has(team.localTeamId)).map((team) => team.localTeamId);
      const key = drawn.join("\n");
      const before = previous.current.get(id);
      entries.set(id, before && before.key === key ? before : { key, drawn: new Set(drawn) });
    }
    previous.current = entries;
    return new Map([...entries].map(([id, entry]) => [id, entry.drawn]));
  }, [lazyDrawing, organizations, teams]);
}

/** About the height a drawn team entry takes: its row, the seasons heading and one line per season. */
function estimatedTeamHeight(seasonCount: number): number {
  return 1 + 56 + 34 + Math.max(seasonCount, 1) * 34;
}

/** About the height an organisation's group takes: its header and its teams, drawn or not. */
function estimatedGroupHeight(teams: readonly Team[], seasons: ReadonlyMap<string, Season[]>, collapsed: boolean): number {
  const header = 48;
  if (collapsed || teams.length === 0) return header + (collapsed ? 0 : 40);
  const entries = teams.reduce((height, team) => height + estimatedTeamHeight(seasons.get(team.localTeamId)?.length ?? 0), 0);
  return header + entries + 8 * (teams.length - 1);
}

/**
 * A team not drawn yet: an empty list entry of about the team's height, named by the team. A
 * plain element without state of its own, so a list of hundreds costs little to build, redraw
 * and take down; its organisation's group hands it to the watcher.
 */
function TeamPlaceholder({ team, seasonCount }: { team: Team; seasonCount: number }) {
  return (
    <div
      className="workspace-team-placeholder"
      role="listitem"
      aria-label={team.displayName}
      data-team-id={team.localTeamId}
      style={{ height: estimatedTeamHeight(seasonCount) }}
    />
  );
}

/**
 * Has the watcher watch the stand-ins of one team list (none while `watcher` is null) until the
 * list changes or goes.
 */
function useObservedPlaceholders(
  listRef: RefObject<HTMLElement | null>,
  watcher: TeamWatcher | null,
  listed: unknown,
): void {
  useEffect(() => {
    const list = listRef.current;
    if (!list || !watcher) return;
    const waiting = [...list.children].filter((element) => element.classList.contains("workspace-team-placeholder"));
    for (const element of waiting) watcher.observe(element);
    return () => {
      for (const element of waiting) watcher.unobserve(element);
    };
  }, [listRef, watcher, listed]);
}

export interface ListActions {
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
  /** The organisation's drawn teams in a long list; null when every team is drawn. */
  drawnTeams: ReadonlySet<string> | null;
  /** Tells when a team not drawn yet comes near; null when there is nothing to watch. */
  watcher: TeamWatcher | null;
  actions: ListActions;
}

export const OrganizationGroup = memo(function OrganizationGroup({
  organization,
  teams,
  seasons,
  activeTeamId,
  collapsed,
  editorOpen,
  isSaving,
  seasonEditor,
  drawnTeams,
  watcher,
  actions,
}: OrganizationGroupProps) {
  const id = organization.localOrganizationId;
  const nameId = `workspace-organization-${id}`;
  const childrenId = `workspace-teams-${id}`;
  const buttonsDisabled = editorOpen || isSaving;
  const busy = editorOpen ? busyTitle : undefined;
  const teamListRef = useRef<HTMLDivElement | null>(null);
  // A collapsed organisation's stand-ins wait unwatched; the watched ones change with the drawn teams.
  useObservedPlaceholders(teamListRef, collapsed ? null : watcher, useMemo(() => [teams, drawnTeams], [teams, drawnTeams]));
  return (
    <div
      className={drawnTeams ? "workspace-organization-group skipped-when-far" : "workspace-organization-group"}
      role="group"
      aria-labelledby={nameId}
      style={drawnTeams ? { containIntrinsicHeight: `auto ${estimatedGroupHeight(teams, seasons, collapsed)}px` } : undefined}
    >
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
          <div ref={teamListRef} className="workspace-team-list" role="list" aria-label={`Teams in ${organization.displayName}`}>
            {teams.map((team) => {
              const teamSeasons = seasons.get(team.localTeamId) ?? noSeasons;
              // An organisation collapsed, or a team not near the visible part yet, costs one empty entry.
              if (drawnTeams && (collapsed || !drawnTeams.has(team.localTeamId))) {
                return <TeamPlaceholder key={team.localTeamId} team={team} seasonCount={teamSeasons.length} />;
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
    sameJson(before.team, after.team) &&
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
