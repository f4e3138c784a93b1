// What the library sidebar is given: the library store it reads and acts on, what the root
// component shows of the open game, the playlists and the workspace, and the callbacks behind
// its entries and buttons.
import type { RecentGame } from "./libraryState";
import type { LibraryStore } from "./libraryStore";
import type { GameMetadataSummaries } from "./gameSummaryLookup";
import type { LibraryTeam } from "./treeDetection";
import type { BreakdownFile } from "../records/clipFile";
import type { LibraryGame } from "./scan";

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
