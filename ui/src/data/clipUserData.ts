// Operations that change a game's record (user data of a row, virtual clips, hidden clips,
// per-game settings and playlists) and the merge of that record into review rows.
import { defaultVirtualClipName, isEmptyClipUserData, newGamePlaylistId, normalizeClipUserData, normalizeGameSettings, type ClipUserData, type GameOverlay, type GamePlaylist, type GameSettings, type VirtualClip } from "../records/gameData";
import { naturalCollator } from "../primitives/naturalOrder";
import { nowIso, ownValue, recordFromEntries, sameJson, setOwn, uuidV4, withEntry, withoutEntry } from "../records/json";
import { matchBreakdownToClips, type ReviewMatchResult } from "../breakdown/breakdownImport";
import { type BreakdownImportRow, type ReviewRow } from "../records/reviewRow";
import { inRanges, rowsPerStep, runSteps, type Steps } from "../primitives/steps";
import { isSportProfileId, type SportProfileId } from "../records/sportProfileId";
import type { ClipFile, SourceVideo } from "../records/clipFile";

export const userFavoriteColumn = "USER FAVORITE";
export const userNotesColumn = "USER NOTES";
export const userTagsColumn = "USER TAGS";
export const clipNameColumn = "CLIP NAME";
export const sourceVideoColumn = "SOURCE VIDEO";
export const timeRangeColumn = "TIME RANGE";
export const virtualClipAngle = "Virtual";

// ---- User data of one row ----

/** The entry under the row id, else under "clip-<number>"; null without an overlay or row id. */
export function clipUserDataForRow(
  overlay: GameOverlay | null | undefined,
  rowId: string,
  clipNumber?: number | null,
): ClipUserData | null {
  if (!overlay || !rowId) return null;
  const own = ownValue(overlay.clips, rowId) as ClipUserData | undefined;
  if (own) return own;
  if (typeof clipNumber === "number" && Number.isFinite(clipNumber)) {
    return (ownValue(overlay.clips, `clip-${Math.trunc(clipNumber)}`) as ClipUserData | undefined) ?? null;
  }
  return null;
}

/** Applies a change to the entry under the key; an entry that becomes empty is removed. */
export function updateClipUserData(
  overlay: GameOverlay,
  key: string,
  clipNumber: number | null | undefined,
  change: (entry: ClipUserData) => ClipUserData | Record<string, unknown>,
): GameOverlay {
  const truncated = typeof clipNumber === "number" && Number.isFinite(clipNumber) ? Math.trunc(clipNumber) : 1;
  const fallback = Math.max(1, truncated);
  const stored = ownValue(overlay.clips, key) as ClipUserData | undefined;
  const current = stored ?? { clipNumber: fallback };
  const result = normalizeClipUserData(change({ ...current }), fallback) ?? { clipNumber: fallback };
  const isEmpty = isEmptyClipUserData(result);
  if (stored === undefined ? isEmpty : !isEmpty && sameJson(result, stored)) return overlay;
  const clips = isEmpty ? withoutEntry(overlay.clips, key) : withEntry(overlay.clips, key, result);
  return { ...overlay, updatedAt: nowIso(), clips };
}

// ---- Virtual clips ----

/** A virtual clip as the marking controls describe it; the rest is filled in when it is added. */
export interface VirtualClipInput extends Omit<VirtualClip, "id" | "name" | "displayClipNumber" | "createdAt" | "updatedAt"> {
  name?: string;
}

/** Adds a virtual clip with a new id and the next display number. */
export function addVirtualClip(overlay: GameOverlay, input: VirtualClipInput): { virtualClip: VirtualClip; overlay: GameOverlay } {
  let highest = 0;
  for (const clip of Object.values(overlay.virtualClips)) {
    const number = clip.displayClipNumber;
    if (Number.isInteger(number) && number > highest) highest = number;
  }
  const displayClipNumber = highest + 1;
  const now = nowIso();
  const clip: Record<string, unknown> = { id: `virtual-${uuidV4()}` };
  if (input.sourceVideoId) clip.sourceVideoId = input.sourceVideoId;
  clip.sourceFilePath = input.sourceFilePath;
  if (input.sourceRelativePath) clip.sourceRelativePath = input.sourceRelativePath;
  clip.sourceFileName = input.sourceFileName;
  clip.startSeconds = input.startSeconds;
  clip.endSeconds = input.endSeconds;
  clip.name = input.name?.trim() ? input.name.trim() : defaultVirtualClipName(displayClipNumber);
  clip.displayClipNumber = displayClipNumber;
  clip.createdAt = now;
  clip.updatedAt = now;
  clip.source = input.source;
  const virtualClip = clip as unknown as VirtualClip;
  return { virtualClip, overlay: { ...overlay, updatedAt: now, virtualClips: withEntry(overlay.virtualClips, virtualClip.id, virtualClip) } };
}

