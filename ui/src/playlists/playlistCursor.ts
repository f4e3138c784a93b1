// The playback cursor of the Favorites and saved playlists as a framework-free store: which list
// plays, which of its items is current, and the numbered moves to another item (a newer move,
// leaving the list or the root component going away drops an older one). Components read it
// through `useGlobalPlaylistPlayback`.
import { createSubscribers } from "../primitives/subscribers";
import type { OpenTimeSeek } from "../records/openGame";
import { clipReferenceKey, type ClipReference } from "../records/savedPlaylist";
import { indexOfClipReference, stepGlobalPlaylistCursor, type PlaylistCursor } from "../data/savedPlaylists";
import type { ScrollMode } from "../review/scrollTarget";

/** A list played through: a saved playlist (its resolvable items) or the Favorites. */
export interface PlayingList {
  id: string;
  name: string;
  items: readonly ClipReference[];
}

export type PlaylistCursorContext = { kind: "game" } | { kind: "playlist"; id: string; name: string; cursor: PlaylistCursor | null };

/** How a move starts its item. */
export interface PlaylistMoveOptions {
  scrollMode?: ScrollMode;
  allAnglesStart?: "first" | "last";
  timeSeek?: OpenTimeSeek;
}

/** Moves to an item; answers whether it is now the selected clip. `isCurrent` tells whether the move still counts. */
export type GoToItem = (item: ClipReference, options: PlaylistMoveOptions, isCurrent: () => boolean) => Promise<boolean>;

export interface PlaylistCursorSnapshot {
  context: PlaylistCursorContext;
  isLoading: boolean;
}

export interface PlaylistCursorStore {
  getSnapshot(): PlaylistCursorSnapshot;
  subscribe(callback: () => void): () => void;
  /** The list now playing, given on every change of its items. */
  setList(list: PlayingList): void;
  activate(item: ClipReference | null, list?: PlayingList): void;
  exit(): void;
  select(item: ClipReference, options?: PlaylistMoveOptions, list?: PlayingList): Promise<void>;
  navigate(direction: 1 | -1, wrap?: boolean, options?: PlaylistMoveOptions): boolean;
  /** Drops a move under way (the root component goes away). */
  dispose(): void;
}

const gameContext: PlaylistCursorContext = { kind: "game" };

function sameReferences(left: readonly ClipReference[], right: readonly ClipReference[]): boolean {
  return left.length === right.length && left.every((item, position) => clipReferenceKey(item) === clipReferenceKey(right[position] as ClipReference));
}

export function createPlaylistCursor(goToItem: () => GoToItem, initialList: PlayingList): PlaylistCursorStore {
  let list = initialList;
  let snapshot: PlaylistCursorSnapshot = { context: gameContext, isLoading: false };
  let pending: PlaylistCursor | null = null;
  let requestNumber = 0;
  const subscribers = createSubscribers();

  function publish(change: Partial<PlaylistCursorSnapshot>): void {
    snapshot = { ...snapshot, ...change };
    subscribers.notify();
  }

  async function select(item: ClipReference, options: PlaylistMoveOptions = {}, target: PlayingList = list): Promise<void> {
    if (snapshot.context.kind !== "playlist") return;
    requestNumber += 1;
    const request = requestNumber;
    const cursor: PlaylistCursor = { item, sequence: [...target.items] };
    pending = cursor;
    publish({ isLoading: true });
    const isCurrent = () => request === requestNumber && snapshot.context.kind === "playlist" && snapshot.context.id === target.id;
    let selected = false;
    try {
      selected = await goToItem()(item, options, isCurrent);
    } catch (error) {
      console.error("Playlist item open error", { gamePath: item.gamePath, clipId: item.clipId, message: String(error instanceof Error ? error.message : error) });
    }
    if (!isCurrent()) return;
    pending = null;
    publish({
      isLoading: false,
      ...(selected ? { context: { kind: "playlist" as const, id: target.id, name: target.name, cursor } } : {}),
    });
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: subscribers.subscribe,
    setList(next) {
      list = next;
      const { context } = snapshot;
      if (context.kind !== "playlist" || context.id !== next.id || !context.cursor) return;
      if (indexOfClipReference(next.items, context.cursor.item) < 0 || sameReferences(context.cursor.sequence, next.items)) return;
      publish({ context: { ...context, cursor: { item: context.cursor.item, sequence: [...next.items] } } });
    },
    activate(item, target = list) {
      const { context } = snapshot;
      if (context.kind === "playlist" && context.id === target.id) return;
      requestNumber += 1;
      pending = null;
      publish({ isLoading: false, context: { kind: "playlist", id: target.id, name: target.name, cursor: null } });
      const first = item ?? target.items[0];
      if (first) void select(first, {}, target);
    },
    exit() {
      requestNumber += 1;
      pending = null;
      publish({ isLoading: false, context: gameContext });
    },
    select,
    navigate(direction, wrap = true, options = {}) {
      const { context } = snapshot;
      if (context.kind !== "playlist") return false;
      const next = stepGlobalPlaylistCursor(list.items, pending ?? context.cursor, direction, wrap);
      if (!next) return false;
      void select(next, options);
      return true;
    },
    dispose() {
      requestNumber += 1;
    },
  };
}

/** The position of the cursor's item in the playing list, -1 when none or not there. */
export function cursorIndex(context: PlaylistCursorContext, items: readonly ClipReference[]): number {
  return context.kind === "playlist" ? indexOfClipReference(items, context.cursor?.item) : -1;
}
