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
  return columnsOfNames(names, sportProfileId);
}

function columnsOfNames(valueNames: Iterable<string>, sportProfileId: string): string[] {
  const names = new Set(valueNames);
  for (const label of editableFieldLabelsOfProfile(sportProfileId)) names.add(label);
  const sorted = sortColumnsCanonically([...names], sportProfileId);
  const defaults = sorted.filter((name) => isDefaultColumn(name, sportProfileId));
  return defaults.length > 0 ? defaults : sorted;
}

/** What a game's entry is built from. */
export interface GameClipEntryInput {
  gamePath: string;
  overlay: GameOverlay;
  rows: readonly ReviewRow[];
  videoPaths: readonly string[];
}

/** An entry with what it was built from, so that a build after an edit of some rows can reuse it. */
export interface GameClipEntryBuild {
  input: GameClipEntryInput;
  entry: GameClipIndexEntry;
  /** The folder's video files, normalised. */
  videos: ReadonlySet<string>;
  /** How many rows hold each value name. */
  nameCounts: ReadonlyMap<string, number>;
}

const hasFolderVideo = (row: ReviewRow, videos: ReadonlySet<string>) => row.clips.some((clip) => videos.has(normalizeGamePath(clip.path)));

/**
 * A game's entry: its playable rows numbered 1, 2, ... in row order; a row none of whose clips is
 * among the folder's video files is left out and its number is not given to another.
 */
export function buildGameClipEntry(input: GameClipEntryInput): GameClipIndexEntry {
  return buildGameClipEntryOf(input).entry;
}

function buildGameClipEntryOf(input: GameClipEntryInput): GameClipEntryBuild {
  const sportProfileId = gameSportProfileId(input.overlay.settings);
  const nameCounts = new Map<string, number>();
  for (const row of input.rows) for (const name of Object.keys(row.values)) nameCounts.set(name, (nameCounts.get(name) ?? 0) + 1);
  const columns = columnsOfNames(nameCounts.keys(), sportProfileId);
  const videos = new Set(input.videoPaths.map(normalizeGamePath));
  const clips: IndexedClip[] = [];
  let sequence = 0;
  for (const row of input.rows) {
    if (!isPlayableRow(row)) continue;
    sequence += 1;
    if (!hasFolderVideo(row, videos)) continue;
    clips.push({ clipId: row.id, row, clipSequence: sequence, sportProfileId, columns });
  }
  return { input, entry: { gamePath: input.gamePath, name: gameEntryName(input.overlay, input.gamePath), clips }, videos, nameCounts };
}

/**
 * The entry of the same game after an edit of some rows' own data (a star, a note, a value): the
 * earlier entry with those rows' clips given the new rows, so that every other clip keeps its
 * object; built anew when anything else changed (the sport, the videos, which rows there are or
 * which of them give clips, the columns).
 */
export function rebuildGameClipEntry(previous: GameClipEntryBuild | null, input: GameClipEntryInput): GameClipEntryBuild {
  if (!previous) return buildGameClipEntryOf(input);
  const before = previous.input;
  const sameFrame =
    before.gamePath === input.gamePath &&
    gameSportProfileId(before.overlay.settings) === gameSportProfileId(input.overlay.settings) &&
    before.rows.length === input.rows.length &&
    before.videoPaths.length === input.videoPaths.length &&
    before.videoPaths.every((path, index) => path === input.videoPaths[index]);
  if (!sameFrame) return buildGameClipEntryOf(input);
  const replaced = new Map<ReviewRow, ReviewRow>();
  const countChanges = new Map<string, number>();
  const count = (row: ReviewRow, by: number) => {
    for (const name of Object.keys(row.values)) countChanges.set(name, (countChanges.get(name) ?? 0) + by);
  };
  for (let index = 0; index < input.rows.length; index += 1) {
    const earlier = before.rows[index]!;
    const row = input.rows[index]!;
    if (earlier === row) continue;
    const same =
      earlier.id === row.id &&
      isPlayableRow(earlier) === isPlayableRow(row) &&
      hasFolderVideo(earlier, previous.videos) === hasFolderVideo(row, previous.videos);
    if (!same) return buildGameClipEntryOf(input);
    replaced.set(earlier, row);
    count(earlier, -1);
    count(row, 1);
  }
  // The columns change only when a value name comes to the first row or leaves the last one.
  let nameCounts = previous.nameCounts;
  if ([...countChanges.values()].some((change) => change !== 0)) {
    const counts = new Map(previous.nameCounts);
    let namesChanged = false;
    for (const [name, change] of countChanges) {
      const was = counts.get(name) ?? 0;
      const now = was + change;
      if ((was > 0) !== (now > 0)) namesChanged = true;
      if (now > 0) counts.set(name, now);
      else counts.delete(name);
    }
    if (namesChanged) {
      const columns = columnsOfNames(counts.keys(), gameSportProfileId(input.overlay.settings));
      const earlierColumns = previous.entry.clips[0]?.columns;
      if (!earlierColumns || columns.length !== earlierColumns.length || columns.some((name, index) => name !== earlierColumns[index])) {
        return buildGameClipEntryOf(input);
      }
    }
    nameCounts = counts;
  }
  const name = gameEntryName(input.overlay, input.gamePath);
  if (replaced.size === 0 && name === previous.entry.name) return { ...previous, input, nameCounts };
  const clips = replaced.size === 0 ? previous.entry.clips : previous.entry.clips.map((clip) => {
    const row = replaced.get(clip.row);
    return row ? { ...clip, row } : clip;
  });
  return { input, entry: { gamePath: input.gamePath, name, clips }, videos: previous.videos, nameCounts };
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
  // Only the games with clips are kept apart from one another: a large library's keys are gone
  // through at every change of the index, and most of its games have no clip in it.
  const listed = new Set<string>();
  for (const key of favoriteGameKeys) {
    const entry = entries.get(key);
    if (!entry || entry.clips.length === 0 || listed.has(key)) continue;
    listed.add(key);
    games.push({ key, entry });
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
