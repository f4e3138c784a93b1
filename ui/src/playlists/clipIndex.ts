// The pure rules of the cross-game clip index: one entry per game listing its playable clips,
// built from the game's saved data, merged rows and the video files of its folder; the
// favourites list over the entries; the lookup of clip references; optimistic changes of an entry.
import { isDefaultColumn, sortColumnsCanonically } from "../breakdown/footballFilters";
import { editableFieldLabelsOfProfile } from "../breakdown/sportProfiles";
import { gameSportProfileId } from "../data/clipUserData";
import { pathBaseName } from "../primitives/paths";
import { compareNatural } from "../primitives/naturalOrder";
import { normalizeGamePath, type GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import { clipReferenceKey, type ClipReference, type SavedPlaylist } from "../records/savedPlaylist";
import type { CrossGameClip } from "../review/crossGameClips";
import { isPlayableRow } from "../review/playableRows";

/** One clip of an entry; the game's path and name are added from the entry when handed out. */
export type IndexedClip = Omit<CrossGameClip, "gamePath" | "gameName" | "unavailable">;

export interface GameClipIndexEntry {
  gamePath: string;
  name: string;
  clips: IndexedClip[];
}

/** Normalised game path to its entry, or to null for a game known to give no clips. */
export type ClipIndexEntries = ReadonlyMap<string, GameClipIndexEntry | null>;

/** The game's name: the saved display name, else the event name, else the folder's last segment. */
export function gameEntryName(overlay: Pick<GameOverlay, "gameMetadata"> | null | undefined, gamePath: string): string {
  const displayName = overlay?.gameMetadata?.displayName?.trim();
  if (displayName) return displayName;
  const eventName = overlay?.gameMetadata?.eventName?.trim();
  if (eventName) return eventName;
  return pathBaseName(gamePath);
}

/**
 * The columns shown for a game's clips: every value name of its rows and the sport's editable
 * fields, in the sport's canonical order, reduced to the sport's default columns when it has any.
 */
export function entryColumns(rows: readonly Pick<ReviewRow, "values">[], sportProfileId: string): string[] {
  const names = new Set<string>();
  for (const row of rows) for (const name of Object.keys(row.values)) names.add(name);
  for (const label of editableFieldLabelsOfProfile(sportProfileId)) names.add(label);
  const sorted = sortColumnsCanonically([...names], sportProfileId);
  const defaults = sorted.filter((name) => isDefaultColumn(name, sportProfileId));
  return defaults.length > 0 ? defaults : sorted;
}

/**
 * A game's entry: its playable rows numbered 1, 2, ... in row order; a row none of whose clips is
 * among the folder's video files is left out and its number is not given to another.
 */
export function buildGameClipEntry(input: {
  gamePath: string;
  overlay: GameOverlay;
  rows: readonly ReviewRow[];
  videoPaths: readonly string[];
}): GameClipIndexEntry {
  const sportProfileId = gameSportProfileId(input.overlay.settings);
  const columns = entryColumns(input.rows, sportProfileId);
  const videos = new Set(input.videoPaths.map(normalizeGamePath));
  const clips: IndexedClip[] = [];
  let sequence = 0;
  for (const row of input.rows) {
    if (!isPlayableRow(row)) continue;
    sequence += 1;
    if (!row.clips.some((clip) => videos.has(normalizeGamePath(clip.path)))) continue;
    clips.push({ clipId: row.id, row, clipSequence: sequence, sportProfileId, columns });
  }
  return { gamePath: input.gamePath, name: gameEntryName(input.overlay, input.gamePath), clips };
}

function handedOut(entry: GameClipIndexEntry, clip: IndexedClip): CrossGameClip {
  return { ...clip, gamePath: entry.gamePath, gameName: entry.name, unavailable: false };
}

interface HandedOutEntry {
  clips: CrossGameClip[];
  /** The clip reference key of each clip, in the same order. */
  keys: string[];
}

interface HandedOutClip {
  clip: CrossGameClip;
  key: string;
}

// Entries and their clips are records that are never changed, so a clip is handed out once for
// its game's path and name, and an entry's list once: the lists over every entry are rebuilt on
// each change of the index, and what did not change is then the very same object (cheap to
// rebuild, and the views redraw only the rows that changed).
const handedOutEntries = new WeakMap<GameClipIndexEntry, HandedOutEntry>();
const handedOutClips = new WeakMap<IndexedClip, HandedOutClip>();

function handedOutEntry(entry: GameClipIndexEntry): HandedOutEntry {
  let found = handedOutEntries.get(entry);
  if (!found) {
    const clips: CrossGameClip[] = [];
    const keys: string[] = [];
    for (const clip of entry.clips) {
      let handed = handedOutClips.get(clip);
      if (!handed || handed.clip.gamePath !== entry.gamePath || handed.clip.gameName !== entry.name) {
        handed = { clip: handedOut(entry, clip), key: clipReferenceKey({ gamePath: entry.gamePath, clipId: clip.clipId }) };
        handedOutClips.set(clip, handed);
      }
      clips.push(handed.clip);
      keys.push(handed.key);
    }
    found = { clips, keys };
    handedOutEntries.set(entry, found);
  }
  return found;
}

/**
 * The favourites: the favourites games' entries with clips, by name in natural order and then by
 * path; within a game its favourite clips in entry order.
 */
export function favoriteClips(entries: ClipIndexEntries, favoriteGameKeys: readonly string[]): CrossGameClip[] {
  const games: { key: string; entry: GameClipIndexEntry }[] = [];
  for (const key of new Set(favoriteGameKeys)) {
    const entry = entries.get(key);
    if (entry && entry.clips.length > 0) games.push({ key, entry });
  }
  games.sort((left, right) => compareNatural(left.entry.name, right.entry.name) || (left.key < right.key ? -1 : left.key > right.key ? 1 : 0));
  return games.flatMap(({ entry }) => handedOutEntry(entry).clips.filter((clip) => clip.row.userData?.favorite === true));
}

/** Clip reference key to the clip, over every entry. */
export function resolvedClipMap(entries: ClipIndexEntries): Map<string, CrossGameClip> {
  const resolved = new Map<string, CrossGameClip>();
  for (const entry of entries.values()) {
    if (!entry) continue;
    const { clips, keys } = handedOutEntry(entry);
    clips.forEach((clip, position) => resolved.set(keys[position] as string, clip));
  }
  return resolved;
}

/** The entry without the clip of that id (the same entry when it has none). */
export function entryWithoutClip(entry: GameClipIndexEntry, clipId: string): GameClipIndexEntry {
  const clips = entry.clips.filter((clip) => clip.clipId !== clipId);
  return clips.length === entry.clips.length ? entry : { ...entry, clips };
}

/** The entry with the clip's favourite mark set; its clip number is the row's, 1 when it has none. */
export function entryWithFavorite(entry: GameClipIndexEntry, clipId: string, favorite: boolean): GameClipIndexEntry {
  if (!entry.clips.some((clip) => clip.clipId === clipId)) return entry;
  const clips = entry.clips.map((clip) => {
    if (clip.clipId !== clipId) return clip;
    const { favorite: _previous, ...rest } = clip.row.userData ?? { clipNumber: 1 };
    const userData = { ...rest, clipNumber: clip.row.clipNumber ?? 1, ...(favorite ? { favorite: true as const } : {}) };
    return { ...clip, row: { ...clip.row, userData } };
  });
  return { ...entry, clips };
}

/** The games to index: the favourites games, then the games of saved playlist items, each key once. */
export function indexedGames(favoriteGamePaths: readonly string[], playlists: readonly Pick<SavedPlaylist, "items">[]): {
  /** Normalised path to the path as first given. */
  games: Map<string, string>;
  favoriteKeys: string[];
  playlistKeys: string[];
} {
  const games = new Map<string, string>();
  const favoriteKeys: string[] = [];
  const playlistKeys: string[] = [];
  // Sets beside the lists: a library of thousands of games is indexed at every change of the inputs.
  const add = (path: string, keys: string[], listed: Set<string>) => {
    const key = normalizeGamePath(path);
    if (key === "") return;
    if (!games.has(key)) games.set(key, path);
    if (listed.has(key)) return;
    listed.add(key);
    keys.push(key);
  };
  const favoriteSet = new Set<string>();
  const playlistSet = new Set<string>();
  for (const path of favoriteGamePaths) add(path, favoriteKeys, favoriteSet);
  for (const playlist of playlists) for (const item of playlist.items) add(item.gamePath, playlistKeys, playlistSet);
  return { games, favoriteKeys, playlistKeys };
}

/** Whether the game's saved data marks at least one clip favourite. */
export function hasFavoriteClip(overlay: Pick<GameOverlay, "clips">): boolean {
  return Object.values(overlay.clips).some((entry) => entry.favorite === true);
}

/** The reference of a handed-out clip. */
export function referenceOf(clip: Pick<CrossGameClip, "gamePath" | "clipId">): ClipReference {
  return { gamePath: clip.gamePath, clipId: clip.clipId };
}
