import { createContext, useContext, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import "./library.css";
import { BrandLogo } from "../primitives/BrandLogo";
import { Button } from "../primitives/Button";
import { MenuPanel, useMenu } from "../primitives/Menu";
import { isGroupCollapsed, isSportFilterValue, readGroupCollapsePrefs, readSportFilter, setLibraryRootCollapsed, setSidebarCollapsed, toggleGroupCollapse, writeGroupCollapsePrefs, writeSportFilter, type LibraryGroupCollapsePrefs, type RecentGame } from "./libraryState";
import type { LibraryStore } from "./libraryStore";
import type { GameMetadataSummaries, LibraryEventGroup, LibrarySeasonGroup, LibrarySectionGroup, LibrarySportGroup, LibraryTeam, LibraryTreeItem } from "./libraryTree";
import { normalizePath, samePath } from "../primitives/paths";
import type { BreakdownFile } from "../records/clipFile";
import type { LibraryGame } from "./scan";
import { BreakdownSection } from "./SidebarBreakdown";
import { FavoritesSection } from "./SidebarFavorites";
import { SidebarIcon } from "./SidebarIcon";
import { PlaylistsSection } from "./SidebarPlaylists";
import { RecentSection } from "./SidebarRecent";
import { useLibraryTree } from "./useLibraryController";
import { emptyLibraryText, filmCountText, filmItemCountText, filterSidebar, gameEntryDetail, gameEntryTitle, gameEntryTooltip, groupKeyPath, playlistsFor, readyCountText, recentZiziToShow, rootCountText, teamOptionLabel, textHash } from "./sidebarModel";

export interface SidebarSavedPlaylist {
  id: string;
  name: string;
  items: unknown[];
}

export interface SidebarGamePlaylist {
  id: string;
  name: string;
  clipIds: string[];
}

/** What the sidebar reads and does of the library store. */
export type LibrarySidebarStore = Pick<
  LibraryStore,
  "subscribe" | "getSnapshot" | "commitLibraryState" | "removeLibrary" | "scanLibraries" | "resetLibraries" | "openCreateGameFolder"
>;

export interface ZiziLibrarySidebarProps {
  /**
   * The library: its folders, games, scan, recent games and status, and the sidebar's collapsed
   * states, read from the store; its folder tools act on it.
   */
  library: LibrarySidebarStore;
  /** The game the review shows as current, "" when none. */
  currentGamePath: string;
  /** The open game's folder, where New Folder starts; the current game path when not given. */
  loadedGamePath?: string;
  favoriteCount: number;
  isFavoritesActive: boolean;
  globalPlaylists: SidebarSavedPlaylist[];
  activeGlobalPlaylistId: string;
  playlistsByGamePath?: ReadonlyMap<string, SidebarGamePlaylist[]> | Record<string, SidebarGamePlaylist[]>;
  gameMetadataByPath?: GameMetadataSummaries;
  activeTeamId?: string;
  libraryTeamContexts: LibraryTeam[];
  activePlaylistId: string;
  expandedGamePaths: string[];
  canSaveVisiblePlaylist: boolean;
  breakdownFiles: BreakdownFile[];
  selectedBreakdownFile: string;
  breakdownReadWarning: string;
  isZiziPackage: boolean;

  /** Shows the Favorites view; the Favorites entry is disabled without it. */
  onOpenFavorites?: () => void;
  /** Absent until the playlists' code has loaded. */
  onOpenGlobalPlaylist?: (id: string) => void;
  onCreateGlobalPlaylist?: () => void;
  onSelectLibraryGame: (game: LibraryGame) => void;
  onSelectRecentGame: (game: RecentGame) => void;
  onSelectLibraryGamePlaylist: (game: LibraryGame, playlistId: string) => void;
  onToggleGame: (path: string) => void;
  /** Opens Edit Zizi Details; the details buttons are disabled without it. */
  onEditLibraryGameDetails?: (game: LibraryGame) => void;
  /** Absent until the playlists' code has loaded. */
  onSaveVisiblePlaylist?: () => void;
  onDeleteActivePlaylist?: () => void;
  /** The Add Game(s) flow; its buttons are disabled without it. */
  onAddGameOrLibrary?: () => void;
  onSelectBreakdownFile: () => void;
  onSelectDetectedBreakdown: (path: string) => void;
  /** Opens Workspace Settings; its buttons are disabled without it. */
  onOpenWorkspaceSettings?: () => void;
}

type PendingSection = "favorites" | "playlists" | null;

/** A small menu of sidebar tools behind a button, with the page's shared menu behaviour. */
function DisclosureMenu({
  label,
  title,
  summary,
  className,
  children,
}: {
  label: string;
  title: string;
  summary: ReactNode;
  /** Class names of the button beside "sidebar-menu-summary". */
  className?: string;
  children: (close: () => void) => ReactNode;
}) {
  const menu = useMenu<HTMLButtonElement>();
  return (
    <>
      <button
        ref={menu.buttonRef}
        type="button"
        className={className ? `sidebar-menu-summary ${className}` : "sidebar-menu-summary"}
        aria-label={label}
        title={title}
        aria-haspopup="menu"
        {...menu.buttonProps}
      >
        {summary}
      </button>
      <MenuPanel menu={menu} align="end" className="sidebar-menu-items ui-menu" role="group" aria-label={label}>
        {children(() => menu.close(true))}
      </MenuPanel>
    </>
  );
}

interface TreeContextValue {
  props: ZiziLibrarySidebarProps;
  isScanning: boolean;
  toggleGroup: (key: string, collapsed: boolean) => void;
  isCurrent: (path: string) => boolean;
}

const TreeContext = createContext<TreeContextValue | null>(null);

/**
 * One row of a library's tree. The tree is drawn as one flat list of rows, group headers and game
 * entries side by side, each keyed by its group key or game path: a game that moves to another
 * group (its details are read, a film joins its event, sports become groups) keeps its element,
 * so a press on it is not lost when the tree is drawn anew before the release.
 */
type TreeRow =
  | {
      kind: "group";
      key: string;
      depth: number;
      label: string;
      count: string;
      icon: boolean;
      className: string;
      collapsed: boolean;
    }
  | { kind: "game"; key: string; depth: number; item: LibraryTreeItem };

interface GroupOptions {
  icon?: boolean;
  collapsedByDefault?: boolean;
  className?: string;
}

/** Tree levels are indented by 10 pixels. */
const depthStyle = (depth: number): CSSProperties => ({ marginLeft: depth * 10 });

function TreeGroupRow({ row }: { row: Extract<TreeRow, { kind: "group" }> }) {
  const { toggleGroup } = useContext(TreeContext)!;
  return (
    <div className={`library-tree-group ${row.className}`.trim()} id={`sidebar-${textHash(row.key)}`} style={depthStyle(row.depth)}>
      <button
        type="button"
        className="library-tree-group-header"
        aria-expanded={!row.collapsed}
        title={row.label}
        onClick={() => toggleGroup(row.key, !row.collapsed)}
      >
        <SidebarIcon name="chevron" expanded={!row.collapsed} />
        {row.icon && <SidebarIcon name="folder" />}
        <span className="library-tree-group-label">{row.label}</span>{" "}
        <span className="library-tree-group-count">{row.count}</span>
      </button>
    </div>
  );
}


function GameEntry({ item, depth }: { item: LibraryTreeItem; depth: number }) {
  const { props, isScanning, isCurrent } = useContext(TreeContext)!;
  const game = item.game;
  const current = isCurrent(game.path);
  const playlists = playlistsFor(props.playlistsByGamePath, game.path);
  const canExpand = current || playlists.length > 0;
  const isExpanded = canExpand && props.expandedGamePaths.some((path) => samePath(path, game.path));
  const childrenId = `game-playlist-children-${textHash(game.path)}`;
  const classes = ["library-game", game.status === "clips-only" ? "clips-only" : "ready", current ? "current" : ""];
  return (
    <div className={classes.filter(Boolean).join(" ")} style={depthStyle(depth)}>
      <div className="library-game-row">
        {canExpand ? (
          <button
            type="button"
            className="library-game-expand"
            aria-label={isExpanded ? "Hide game playlists" : "Show game playlists"}
            aria-expanded={isExpanded}
            aria-controls={childrenId}
            disabled={isScanning}
            onClick={() => props.onToggleGame(game.path)}
          >
            <SidebarIcon name="chevron" expanded={isExpanded} />
          </button>
        ) : (
          <span className="library-game-expand-spacer" />
        )}
        <button
          type="button"
          className="library-game-button"
          title={gameEntryTooltip(item)}
          aria-current={current ? "true" : undefined}
          disabled={isScanning}
          onClick={() => props.onSelectLibraryGame(game)}
        >
          <span className="library-game-title">{gameEntryTitle(item)}</span>
          <span className="library-game-detail">{gameEntryDetail(item, current)}</span>
        </button>
        <button
          type="button"
          className="library-game-details"
          aria-label={`Edit details for ${item.displayName}`}
          title="Edit Zizi Details"
          disabled={isScanning || !props.onEditLibraryGameDetails}
          onClick={() => props.onEditLibraryGameDetails?.(game)}
        >
          ⋮
        </button>
      </div>
      {isExpanded && (
        <div id={childrenId} className="library-game-playlists">
          <h4>Playlists</h4>
          <button
            type="button"
            className={current && !props.activePlaylistId ? "active" : ""}
            onClick={() => props.onSelectLibraryGame(game)}
          >
            Full Game{current && !props.activePlaylistId && <span className="library-badge">Active</span>}
          </button>
          {playlists.map((playlist) => (
            <button
              key={playlist.id}
              type="button"
              className={current && props.activePlaylistId === playlist.id ? "active" : ""}
              onClick={() => props.onSelectLibraryGamePlaylist(game, playlist.id)}
            >
              <span>{playlist.name}</span>
              <span className="library-count">{`${playlist.clipIds.length} clips`}</span>
            </button>
          ))}
          {current && (
            <>
              <button type="button" disabled={!props.canSaveVisiblePlaylist} onClick={props.onSaveVisiblePlaylist}>
                Save visible as playlist
              </button>
              {props.activePlaylistId && (
                <button type="button" onClick={props.onDeleteActivePlaylist}>
                  Delete active
                </button>
              )}
            </>
          )}
        </div>
      )}
    </div>
  );
}


export function ZiziLibrarySidebar(props: ZiziLibrarySidebarProps) {
  const { library, currentGamePath, activeTeamId, libraryTeamContexts } = props;
  const { libraryState, gameGroups, isScanning, libraryStatus, libraryError } = useLibraryTree(library);
  const isSidebarCollapsed = libraryState.sidebarCollapsed;
  const collapsedRootPaths = libraryState.collapsedLibraryRoots;
  const libraryRootCount = libraryState.libraryRoots.length;
  const recentGames: RecentGame[] = libraryState.recentGames;

  // The folder tools act on the library as it is when they are used.
  const toggleSidebar = () => {
    const current = library.getSnapshot().libraryState;
    library.commitLibraryState(setSidebarCollapsed(current, !current.sidebarCollapsed));
  };
  const toggleLibraryRoot = (root: string, collapsed: boolean) =>
    library.commitLibraryState(setLibraryRootCollapsed(library.getSnapshot().libraryState, root, collapsed));

  const [isFavoritesOpen, setIsFavoritesOpen] = useState(true);
  const [isPlaylistsOpen, setIsPlaylistsOpen] = useState(true);
  const [isRecentOpen, setIsRecentOpen] = useState(false);
  const [seasonChoice, setSeasonChoice] = useState<string | null>(null);
  const [teamView, setTeamView] = useState<string>(activeTeamId ? "active" : "all");
  const [sportFilter, setSportFilter] = useState<string>(readSportFilter);
  const [groupPrefs, setGroupPrefs] = useState<LibraryGroupCollapsePrefs>(readGroupCollapsePrefs);
  const [pendingSection, setPendingSection] = useState<PendingSection>(null);
  const favoritesHeadingRef = useRef<HTMLButtonElement>(null);
  const playlistsHeadingRef = useRef<HTMLButtonElement>(null);

  // A new active team shows its film and picks its season anew.
  const previousActiveTeam = useRef(activeTeamId);
  useEffect(() => {
    if (previousActiveTeam.current === activeTeamId) return;
    previousActiveTeam.current = activeTeamId;
    setTeamView(activeTeamId ? "active" : "all");
    setSeasonChoice(null);
  }, [activeTeamId]);

  // Opening another game picks its season, unless the user chose all seasons.
  const previousGame = useRef(currentGamePath);
  useEffect(() => {
    if (samePath(previousGame.current, currentGamePath)) return;
    previousGame.current = currentGamePath;
    setSeasonChoice((choice) => (choice === "" ? choice : null));
  }, [currentGamePath]);

  // A rail button asked for a section: open it, bring its heading into view and focus it.
  useEffect(() => {
    if (isSidebarCollapsed || pendingSection === null) return;
    const heading = pendingSection === "favorites" ? favoritesHeadingRef.current : playlistsHeadingRef.current;
    if (pendingSection === "favorites") setIsFavoritesOpen(true);
    else setIsPlaylistsOpen(true);
    heading?.scrollIntoView?.({ block: "nearest" });
    heading?.focus({ preventScroll: true });
    setPendingSection(null);
  }, [isSidebarCollapsed, pendingSection]);

  const filters = useMemo(
    () =>
      filterSidebar({
        gameGroups,
        summaries: props.gameMetadataByPath,
        currentGamePath,
        sportFilter,
        teamView,
        activeTeamId,
        teams: libraryTeamContexts,
        seasonChoice,
      }),
    [gameGroups, props.gameMetadataByPath, currentGamePath, sportFilter, teamView, activeTeamId, libraryTeamContexts, seasonChoice],
  );

  const activeTeam = libraryTeamContexts.find((team) => team.localTeamId === activeTeamId);
  const otherTeams = libraryTeamContexts.filter((team) => !team.archived && team.localTeamId !== activeTeamId);
  const groupSports = filters.sportInForce === "all" && filters.showSportSelect;

  const toggleGroup = (key: string, collapsed: boolean) => {
    const next = toggleGroupCollapse(groupPrefs, key, collapsed);
    setGroupPrefs(next);
    writeGroupCollapsePrefs(next);
  };

  const isCurrent = (path: string) => currentGamePath !== "" && samePath(path, currentGamePath);

  /** The rows of one library's tree, in order; a collapsed group leaves out what it holds. */
  const treeRows = (root: string, sportGroups: LibrarySportGroup[]): TreeRow[] => {
    const rows: TreeRow[] = [];
    const group = (key: string, depth: number, label: string, count: string, options: GroupOptions, contents: (depth: number) => void) => {
      const collapsed = isGroupCollapsed(key, options.collapsedByDefault ?? false, groupPrefs);
      rows.push({ kind: "group", key, depth, label, count, icon: options.icon ?? false, className: options.className ?? "", collapsed });
      if (!collapsed) contents(depth + 1);
    };
    const games = (items: LibraryTreeItem[], depth: number) => {
      for (const item of items) rows.push({ kind: "game", key: normalizePath(item.game.path), depth, item });
    };

    const sectionGroup = (parentKey: string, section: LibrarySectionGroup, depth: number) => {
      const key = `${parentKey}::${section.key}`;
      group(key, depth, section.label, filmCountText(section.games.length), {}, (inner) => games(section.games, inner));
    };

    const eventGroup = (parentKey: string, event: LibraryEventGroup, depth: number) => {
      const onlyGameZizi = event.sections.length === 1 && event.sections[0].ziziSection === "gameZizi";
      if (onlyGameZizi && event.games.length === 1) return games(event.games, depth);
      const key = `${parentKey}::${event.key}`;
      group(key, depth, event.label, filmCountText(event.games.length), { className: "library-event" }, (inner) => {
        if (onlyGameZizi) games(event.games, inner);
        else for (const section of event.sections) sectionGroup(key, section, inner);
      });
    };

    const seasonContents = (seasonKey: string, season: LibrarySeasonGroup, depth: number) => {
      for (const event of season.eventGroups) eventGroup(seasonKey, event, depth);
      if (season.seasonZiziGroups.length > 0) {
        const key = `${seasonKey}::season-long`;
        const count = filmCountText(season.seasonZiziGroups.reduce((sum, section) => sum + section.games.length, 0));
        group(key, depth, "Season Long Zizi", count, {}, (inner) => {
          for (const section of season.seasonZiziGroups) sectionGroup(key, section, inner);
        });
      }
      if (season.needsMetadataGames.length > 0) {
        const count = filmCountText(season.needsMetadataGames.length);
        group(`${seasonKey}::needs-metadata`, depth, "Needs Metadata", count, { className: "needs-metadata" }, (inner) =>
          games(season.needsMetadataGames, inner),
        );
      }
    };

    const sportContents = (sport: LibrarySportGroup, depth: number) => {
      const sportKey = sport.key;
      if (filters.seasonInForce !== "") {
        for (const season of sport.seasons) {
          if (season.label === filters.seasonInForce) seasonContents(groupKeyPath(root, sportKey, season.key), season, depth);
        }
        return;
      }
      sport.seasons.forEach((season, index) => {
        const key = groupKeyPath(root, sportKey, season.key);
        const count = readyCountText(season.games.map((item) => item.game));
        const options = { icon: true, collapsedByDefault: sport.seasons.length > 3 && index >= 2, className: "library-season" };
        group(key, depth, season.label, count, options, (inner) => seasonContents(key, season, inner));
      });
      if (sport.nonYearZiziGroups.length > 0) {
        const key = groupKeyPath(root, sportKey, "non-year");
        const count = filmCountText(sport.nonYearZiziGroups.reduce((sum, section) => sum + section.games.length, 0));
        group(key, depth, "Non-Year-Specific Zizi", count, {}, (inner) => {
          for (const section of sport.nonYearZiziGroups) sectionGroup(key, section, inner);
        });
      }
      if (sport.needsMetadataGames.length > 0) {
        const count = filmCountText(sport.needsMetadataGames.length);
        group(groupKeyPath(root, sportKey, "needs-metadata"), depth, "Needs Metadata", count, { className: "needs-metadata" }, (inner) =>
          games(sport.needsMetadataGames, inner),
        );
      }
    };

    const shown = sportGroups.filter(
      (sport) => filters.seasonInForce === "" || sport.seasons.some((season) => season.label === filters.seasonInForce),
    );
    for (const sport of shown) {
      if (!groupSports) {
        sportContents(sport, 0);
        continue;
      }
      const inSeasons = sport.seasons
        .filter((season) => filters.seasonInForce === "" || season.label === filters.seasonInForce)
        .reduce((sum, season) => sum + season.games.length, 0);
      group(groupKeyPath(root, sport.key), 0, sport.label, filmItemCountText(inSeasons), { className: "library-sport" }, (inner) =>
        sportContents(sport, inner),
      );
    }
    return rows;
  };

  const rootTree = (root: string, sportGroups: LibrarySportGroup[]) =>
    treeRows(root, sportGroups).map((row) =>
      row.kind === "group" ? <TreeGroupRow key={`group:${row.key}`} row={row} /> : <GameEntry key={`game:${row.key}`} item={row.item} depth={row.depth} />,
    );

  const onRailFavorites = () => {
    setPendingSection("favorites");
    toggleSidebar();
    props.onOpenFavorites?.();
  };
  const onRailPlaylists = () => {
    setPendingSection("playlists");
    toggleSidebar();
  };

  if (isSidebarCollapsed) {
    return (
      <aside className="library-sidebar collapsed" aria-label="Zizi Library navigator">
        <nav className="library-rail">
          <button type="button" aria-label="Expand Zizi Library sidebar" title="Expand Zizi Library sidebar" onClick={toggleSidebar}>
            <SidebarIcon name="panel" />
          </button>
          <button type="button" aria-label="Open Favorites" title="Favorites" onClick={onRailFavorites}>
            <SidebarIcon name="star" />
          </button>
          {props.onCreateGlobalPlaylist && (
            <button type="button" aria-label="Open Playlists" title="Playlists" onClick={onRailPlaylists}>
              <SidebarIcon name="playlist" />
            </button>
          )}
          <button
            type="button"
            aria-label="Add film from a folder"
            title="Add Game(s)"
            data-tour-id="sidebar-add-games"
            disabled={isScanning || !props.onAddGameOrLibrary}
            onClick={props.onAddGameOrLibrary}
          >
            +
          </button>
          <button
            type="button"
            aria-label="Open Workspace Settings"
            title="Settings"
            data-tour-id="sidebar-settings"
            disabled={!props.onOpenWorkspaceSettings}
            onClick={props.onOpenWorkspaceSettings}
          >
            S
          </button>
        </nav>
      </aside>
    );
  }

  const recentToShow = recentZiziToShow(recentGames, currentGamePath);
  const hasBreakdownChooser =
    currentGamePath !== "" &&
    !props.isZiziPackage &&
    (props.breakdownFiles.length !== 1 || !props.selectedBreakdownFile || props.breakdownReadWarning !== "");
  const chosenTeam = libraryTeamContexts.find((team) => team.localTeamId === teamView);
  const sportLabel = filters.sportOptions.find((option) => option.id === filters.sportInForce)?.label;

  const treeContext: TreeContextValue = { props, isScanning, toggleGroup, isCurrent };

  return (
    <TreeContext.Provider value={treeContext}>
    <aside className="library-sidebar" aria-label="Zizi Library navigator">
      <header className="library-sidebar-top">
        <BrandLogo className="sidebar-brand-lockup" width={112} />
        <h2>Zizi Library</h2>
        <button
          type="button"
          className="library-sidebar-collapse"
          aria-label="Collapse Zizi Library sidebar"
          title="Collapse Zizi Library sidebar"
          onClick={toggleSidebar}
        >
          <SidebarIcon name="panel" />
        </button>
      </header>

      <div className="library-sidebar-scroll">
        <FavoritesSection
          isOpen={isFavoritesOpen}
          onToggle={() => setIsFavoritesOpen((open) => !open)}
          headingRef={favoritesHeadingRef}
          favoriteCount={props.favoriteCount}
          isFavoritesActive={props.isFavoritesActive}
          onOpenFavorites={props.onOpenFavorites}
        />

        {props.onCreateGlobalPlaylist && (
          <PlaylistsSection
            isOpen={isPlaylistsOpen}
            onToggle={() => setIsPlaylistsOpen((open) => !open)}
            headingRef={playlistsHeadingRef}
            globalPlaylists={props.globalPlaylists}
            activeGlobalPlaylistId={props.activeGlobalPlaylistId}
            onOpenGlobalPlaylist={props.onOpenGlobalPlaylist}
            onCreateGlobalPlaylist={props.onCreateGlobalPlaylist}
          />
        )}

        <nav className="library-section library-games" aria-label="Library film folders" data-tour-id="library-film">
          <h3>
            <SidebarIcon name="film" />
            Games
          </h3>
          <div className="library-filters">
            <label>
              <span>Team</span>
              <select
                aria-label="Choose Library Zizi team view"
                data-tour-id="library-team-view"
                value={teamView}
                onChange={(event) => {
                  setTeamView(event.target.value.trim() || "all");
                  setSeasonChoice(null);
                }}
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
              <select
                aria-label="Choose Library Zizi season"
                value={filters.seasonInForce}
                onChange={(event) => setSeasonChoice(event.target.value)}
              >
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
                  onChange={(event) => {
                    const next = isSportFilterValue(event.target.value) ? event.target.value : "all";
                    setSportFilter(next);
                    writeSportFilter(next);
                  }}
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

          {filters.rootGroups.length === 0 ? (
            <p className="library-empty">
              {emptyLibraryText({
                rootCount: libraryRootCount,
                teamView,
                activeTeamName: activeTeam?.displayName,
                chosenTeamLabel: chosenTeam ? teamOptionLabel(chosenTeam) : undefined,
                sportFilter: filters.sportInForce,
                sportLabel,
              })}
            </p>
          ) : (
            filters.rootGroups.map((group, position) => {
              const collapsed = collapsedRootPaths.some((path) => samePath(path, group.rootPath));
              const rootId = `library-root-${position}`;
              const unavailable = group.unavailableRoot;
              return (
                <div key={group.rootPath} id={rootId} className={`library-root${unavailable ? " unavailable" : ""}`}>
                  <div className="library-root-header">
                    <button
                      type="button"
                      className="library-root-toggle"
                      aria-expanded={!collapsed}
                      title={group.rootPath}
                      onClick={() => toggleLibraryRoot(group.rootPath, !collapsed)}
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
                            void library.removeLibrary(group.rootPath);
                          }}
                        >
                          Remove Library
                        </button>
                      )}
                    </DisclosureMenu>
                  </div>
                  {!collapsed &&
                    (unavailable ? (
                      <div className="library-root-unavailable" title={unavailable.detail || group.rootPath}>
                        <strong>{unavailable.message}</strong>
                        <p>Reconnect the drive, sign in to the network folder, or make sure the cloud folder is synced locally.</p>
                        <p>Then refresh libraries, or remove this library from Velic Zizi if you no longer use it.</p>
                      </div>
                    ) : group.games.length === 0 ? (
                      <p className="library-empty">No film folders found.</p>
                    ) : (
                      <div className="library-tree">{rootTree(group.rootPath, group.sportGroups)}</div>
                    ))}
                </div>
              );
            })
          )}
        </nav>

        {recentGames.length > 0 && (
          <RecentSection
            isOpen={isRecentOpen}
            onToggle={() => setIsRecentOpen((open) => !open)}
            games={recentToShow}
            currentGamePath={currentGamePath}
            activePlaylistId={props.activePlaylistId}
            isScanning={isScanning}
            isCurrent={isCurrent}
            onSelectRecentGame={props.onSelectRecentGame}
          />
        )}

        <div className="library-tools">
          <Button
            variant="secondary"
            title={
              libraryRootCount === 0
                ? "Add a library folder before creating a game folder."
                : "Create an empty season/game folder under a saved library."
            }
            disabled={isScanning}
            onClick={() => void library.openCreateGameFolder(props.loadedGamePath ?? currentGamePath)}
          >
            New Folder
          </Button>
          <Button variant="secondary" disabled={isScanning} onClick={() => void library.scanLibraries(library.getSnapshot().libraryState)}>
            Refresh
          </Button>
          <DisclosureMenu label="More library tools" title="More library tools" summary="More" className="secondary-button">
            {(close) => (
              <button
                type="button"
                onClick={() => {
                  close();
                  void library.resetLibraries();
                }}
              >
                Reset Libraries
              </button>
            )}
          </DisclosureMenu>
        </div>

        {libraryRootCount === 0 && recentGames.length === 0 && (
          <div className="library-guidance">
            <strong>Start with your film folder.</strong>
            <p>Choose one film folder with clips, or a folder that contains seasons and film.</p>
            <p>Clips-only folders are okay.</p>
          </div>
        )}

        {hasBreakdownChooser && (
          <BreakdownSection
            breakdownFiles={props.breakdownFiles}
            selectedBreakdownFile={props.selectedBreakdownFile}
            breakdownReadWarning={props.breakdownReadWarning}
            onSelectBreakdownFile={props.onSelectBreakdownFile}
            onSelectDetectedBreakdown={props.onSelectDetectedBreakdown}
          />
        )}

        <div className="library-status" role="status">
          <p>
            {libraryRootCount > 0
              ? isScanning
                ? "Scanning film folders..."
                : libraryStatus
              : "Add a film folder, or add a folder that contains seasons and film."}
          </p>
          {libraryError && <p className="library-error">{libraryError}</p>}
        </div>
      </div>

      <footer className="library-sidebar-footer">
        <Button
          variant="primary"
          aria-label="Add film from a folder"
          title="Choose a film folder, video-only folder, or parent folder containing film."
          data-tour-id="sidebar-add-games"
          disabled={isScanning || !props.onAddGameOrLibrary}
          onClick={props.onAddGameOrLibrary}
        >
          Add Game(s)
        </Button>
        <Button
          variant="secondary"
          aria-label="Open Workspace Settings"
          title="Workspace Settings"
          data-tour-id="sidebar-settings"
          disabled={!props.onOpenWorkspaceSettings}
          onClick={props.onOpenWorkspaceSettings}
        >
          Settings
        </Button>
      </footer>
    </aside>
    </TreeContext.Provider>
  );
}

export { ZiziLibrarySidebar as LibrarySidebar };
