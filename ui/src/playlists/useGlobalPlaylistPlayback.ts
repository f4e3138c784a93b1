import { useEffect, useLayoutEffect, useMemo, useSyncExternalStore } from "react";
import type { ClipReference } from "../records/savedPlaylist";
import type { PlaylistCursor } from "../data/savedPlaylists";
import {
  cursorIndex,
  type GoToItem,
  type PlayingList,
  type PlaylistCursorContext,
  type PlaylistMoveOptions,
} from "./playlistCursor";
import type { PlaylistMode } from "./playlistMode";

export interface GlobalPlaylistPlayback {
  context: PlaylistCursorContext;
  isActive: boolean;
  isLoading: boolean;
  cursor: PlaylistCursor | null;
  /** The cursor's item's position in the playing list, -1 when none; the player's counter shows it. */
  index: number;
  activate(item: ClipReference | null, list?: PlayingList): void;
  exit(): void;
  select(item: ClipReference, options?: PlaylistMoveOptions, list?: PlayingList): Promise<void>;
  navigate(direction: 1 | -1, wrap?: boolean, options?: PlaylistMoveOptions): boolean;
}

/** The playback of a saved playlist or of the Favorites through the root component's go-to-item operation. */
export function useGlobalPlaylistPlayback(mode: Pick<PlaylistMode, "cursor" | "setGoToItem">, list: PlayingList, goToItem: GoToItem): GlobalPlaylistPlayback {
  const store = mode.cursor;
  // The cursor's moves and its sequence follow the list's items in the same frame.
  useLayoutEffect(() => {
    mode.setGoToItem(goToItem);
  }, [mode, goToItem]);
  useLayoutEffect(() => {
    store.setList(list);
  }, [store, list]);
  useEffect(() => () => store.dispose(), [store]);
  const { context, isLoading } = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const cursor = context.kind === "playlist" ? context.cursor : null;
  // Looked up once per change of the cursor or the list, not on every render of the root.
  const index = useMemo(() => cursorIndex(context, list.items), [context, list.items]);
  return {
    context,
    isActive: context.kind === "playlist",
    isLoading,
    cursor,
    index,
    activate: store.activate,
    exit: store.exit,
    select: store.select,
    navigate: store.navigate,
  };
}
