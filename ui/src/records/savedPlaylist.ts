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

// The lists this normaliser gave: records are never changed once made, so such a list comes back
// as it is, and settings that carry the playlists they were read with do not normalise thousands
// of clip references again on every save.
const normalizedLists = new WeakSet<readonly unknown[]>();

/** The stored `globalPlaylists` by the tolerant rules; anything but an array gives none. */
export function normalizeSavedPlaylists(value: unknown): SavedPlaylist[] {
  if (!Array.isArray(value)) return [];
  if (normalizedLists.has(value)) return value as SavedPlaylist[];
  const playlists: SavedPlaylist[] = [];
  const takenIds = new Set<string>();
  // Saved playlists name few games many times over; each path's key is worked out once.
  const gameKeys = new Map<string, string>();
  for (const stored of value) {
    if (!isRecord(stored)) continue;
    const storedId = ownValue(stored, "id");
    const id = trimmedText(storedId);
    const name = trimmedText(ownValue(stored, "name"));
    if (id === undefined || name === undefined || id === favoritesPlaylistId || takenIds.has(id)) continue;
    takenIds.add(id);
    const items: ClipReference[] = [];
    // The clips already taken, by game key, so each game path is turned into its key once.
    const seen = new Map<string, Set<string>>();
    const storedItems = ownValue(stored, "items");
    for (const item of Array.isArray(storedItems) ? storedItems : []) {
      const gamePath = trimmedText(ownValue(item, "gamePath"));
      const clipId = trimmedText(ownValue(item, "clipId"));
      if (gamePath === undefined || clipId === undefined) continue;
      let gameKey = gameKeys.get(gamePath);
      if (gameKey === undefined) {
        gameKey = normalizeGamePath(gamePath);
        gameKeys.set(gamePath, gameKey);
      }
      let clipsOfGame = seen.get(gameKey);
      if (clipsOfGame === undefined) {
        clipsOfGame = new Set();
        seen.set(gameKey, clipsOfGame);
      }
      if (clipsOfGame.has(clipId)) continue;
      clipsOfGame.add(clipId);
      items.push({ gamePath, clipId });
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
  normalizedLists.add(playlists);
  return playlists;
}
