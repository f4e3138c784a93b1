// The Games section of the library sidebar: the Team, Season and Sport selects, then each library
// folder with its header, its "⋮" menu and, when open, its tree, notice or empty line.
import { isSportFilterValue } from "./libraryState";
import type { LibraryTeam } from "./treeDetection";
import { DisclosureMenu } from "./SidebarMenu";
import { SidebarIcon } from "./SidebarIcon";
import { emptyLibraryText, rootCountText, teamOptionLabel, type SidebarFilterResult } from "./sidebarModel";
import type { SidebarRoot } from "./sidebarRows";
import { LibraryTree, type GameEntryInputs } from "./SidebarTree";

export interface GamesSectionProps {
  filters: SidebarFilterResult;
  roots: SidebarRoot[];
  libraryRootCount: number;
  teams: LibraryTeam[];
  activeTeamId?: string;
  teamView: string;
  onTeamViewChange: (view: string) => void;
  onSeasonChange: (season: string) => void;
  onSportFilterChange: (filter: string) => void;
  onToggleLibraryRoot: (root: string, collapsed: boolean) => void;
  onRemoveLibrary: (root: string) => void;
  onToggleGroup: (key: string, collapsed: boolean) => void;
  entryInputs: GameEntryInputs;
}

function TreeFilters(props: GamesSectionProps) {
  const { filters, teams, activeTeamId } = props;
  const activeTeam = teams.find((team) => team.localTeamId === activeTeamId);
  const otherTeams = teams.filter((team) => !team.archived && team.localTeamId !== activeTeamId);
  return (
    <div className="library-filters">
      <label>
        <span>Team</span>
        <select
          aria-label="Choose Library Zizi team view"
          data-tour-id="library-team-view"
          value={props.teamView}
          onChange={(event) => props.onTeamViewChange(event.target.value.trim() || "all")}
        >
          <option value="active">{activeTeam?.displayName || "Active team"}</option>
          <option value="all">All Teams</option>
          {otherTeams.map((team) => (
            <option key={team.localTeamId} value={team.localTeamId}>
              {teamOptionLabel(team)}
            </option>
          ))}
          <option value="unassigned">Unassigned</option>
        </select>
      </label>
      <label>
        <span>Season</span>
        <select aria-label="Choose Library Zizi season" value={filters.seasonInForce} onChange={(event) => props.onSeasonChange(event.target.value)}>
          <option value="">All seasons</option>
          {filters.seasonLabels.map((label) => (
            <option key={label} value={label}>
              {label}
            </option>
          ))}
        </select>
      </label>
      {filters.showSportSelect && (
        <label>
          <span>Sport</span>
          <select
            aria-label="Filter Library Zizi by sport"
            value={filters.sportInForce}
            onChange={(event) => props.onSportFilterChange(isSportFilterValue(event.target.value) ? event.target.value : "all")}
          >
            <option value="all">All Sports</option>
            {filters.sportOptions.map((option) => (
              <option key={option.id} value={option.id}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
      )}
    </div>
  );
}

function LibraryRootSection({ root, position, props }: { root: SidebarRoot; position: number; props: GamesSectionProps }) {
  const { group, collapsed } = root;
  const unavailable = group.unavailableRoot;
  const isScanning = props.entryInputs.isScanning;
  return (
    <div id={`library-root-${position}`} className={`library-root${unavailable ? " unavailable" : ""}`}>
      <div className="library-root-header">
        <button
          type="button"
          className="library-root-toggle"
          aria-expanded={!collapsed}
          title={group.rootPath}
          onClick={() => props.onToggleLibraryRoot(group.rootPath, !collapsed)}
        >
          <SidebarIcon name="chevron" expanded={!collapsed} />
          <span className="library-root-name">{group.rootName}</span>{" "}
          <span className="library-count">{rootCountText(group)}</span>
        </button>
        <DisclosureMenu label={`More options for ${group.rootName}`} title="More library options" summary="⋮">
          {(close) => (
            <button
              type="button"
              aria-label={`Remove ${group.rootName} from Velic Zizi`}
              disabled={isScanning}
              onClick={() => {
                close();
                props.onRemoveLibrary(group.rootPath);
              }}
            >
              Remove Library
            </button>
          )}
        </DisclosureMenu>
      </div>
      {!collapsed && root.body === "unavailable" && unavailable && (
        <div className="library-root-unavailable" title={unavailable.detail || group.rootPath}>
          <strong>{unavailable.message}</strong>
          <p>Reconnect the drive, sign in to the network folder, or make sure the cloud folder is synced locally.</p>
          <p>Then refresh libraries, or remove this library from Velic Zizi if you no longer use it.</p>
        </div>
      )}
      {!collapsed && root.body === "empty" && <p className="library-empty">No film folders found.</p>}
      {!collapsed && root.body === "tree" && (
        <LibraryTree rows={root.rows} entryInputs={props.entryInputs} onToggleGroup={props.onToggleGroup} />
      )}
    </div>
  );
}

export function GamesSection(props: GamesSectionProps) {
  const { filters, teams, activeTeamId, teamView } = props;
  const emptyText = () => {
    const chosenTeam = teams.find((team) => team.localTeamId === teamView);
    return emptyLibraryText({
      rootCount: props.libraryRootCount,
      teamView,
      activeTeamName: teams.find((team) => team.localTeamId === activeTeamId)?.displayName,
      chosenTeamLabel: chosenTeam ? teamOptionLabel(chosenTeam) : undefined,
      sportFilter: filters.sportInForce,
      sportLabel: filters.sportOptions.find((option) => option.id === filters.sportInForce)?.label,
    });
  };
  return (
    <nav className="library-section library-games" aria-label="Library film folders" data-tour-id="library-film">
      <h3>
        <SidebarIcon name="film" />
        Games
      </h3>
      <TreeFilters {...props} />
      {props.roots.length === 0 ? (
        <p className="library-empty">{emptyText()}</p>
      ) : (
        props.roots.map((root, position) => <LibraryRootSection key={root.group.rootPath} root={root} position={position} props={props} />)
      )}
    </nav>
  );
}