function withoutClipInPlaylists(playlists: readonly GamePlaylist[], key: string, now: string): GamePlaylist[] {
  return playlists.map((playlist) =>
    playlist.clipIds.includes(key)
      ? { ...playlist, updatedAt: now, clipIds: playlist.clipIds.filter((clipId) => clipId !== key) }
      : playlist,
  );
}

/** Removes a virtual clip, its user data and its playlist entries; the same record when there is none. */
export function deleteVirtualClip(overlay: GameOverlay, id: string): GameOverlay {
  if (!id.startsWith("virtual-") || ownValue(overlay.virtualClips, id) === undefined) return overlay;
  const now = nowIso();
  return {
    ...overlay,
    updatedAt: now,
    clips: withoutEntry(overlay.clips, id),
    virtualClips: withoutEntry(overlay.virtualClips, id),
    playlists: withoutClipInPlaylists(overlay.playlists, id, now),
  };
}

// ---- Hidden physical clips ----

function withSettings(settings: GameSettings, hidden: readonly string[]): GameSettings {
  const next: GameSettings = { ...settings };
  if (hidden.length > 0) next.hiddenClipIds = [...hidden];
  else delete next.hiddenClipIds;
  return normalizeGameSettings(next);
}

/** Hides a physical clip and removes it from the per-game playlists; its user data stays. */
export function hidePhysicalClip(overlay: GameOverlay, key: string): GameOverlay {
  if (!key.startsWith("clip-")) return overlay;
  const now = nowIso();
  const hidden = overlay.settings.hiddenClipIds ?? [];
  if (hidden.includes(key) && !overlay.playlists.some((playlist) => playlist.clipIds.includes(key))) return overlay;
  return {
    ...overlay,
    updatedAt: now,
    playlists: withoutClipInPlaylists(overlay.playlists, key, now),
    settings: withSettings(overlay.settings, hidden.includes(key) ? hidden : [...hidden, key]),
  };
}

export function unhideClip(overlay: GameOverlay, key: string): GameOverlay {
  const hidden = overlay.settings.hiddenClipIds ?? [];
  if (!key.startsWith("clip-") || !hidden.includes(key)) return overlay;
  return { ...overlay, updatedAt: nowIso(), settings: withSettings(overlay.settings, hidden.filter((id) => id !== key)) };
}

export function unhideAllClips(overlay: GameOverlay): GameOverlay {
  if ((overlay.settings.hiddenClipIds ?? []).length === 0) return overlay;
  return { ...overlay, updatedAt: nowIso(), settings: withSettings(overlay.settings, []) };
}

// ---- Per-game settings ----

// `updateOverlaySettings` lives with the record (records/gameData), so that callers that only
// change settings do not load the breakdown matcher with this module.
export { updateOverlaySettings } from "../records/gameData";

/** The sport the review uses for a game: a known stored sport, else "football". */
export function gameSportProfileId(settings: GameSettings | null | undefined): SportProfileId {
  const sport = settings?.sportProfileId;
  return isSportProfileId(sport) ? sport : "football";
}

// ---- Per-game playlists ----

export interface GamePlaylistChange {
  overlay: GameOverlay;
  playlist: GamePlaylist | undefined;
  changed: boolean;
}

function uniqueKeys(keys: readonly string[]): string[] {
  const result: string[] = [];
  for (const key of keys) {
    const text = typeof key === "string" ? key.trim() : "";
    if (text !== "" && !result.includes(text)) result.push(text);
  }
  return result;
}

export function createGamePlaylist(overlay: GameOverlay, name: string, clipKeys: readonly string[]): { playlist: GamePlaylist; overlay: GameOverlay } {
  const now = nowIso();
  const playlist: GamePlaylist = {
    id: newGamePlaylistId(),
    name: name !== "" ? name : `Playlist ${overlay.playlists.length + 1}`,
    createdAt: now,
    updatedAt: now,
    clipIds: uniqueKeys(clipKeys),
  };
  return { playlist, overlay: { ...overlay, updatedAt: now, playlists: [...overlay.playlists, playlist] } };
}

export function deleteGamePlaylist(overlay: GameOverlay, playlistId: string): GameOverlay {
  if (!overlay.playlists.some((playlist) => playlist.id === playlistId)) return overlay;
  return { ...overlay, updatedAt: nowIso(), playlists: overlay.playlists.filter((playlist) => playlist.id !== playlistId) };
}

