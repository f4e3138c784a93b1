import { useCallback } from "react";
import type { CrossGameClip } from "./crossGameClips";
import { FavoritesView } from "./FavoritesView";
import type { ScrollMode } from "./scrollTarget";
import type { RowAction } from "./tableCells";

export interface AllFavoritesViewProps {
  favorites: readonly CrossGameClip[];
  isLoading: boolean;
  selectedKey: string;
  scrollMode: ScrollMode;
  onSelectFavorite: (item: CrossGameClip) => void;
  onRemoveFavorite: (item: CrossGameClip, favorite: boolean) => void;
  onSourceAction: (item: CrossGameClip, action: RowAction) => void;
  onOpenSource?: () => void;
  onAddToPlaylist?: (item: CrossGameClip) => void;
}

/** Every favourite clip of the library, as the Favorites view lists them. */
export function AllFavoritesView(props: AllFavoritesViewProps) {
  const { onAddToPlaylist } = props;
  const addToPlaylist = useCallback(
    (item: CrossGameClip) => (onAddToPlaylist ? [{ label: "Add to Playlist", run: () => onAddToPlaylist(item) }] : []),
    [onAddToPlaylist],
  );
  return (
    <FavoritesView
      items={props.favorites}
      selectedKey={props.selectedKey}
      scrollMode={props.scrollMode}
      label="All Favorites"
      title="All"
      isLoading={props.isLoading}
      onOpenSource={props.onOpenSource}
      emptyTitle="No favorite clips yet."
      emptyHint="Favorite clips while reviewing film to see them here."
      onSelect={props.onSelectFavorite}
      onFavoriteChange={props.onRemoveFavorite}
      onSourceAction={props.onSourceAction}
      playlistActions={onAddToPlaylist ? addToPlaylist : undefined}
    />
  );
}
