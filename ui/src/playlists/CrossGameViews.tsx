import { useCallback } from "react";
import { AllFavoritesView } from "../review/AllFavoritesView";
import type { CrossGameClip } from "../review/crossGameClips";
import { FavoritesView } from "../review/FavoritesView";
import type { PlaylistAction } from "../review/tableCells";
import type { SavedPlaylists } from "./useSavedPlaylists";
import "./playlists.css";

export interface CrossGameViewsProps {
  saved: SavedPlaylists;
  /** The favourites list of the clip index. */
  favorites: readonly CrossGameClip[];
  /** "Open Source Zizi" is offered while the player is active. */
  isPlayerActive: boolean;
  onRefresh(): void;
}

const referenceOf = (item: CrossGameClip) => ({ gamePath: item.gamePath, clipId: item.clipId });

/** The Favorites or the saved playlist being played, below the player. */
export function CrossGameViews({ saved, favorites, isPlayerActive, onRefresh }: CrossGameViewsProps) {
  const { activeSavedPlaylist: playlist } = saved;
  const openSource = isPlayerActive ? saved.openSourceFilm : undefined;
  const select = useCallback((item: CrossGameClip) => saved.selectItem(referenceOf(item)), [saved.selectItem]);
  const sourceAction = useCallback(
    (item: CrossGameClip, action: Parameters<SavedPlaylists["sourceAction"]>[1]) => void saved.sourceAction(referenceOf(item), action),
    [saved.sourceAction],
  );
  const items = saved.savedPlaylistItems;
  const playlistActions = useCallback(
    (item: CrossGameClip): readonly PlaylistAction[] => {
      if (!playlist) return [];
      const position = items.indexOf(item);
      const change = (operation: Parameters<SavedPlaylists["changeSavedPlaylist"]>[1]) => void saved.changeSavedPlaylist(playlist.id, operation);
      return [
        { label: "Add to Playlist", disabled: item.unavailable, run: () => saved.openDialog({ kind: "add", item: referenceOf(item) }) },
        { label: "Move Up", disabled: position <= 0, run: () => change({ kind: "move", item: referenceOf(item), direction: -1 }) },
        { label: "Move Down", disabled: position < 0 || position >= items.length - 1, run: () => change({ kind: "move", item: referenceOf(item), direction: 1 }) },
        { label: "Remove from Playlist", run: () => change({ kind: "remove", item: referenceOf(item) }) },
      ];
    },
    [playlist, items, saved.changeSavedPlaylist, saved.openDialog],
  );

  switch (saved.workspaceView) {
    case "review":
      return null;
    case "favorites":
      return (
        <AllFavoritesView
          favorites={favorites}
          isLoading={saved.isLoading}
          selectedKey={saved.selectedKey}
          scrollMode={saved.crossGameScrollMode}
          onSelectFavorite={select}
          onRemoveFavorite={(item) => void saved.removeFavorite(referenceOf(item))}
          onSourceAction={sourceAction}
          onOpenSource={openSource}
          onAddToPlaylist={(item) => saved.openDialog({ kind: "add", item: referenceOf(item) })}
        />
      );
    case "playlist":
      if (!playlist) return null;
      return (
        <FavoritesView
          className="user-playlist-view"
          label="User playlist"
          title={playlist.name}
          items={items}
          selectedKey={saved.selectedKey}
          scrollMode={saved.crossGameScrollMode}
          isLoading={saved.isLoading}
          emptyTitle="No clips in this playlist yet."
          emptyHint="Add clips from film review using Actions → Add to Playlist."
          onOpenSource={openSource}
          onSelect={select}
          onFavoriteChange={(item, favorite) => void saved.setFavorite(referenceOf(item), favorite)}
          onSourceAction={sourceAction}
          playlistActions={playlistActions}
          actions={
            <div className="global-playlist-header-actions">
              <button type="button" className="secondary-button" onClick={() => saved.exportSavedPlaylist(playlist.id)}>
                Export Zizi
              </button>
              <button type="button" className="secondary-button" onClick={() => saved.openDialog({ kind: "rename", playlistId: playlist.id })}>
                Rename
              </button>
              <button type="button" className="secondary-button" onClick={() => void saved.deleteSavedPlaylist(playlist)}>
                Delete
              </button>
              <button type="button" className="secondary-button" onClick={onRefresh}>
                Refresh
              </button>
            </div>
          }
        />
      );
    default: {
      const unknownView: never = saved.workspaceView;
      return unknownView;
    }
  }
}
