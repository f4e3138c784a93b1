// Saved cross-game playlists (kept in the workspace settings) and references to a clip
// of any game.
import { nowIso, uuidV4 } from "../records/json";
import {
  clipReferenceKey,
  maxPlaylistNameLength,
  type ClipReference,
  type SavedPlaylist,
} from "../records/savedPlaylist";

export type SavedPlaylistOperation =
  | { kind: "delete" }
  | { kind: "rename"; name: string }
  | { kind: "add"; item: ClipReference }
  | { kind: "remove"; item: ClipReference }
  | { kind: "move"; item: ClipReference; direction: 1 | -1 };

export interface PlaylistCursor {
  item: ClipReference;
  sequence: readonly ClipReference[];
}

export function indexOfClipReference(references: readonly ClipReference[], reference: ClipReference | null | undefined): number {
  if (!reference) return -1;
  const key = clipReferenceKey(reference);
  return references.findIndex((candidate) => clipReferenceKey(candidate) === key);
}

/** The message for an invalid playlist name, or the empty text when it is valid. */
export function globalPlaylistNameError(
  name: string,
  playlists: readonly SavedPlaylist[],
  ownId?: string | null,
): string {
  const trimmed = name.trim();
  if (trimmed === "") return "Enter a playlist name.";
  if (trimmed.length > maxPlaylistNameLength) return "Use 80 characters or fewer.";
  const lower = trimmed.toLocaleLowerCase();
  if (playlists.some((playlist) => playlist.id !== ownId && playlist.name.toLocaleLowerCase() === lower)) {
    return "A playlist already has that name.";
  }
  return "";
}

/** A new saved playlist; throws the name message when the name is invalid. The caller appends it. */
export function createGlobalPlaylist(
  playlists: readonly SavedPlaylist[],
  name: string,
  firstItem?: ClipReference | null,
): SavedPlaylist {
  const error = globalPlaylistNameError(name, playlists, null);
  if (error !== "") throw new Error(error);
  const now = nowIso();
  const playlist = {
    id: `playlist-${uuidV4()}`,
    name: name.trim(),
    createdAt: now,
    updatedAt: now,
    items: firstItem ? [{ gamePath: firstItem.gamePath, clipId: firstItem.clipId }] : [],
  };
  return playlist;
}

/** The playlists after one operation; throws a message when the playlist is gone or a name is invalid. */
export function applyGlobalPlaylistChange(
  playlists: readonly SavedPlaylist[],
  playlistId: string,
  operation: SavedPlaylistOperation,
): SavedPlaylist[] {
  const position = playlists.findIndex((playlist) => playlist.id === playlistId);
  if (position < 0) throw new Error("This playlist is no longer available.");
  const playlist = playlists[position];
  let name = playlist.name;
  let items = playlist.items;
  switch (operation.kind) {
    case "delete":
      return playlists.filter((_, index) => index !== position);
    case "rename": {
      const error = globalPlaylistNameError(operation.name, playlists, playlist.id);
      if (error !== "") throw new Error(error);
      name = operation.name.trim();
      break;
    }
    case "add":
      if (indexOfClipReference(items, operation.item) < 0) {
        items = [...items, { gamePath: operation.item.gamePath, clipId: operation.item.clipId }];
      }
      break;
    case "remove": {
      const index = indexOfClipReference(items, operation.item);
      if (index >= 0) items = items.filter((_, itemIndex) => itemIndex !== index);
      break;
    }
    case "move": {
      const from = indexOfClipReference(items, operation.item);
      const to = from + operation.direction;
      if (from >= 0 && to >= 0 && to < items.length) {
        const moved = [...items];
        const [item] = moved.splice(from, 1);
        moved.splice(to, 0, item);
        items = moved;
      }
      break;
    }
    default: {
      const unknownOperation: never = operation;
      return unknownOperation;
    }
  }
  // Each operation above makes a new item list only when it changes the list.
  if (name === playlist.name && items === playlist.items) return [...playlists];
  const changed: SavedPlaylist = { ...playlist, name, items, updatedAt: nowIso() };
  return playlists.map((candidate, index) => (index === position ? changed : candidate));
}

/** The next item of a saved playlist during playback, or undefined at either end without wrap. */
export function stepGlobalPlaylistCursor(
  items: readonly ClipReference[],
  cursor: PlaylistCursor | null | undefined,
  direction: 1 | -1,
  wrap = true,
): ClipReference | undefined {
  if (items.length === 0) return undefined;
  if (!cursor) return direction > 0 ? items[0] : items[items.length - 1];
  let target: number;
  const current = indexOfClipReference(items, cursor.item);
  if (current >= 0) {
    target = current + direction;
  } else {
    const positionInSequence = indexOfClipReference(cursor.sequence, cursor.item);
    const before = new Set(cursor.sequence.slice(0, Math.max(0, positionInSequence)).map(clipReferenceKey));
    const count = items.filter((item) => before.has(clipReferenceKey(item))).length;
    target = direction > 0 ? count : count - 1;
  }
  if (!wrap) return target >= 0 && target < items.length ? items[target] : undefined;
  return items[((target % items.length) + items.length) % items.length];
}