function changeGamePlaylist(
  overlay: GameOverlay,
  playlistId: string,
  change: (playlist: GamePlaylist) => GamePlaylist | undefined,
): GamePlaylistChange {
  const position = overlay.playlists.findIndex((playlist) => playlist.id === playlistId);
  if (position < 0) return { overlay, playlist: undefined, changed: false };
  const found = overlay.playlists[position];
  const next = change(found);
  if (!next) return { overlay, playlist: found, changed: false };
  const now = nowIso();
  const playlist = { ...next, updatedAt: now };
  const playlists = overlay.playlists.map((candidate, index) => (index === position ? playlist : candidate));
  return { overlay: { ...overlay, updatedAt: now, playlists }, playlist, changed: true };
}

export function renameGamePlaylist(overlay: GameOverlay, playlistId: string, name: string): GamePlaylistChange {
  const trimmed = name.trim();
  return changeGamePlaylist(overlay, playlistId, (playlist) =>
    trimmed === "" || trimmed === playlist.name ? undefined : { ...playlist, name: trimmed },
  );
}

export function addClipToGamePlaylist(overlay: GameOverlay, playlistId: string, clipKey: string): GamePlaylistChange {
  return changeGamePlaylist(overlay, playlistId, (playlist) =>
    playlist.clipIds.includes(clipKey) ? undefined : { ...playlist, clipIds: [...playlist.clipIds, clipKey] },
  );
}

export function removeClipFromGamePlaylist(
  overlay: GameOverlay,
  playlistId: string,
  clipKey: string,
): GamePlaylistChange & { clipIndex: number } {
  const playlist = overlay.playlists.find((candidate) => candidate.id === playlistId);
  const clipIndex = playlist ? playlist.clipIds.indexOf(clipKey) : -1;
  const result = changeGamePlaylist(overlay, playlistId, (found) =>
    found.clipIds.includes(clipKey) ? { ...found, clipIds: found.clipIds.filter((id) => id !== clipKey) } : undefined,
  );
  return { ...result, clipIndex };
}

export function moveClipInGamePlaylist(overlay: GameOverlay, playlistId: string, clipKey: string, offset: number): GamePlaylistChange {
  return changeGamePlaylist(overlay, playlistId, (playlist) => {
    const from = playlist.clipIds.indexOf(clipKey);
    const to = from + offset;
    if (from < 0 || offset === 0 || to < 0 || to >= playlist.clipIds.length) return undefined;
    const clipIds = [...playlist.clipIds];
    const [moved] = clipIds.splice(from, 1);
    clipIds.splice(to, 0, moved);
    return { ...playlist, clipIds };
  });
}

// ---- Review rows ----

function mergedValues(imported: Record<string, string>, userData: ClipUserData): Record<string, string> {
  const values = recordFromEntries(Object.entries(imported));
  for (const [name, value] of Object.entries(userData.fields ?? {})) setOwn(values, name, value);
  if (userData.favorite) setOwn(values, userFavoriteColumn, "Yes");
  if (userData.notes !== undefined) setOwn(values, userNotesColumn, userData.notes);
  if (userData.tags && userData.tags.length > 0) setOwn(values, userTagsColumn, userData.tags.join(", "));
  return values;
}

