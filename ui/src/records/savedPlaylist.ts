// Saved cross-game playlists (kept in the workspace settings) and references to a clip of any
// game, with the tolerant normalisation of the stored list.
import { normalizeGamePath } from "./gameData";
import { isRecord, ownValue, trimmedText } from "./json";

export interface ClipReference {
  gamePath: string;
  clipId: string;
}

export interface SavedPlaylist {
  id: string;
  name: string;
  items: ClipReference[];
  createdAt: string;
  updatedAt: string;
}

export const maxPlaylistNameLength = 80;
/** The id of the favourites view when it plays as a playlist; no saved playlist may have it. */
export const favoritesPlaylistId = "favorites-all";

/** Identity of a clip across games: the game path's comparison key and the exact clip id. */
export function clipReferenceKey(reference: ClipReference): string {
  return JSON.stringify([normalizeGamePath(reference.gamePath), reference.clipId]);
}

/** The stored `globalPlaylists` by the tolerant rules; anything but an array gives none. */
export function normalizeSavedPlaylists(value: unknown): SavedPlaylist[] {
  if (!Array.isArray(value)) return [];
  const playlists: SavedPlaylist[] = [];
  const takenIds = new Set<string>();
  for (const stored of value) {
    if (!isRecord(stored)) continue;
    const storedId = ownValue(stored, "id");
    const id = trimmedText(storedId);
    const name = trimmedText(ownValue(stored, "name"));
    if (id === undefined || name === undefined || id === favoritesPlaylistId || takenIds.has(id)) continue;
    takenIds.add(id);
    const items: ClipReference[] = [];
    const seen = new Set<string>();
    const storedItems = ownValue(stored, "items");
    for (const item of Array.isArray(storedItems) ? storedItems : []) {
      const gamePath = trimmedText(ownValue(item, "gamePath"));
      const clipId = trimmedText(ownValue(item, "clipId"));
      if (gamePath === undefined || clipId === undefined) continue;
      const reference = { gamePath, clipId };
      const key = clipReferenceKey(reference);
      if (seen.has(key)) continue;
      seen.add(key);
      items.push(reference);
    }
    const createdAt = ownValue(stored, "createdAt");
    const updatedAt = ownValue(stored, "updatedAt");
    playlists.push({
      id: storedId as string,
      name,
      items,
      createdAt: typeof createdAt === "string" ? createdAt : "",
      updatedAt: typeof updatedAt === "string" ? updatedAt : "",
    });
  }
  return playlists;
}
