// The library sidebar, the left-hand panel of the main window: Favorites, saved playlists, the
// library folders with their games in the grouped tree, recent games, the library tools, the
// open game's breakdown choice, the library status and the Add Game(s) and Settings buttons. It
// can be collapsed to a narrow rail.
//
// It owns no data: it reads the library store and is handed the rest by the root component,
// which carries out its actions; it keeps only its view state (`useSidebarView`). The tree it
// draws is the pure `sidebarRoots` of the filtered groups. It renders again only when its
// inputs or the library store change, so the root component hands it plain values and the same
// callbacks from render to render.
import { memo, useMemo } from "react";
import "./library.css";
import { BrandLogo } from "../primitives/BrandLogo";
import { setLibraryRootCollapsed, setSidebarCollapsed } from "./libraryState";
import { BreakdownSection } from "./SidebarBreakdown";
import { FavoritesSection } from "./SidebarFavorites";
import { FirstRunGuidance, LibraryStatus, SidebarFooter } from "./SidebarFooter";
import { GamesSection } from "./SidebarGames";
import { SidebarIcon } from "./SidebarIcon";
import { PlaylistsSection } from "./SidebarPlaylists";
import { SidebarRail } from "./SidebarRail";
import { RecentSection } from "./SidebarRecent";
import { SidebarTools } from "./SidebarTools";
import { gameEntryInputsOf } from "./SidebarTree";
import { recentZiziToShow } from "./sidebarModel";
import type { ZiziLibrarySidebarProps } from "./sidebarProps";
import { sidebarRoots } from "./sidebarRows";
import { useLibraryTree } from "./useLibraryController";
import { useSidebarFilters } from "./useSidebarFilter";
import { useSidebarView, type RailSection } from "./useSidebarView";
import { samePath } from "../primitives/paths";

export type { LibrarySidebarStore, SidebarGamePlaylist, SidebarSavedPlaylist, ZiziLibrarySidebarProps } from "./sidebarProps";