function clockText(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return "0:00";
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** "m:ss - m:ss" of whole seconds; minutes are not limited to 59. */
export function virtualClipTimeRange(startSeconds: number, endSeconds: number): string {
  return `${clockText(startSeconds)} - ${clockText(endSeconds)}`;
}

/** The overlay's virtual clips in review order: file name, start, name. */
export function orderedVirtualClips(overlay: GameOverlay): VirtualClip[] {
  return Object.values(overlay.virtualClips).sort(
    (left, right) =>
      naturalCollator.compare(left.sourceFileName, right.sourceFileName) ||
      left.startSeconds - right.startSeconds ||
      naturalCollator.compare(left.name, right.name),
  );
}

function virtualClipRow(overlay: GameOverlay, clip: VirtualClip): ReviewRow {
  const importedValues = recordFromEntries<string>([
    [clipNameColumn, clip.name],
    [sourceVideoColumn, clip.sourceFileName],
    [timeRangeColumn, virtualClipTimeRange(clip.startSeconds, clip.endSeconds)],
  ]);
  const userData = (ownValue(overlay.clips, clip.id) as ClipUserData | undefined) ?? null;
  return {
    id: clip.id,
    rowKind: "virtual",
    clipNumber: null,
    playNumber: null,
    clipName: clip.name,
    clipPath: clip.sourceFilePath,
    clips: [{ name: clip.name, path: clip.sourceFilePath, clipNumber: clip.displayClipNumber, angle: virtualClipAngle }],
    hasMetadata: true,
    metadataRowIndex: null,
    status: "matched",
    values: userData ? mergedValues(importedValues, userData) : recordFromEntries(Object.entries(importedValues)),
    sourceFilePath: clip.sourceFilePath,
    sourceFileName: clip.sourceFileName,
    sourceStartSeconds: clip.startSeconds,
    sourceEndSeconds: clip.endSeconds,
    importedValues,
    userData,
  };
}

/**
 * Earlier merges of the same rows, for `mergeOverlayIntoRows` to hand back: by source row, the user
 * data it was merged with and the merged row. Records are never changed in place, so a source row
 * merged with the very same user data entry merges to an equal row, and the earlier one serves.
 */
export type MergedRowCache = WeakMap<ReviewRow, { userData: ClipUserData | null; merged: ReviewRow }>;

/**
 * The rows the review shows: hidden physical clips dropped, user data laid over, virtual clips
 * added. With a cache, a row whose source and user data entry are unchanged since an earlier merge
 * comes back as the same object (an edit of one clip then builds one row, not all of them).
 */
export function mergeOverlayIntoRows(
  rows: readonly ReviewRow[],
  overlay: GameOverlay | null | undefined,
  cache?: MergedRowCache,
): ReviewRow[] {
  return runSteps(mergeOverlayIntoRowsSteps(rows, overlay, cache));
}

/** `mergeOverlayIntoRows` in steps of `size` rows. */
export function* mergeOverlayIntoRowsSteps(
  rows: readonly ReviewRow[],
  overlay: GameOverlay | null | undefined,
  cache?: MergedRowCache,
  size = rowsPerStep,
): Steps<ReviewRow[]> {
  const hidden = new Set(overlay?.settings.hiddenClipIds ?? []);
  const merged: ReviewRow[] = [];
  const mergeRange = (start: number, end: number): void => {
    for (let index = start; index < end; index += 1) {
      const row = rows[index] as ReviewRow;
      if (row.rowKind === "physical" && hidden.has(row.id)) continue;
      const userData = clipUserDataForRow(overlay, row.id, row.clipNumber);
      const earlier = cache?.get(row);
      if (earlier && earlier.userData === userData) {
        merged.push(earlier.merged);
        continue;
      }
      const importedValues = recordFromEntries(Object.entries(row.values));
      const mergedRow: ReviewRow = {
        ...row,
        values: userData ? mergedValues(importedValues, userData) : recordFromEntries(Object.entries(importedValues)),
        importedValues,
        userData,
      };
      cache?.set(row, { userData, merged: mergedRow });
      merged.push(mergedRow);
    }
  };
  yield* inRanges(rows.length, mergeRange, size);
  if (overlay) for (const clip of orderedVirtualClips(overlay)) merged.push(virtualClipRow(overlay, clip));
  return merged;
}

/** The column names the overlay adds to the table, in order of first appearance. */
export function overlayExtraColumns(overlay: GameOverlay | null | undefined): string[] {
  if (!overlay) return [];
  const columns: string[] = [];
  const add = (name: string) => {
    if (!columns.includes(name)) columns.push(name);
  };
  if (Object.keys(overlay.virtualClips).length > 0) [clipNameColumn, sourceVideoColumn, timeRangeColumn].forEach(add);
  for (const entry of Object.values(overlay.clips)) {
    if (entry.favorite) add(userFavoriteColumn);
    if (entry.notes !== undefined) add(userNotesColumn);
    if (entry.tags && entry.tags.length > 0) add(userTagsColumn);
    for (const name of Object.keys(entry.fields ?? {})) add(name);
  }
  return columns;
}

/** The breakdown matcher: breakdown rows, clip files and source videos to rows and summary. */
export type ReviewMatcher = typeof matchBreakdownToClips;

/**
 * The review rows of a game: the match of the breakdown to the clips, or a film package's
 * stored rows with the match's summary recounted over them.
 */
export function resolveReviewRows(
  breakdownRows: readonly BreakdownImportRow[],
  clipFiles: readonly ClipFile[],
  sourceVideos: readonly SourceVideo[] | null | undefined,
  storedPackageRows: readonly ReviewRow[] | null | undefined,
  match: ReviewMatcher = matchBreakdownToClips,
): ReviewMatchResult {
  const result = match(breakdownRows, clipFiles, sourceVideos ?? []);
  if (!storedPackageRows) return result;
  const reviewRows = [...storedPackageRows];
  return {
    reviewRows,
    summary: {
      ...result.summary,
      excelRows: reviewRows.filter((row) => row.hasMetadata).length,
      unmatchedRows: reviewRows.filter((row) => row.status === "unmatched").length,
      extraClips: reviewRows.filter((row) => row.rowKind === "physical" && !row.hasMetadata).length,
    },
  };
}
