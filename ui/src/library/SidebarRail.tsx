// The library sidebar collapsed to a narrow rail: expand, Favorites, Playlists, Add Game(s) and
// Settings as icon buttons.
import { SidebarIcon } from "./SidebarIcon";

export interface SidebarRailProps {
  isScanning: boolean;
  onExpand: () => void;
  onOpenFavorites: () => void;
  /** Absent while the Playlists section is absent. */
  onOpenPlaylists?: () => void;
  onAddGameOrLibrary?: () => void;
  onOpenWorkspaceSettings?: () => void;
}

export function SidebarRail(props: SidebarRailProps) {
  return (
    <aside className="library-sidebar collapsed" aria-label="Zizi Library navigator">
      <nav className="library-rail">
        <button type="button" aria-label="Expand Zizi Library sidebar" title="Expand Zizi Library sidebar" onClick={props.onExpand}>
          <SidebarIcon name="panel" />
        </button>
        <button type="button" aria-label="Open Favorites" title="Favorites" onClick={props.onOpenFavorites}>
          <SidebarIcon name="star" />
        </button>
        {props.onOpenPlaylists && (
          <button type="button" aria-label="Open Playlists" title="Playlists" onClick={props.onOpenPlaylists}>
            <SidebarIcon name="playlist" />
          </button>
        )}
        <button
          type="button"
          aria-label="Add film from a folder"
          title="Add Game(s)"
          data-tour-id="sidebar-add-games"
          disabled={props.isScanning || !props.onAddGameOrLibrary}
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