function LibrarySidebarView(props: ZiziLibrarySidebarProps) {
  const { library, currentGamePath, activeTeamId, libraryTeamContexts } = props;
  const { libraryState, gameGroups, isScanning, libraryStatus, libraryError } = useLibraryTree(library);
  const { sidebarCollapsed: isSidebarCollapsed, collapsedLibraryRoots: collapsedRootPaths, recentGames } = libraryState;
  const libraryRootCount = libraryState.libraryRoots.length;
  const view = useSidebarView({ activeTeamId, currentGamePath, isSidebarCollapsed });

  // The folder tools act on the library as it is when they are used.
  const toggleSidebar = () => {
    const current = library.getSnapshot().libraryState;
    library.commitLibraryState(setSidebarCollapsed(current, !current.sidebarCollapsed));
  };
  const toggleLibraryRoot = (root: string, collapsed: boolean) =>
    library.commitLibraryState(setLibraryRootCollapsed(library.getSnapshot().libraryState, root, collapsed));
  const openFromRail = (section: RailSection) => {
    view.requestSection(section);
    toggleSidebar();
    if (section === "favorites") props.onOpenFavorites?.();
  };

  const { seasonChoice, teamView, sportFilter, groupPrefs } = view;
  const summaries = props.gameMetadataByPath;
  // The tree's code loads after the sidebar's first frame; until then there are no games to group.
  const filters = useSidebarFilters({ gameGroups, summaries, currentGamePath, sportFilter, teamView, activeTeamId, teams: libraryTeamContexts, seasonChoice });
  const roots = useMemo(() => sidebarRoots(filters, groupPrefs, collapsedRootPaths), [filters, groupPrefs, collapsedRootPaths]);

  if (isSidebarCollapsed) {
    return (
      <SidebarRail
        isScanning={isScanning}
        onExpand={toggleSidebar}
        onOpenFavorites={() => openFromRail("favorites")}
        onOpenPlaylists={props.onCreateGlobalPlaylist ? () => openFromRail("playlists") : undefined}
        onAddGameOrLibrary={props.onAddGameOrLibrary}
        onOpenWorkspaceSettings={props.onOpenWorkspaceSettings}
      />
    );
  }

  const isCurrent = (path: string) => currentGamePath !== "" && samePath(path, currentGamePath);
  const hasBreakdownChooser =
    currentGamePath !== "" &&
    !props.isZiziPackage &&
    (props.breakdownFiles.length !== 1 || !props.selectedBreakdownFile || props.breakdownReadWarning !== "");

  return (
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
          isOpen={view.isFavoritesOpen}
          onToggle={view.toggleFavorites}
          headingRef={view.favoritesHeadingRef}
          favoriteCount={props.favoriteCount}
          isFavoritesActive={props.isFavoritesActive}
          onOpenFavorites={props.onOpenFavorites}
        />

        {props.onCreateGlobalPlaylist && (
          <PlaylistsSection
            isOpen={view.isPlaylistsOpen}
            onToggle={view.togglePlaylists}
            headingRef={view.playlistsHeadingRef}
            globalPlaylists={props.globalPlaylists}
            activeGlobalPlaylistId={props.activeGlobalPlaylistId}
            onOpenGlobalPlaylist={props.onOpenGlobalPlaylist}
            onCreateGlobalPlaylist={props.onCreateGlobalPlaylist}
          />
        )}

        <GamesSection
          filters={filters}
          roots={roots}
          libraryRootCount={libraryRootCount}
          teams={libraryTeamContexts}
          activeTeamId={activeTeamId}
          teamView={teamView}
          onTeamViewChange={view.chooseTeamView}
          onSeasonChange={view.chooseSeason}
          onSportFilterChange={view.chooseSportFilter}
          onToggleLibraryRoot={toggleLibraryRoot}
          onRemoveLibrary={(root) => void library.removeLibrary(root)}
          onToggleGroup={view.toggleGroup}
          entryInputs={gameEntryInputsOf(props, isScanning)}
        />

        {recentGames.length > 0 && (
          <RecentSection
            isOpen={view.isRecentOpen}
            onToggle={view.toggleRecent}
            games={recentZiziToShow(recentGames, currentGamePath)}
            currentGamePath={currentGamePath}
            activePlaylistId={props.activePlaylistId}
            isScanning={isScanning}
            isCurrent={isCurrent}
            onSelectRecentGame={props.onSelectRecentGame}
          />
        )}

        <SidebarTools
          libraryRootCount={libraryRootCount}
          isScanning={isScanning}
          onCreateGameFolder={() => void library.openCreateGameFolder(props.loadedGamePath ?? currentGamePath)}
          onRefresh={() => void library.scanLibraries(library.getSnapshot().libraryState)}
          onReset={() => void library.resetLibraries()}
        />

        {libraryRootCount === 0 && recentGames.length === 0 && <FirstRunGuidance />}

        {hasBreakdownChooser && (
          <BreakdownSection
            breakdownFiles={props.breakdownFiles}
            selectedBreakdownFile={props.selectedBreakdownFile}
            breakdownReadWarning={props.breakdownReadWarning}
            onSelectBreakdownFile={props.onSelectBreakdownFile}
            onSelectDetectedBreakdown={props.onSelectDetectedBreakdown}
          />
        )}

        <LibraryStatus libraryRootCount={libraryRootCount} isScanning={isScanning} libraryStatus={libraryStatus} libraryError={libraryError} />
      </div>

      <SidebarFooter
        isScanning={isScanning}
        onAddGameOrLibrary={props.onAddGameOrLibrary}
        onOpenWorkspaceSettings={props.onOpenWorkspaceSettings}
      />
    </aside>
  );
}

/** The library sidebar; it renders again only when one of its inputs or the library store changes. */
export const ZiziLibrarySidebar = memo(LibrarySidebarView);

export { ZiziLibrarySidebar as LibrarySidebar };
