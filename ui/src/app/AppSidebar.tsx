// The library sidebar as the root component fills it: the library, the open game's slice of the
// review and what the playlists hand up once their code has loaded.
import { ZiziLibrarySidebar, type SidebarGamePlaylist } from "../library/LibrarySidebar";
import type { GameMetadataSummary } from "../library/gameSummaryLookup";
import type { LibraryTeam } from "../library/treeDetection";
import type { PlaylistSidebar } from "../playlists/PlaylistsRoot";
import type { SavedPlaylist } from "../records/savedPlaylist";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { AppServices } from "./services";
import type { useLibrarySidebarActions } from "./workspaceHooks";

/** The sidebar's saved playlists before the settings are loaded: the same empty list every time. */
const noGlobalPlaylists: SavedPlaylist[] = [];

export interface AppSidebarProps {
  library: AppServices["library"];
  isReviewView: boolean;
  playlistSidebar: PlaylistSidebar | null;
  workspaceSettings: WorkspaceSettings | null;
  playlistsByGamePath: ReadonlyMap<string, SidebarGamePlaylist[]>;
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
  libraryTeamContexts: LibraryTeam[];
  expandedGamePaths: string[];
  sidebar: ReturnType<typeof useLibrarySidebarActions>;
}

export function AppSidebar(props: AppSidebarProps) {
  const { playlistSidebar, workspaceSettings } = props;
  const { sidebarReview, sidebarActions } = props.sidebar;
  return (
    <ZiziLibrarySidebar
      library={props.library}
      currentGamePath={props.isReviewView ? sidebarReview.gameFolder : ""}
      loadedGamePath={sidebarReview.gameFolder}
      favoriteCount={playlistSidebar?.favoriteCount ?? 0}
      isFavoritesActive={playlistSidebar?.isFavoritesActive ?? false}
      globalPlaylists={workspaceSettings?.globalPlaylists ?? noGlobalPlaylists}
      activeGlobalPlaylistId={playlistSidebar?.activeGlobalPlaylistId ?? ""}
      playlistsByGamePath={playlistSidebar?.playlistsByGamePath ?? props.playlistsByGamePath}
      gameMetadataByPath={props.gameMetadataByPath}
      activeTeamId={workspaceSettings?.activeTeamId}
      libraryTeamContexts={props.libraryTeamContexts}
      activePlaylistId={playlistSidebar?.activePlaylistId ?? ""}
      expandedGamePaths={props.expandedGamePaths}
      canSaveVisiblePlaylist={playlistSidebar?.canSaveVisiblePlaylist ?? false}
      breakdownFiles={sidebarReview.breakdownFiles}
      selectedBreakdownFile={sidebarReview.selectedBreakdownFile}
      breakdownReadWarning={sidebarReview.breakdownReadWarning}
      isZiziPackage={sidebarReview.isZiziPackage}
      {...sidebarActions}
      onOpenFavorites={playlistSidebar?.onOpenFavorites}
      onOpenGlobalPlaylist={playlistSidebar?.onOpenGlobalPlaylist}
      onCreateGlobalPlaylist={workspaceSettings ? playlistSidebar?.onCreateGlobalPlaylist : undefined}
      onSaveVisiblePlaylist={playlistSidebar?.onSaveVisiblePlaylist}
      onDeleteActivePlaylist={playlistSidebar?.onDeleteActivePlaylist}
    />
  );
}
