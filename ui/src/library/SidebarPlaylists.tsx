// The Playlists section of the library sidebar: the saved cross-game playlists and "+ New Playlist".
import type { Ref } from "react";
import { CollapsibleSection } from "./SidebarSection";

export interface SidebarPlaylistEntry {
  id: string;
  name: string;
  items: unknown[];
}

export interface PlaylistsSectionProps {
  isOpen: boolean;
  onToggle: () => void;
  headingRef: Ref<HTMLButtonElement>;
  globalPlaylists: SidebarPlaylistEntry[];
  activeGlobalPlaylistId: string;
  onOpenGlobalPlaylist?: (id: string) => void;
  onCreateGlobalPlaylist: () => void;
}

export function PlaylistsSection(props: PlaylistsSectionProps) {
  return (
    <CollapsibleSection
      className="library-playlists"
      title="Playlists"
      icon="playlist"
      labelByState
      isOpen={props.isOpen}
      onToggle={props.onToggle}
      headingRef={props.headingRef}
    >
      <div className="library-section-body">
        {props.globalPlaylists.map((playlist) => (
          <button
            key={playlist.id}
            type="button"
            className={`library-entry${props.activeGlobalPlaylistId === playlist.id ? " active" : ""}`}
            title={`${playlist.name} · ${playlist.items.length} total entries`}
            onClick={() => props.onOpenGlobalPlaylist?.(playlist.id)}
          >
            <span>{playlist.name}</span>
            <span className="library-count">{playlist.items.length}</span>
          </button>
        ))}
        <button type="button" className="library-entry library-new-playlist" onClick={props.onCreateGlobalPlaylist}>
          + New Playlist
        </button>
      </div>
    </CollapsibleSection>
  );
}
