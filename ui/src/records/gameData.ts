// The game data file's record (GameOverlay): the user's data of one game's clips, its virtual
// clips, playlists and settings, with the tolerant normalisation of what is read from disk.
import { fnv1a64Base36 } from "../primitives/fnv";
import { normalizePath } from "../primitives/paths";
import { normalizeGameMetadata, type GameMetadata } from "./gameMetadata";
import { isRecord, jsonText, nonNegativeNumber, nowIso, ownValue, positiveWholeNumber, recordFromEntries, sameJson, trimmedText, uuidV4 } from "./json";
import { knownSportProfileId, type SportProfileId } from "./sportProfileId";

export interface ClipUserData {
  clipNumber: number;
  favorite?: true;
  notes?: string;
  tags?: string[];
  fields?: Record<string, string>;
}

export interface VirtualClip {
  id: string;
  sourceVideoId?: string;
  sourceFilePath: string;
  sourceRelativePath?: string;
  sourceFileName: string;
  startSeconds: number;
  endSeconds: number;
  name: string;
  displayClipNumber: number;
  createdAt: string;
  updatedAt: string;
  source: "manual";
}

export interface GamePlaylist {
  id: string;
  name: string;
  createdAt: string;
  updatedAt: string;
  clipIds: string[];
}

export type NavigationMode = "clips" | "time";

export interface GameSettings {
  playbackNavigationMode?: NavigationMode;
  sportProfileId?: SportProfileId;
  hiddenClipIds?: string[];
}

export interface GameOverlay {
  version: 1;
  gameId: string;
  gameFolderPath: string;
  updatedAt: string;
  gameMetadata?: GameMetadata;
  clips: Record<string, ClipUserData>;
  virtualClips: Record<string, VirtualClip>;
  playlists: GamePlaylist[];
  settings: GameSettings;
}

/** Comparison key of a game folder: trimmed, trailing separators dropped, "\" to "/", lower case. */
export function normalizeGamePath(path: unknown): string {
  return typeof path === "string" ? normalizePath(path) : "";
}

/** "game-" and the base-36 64-bit FNV-1a of the folder's comparison key. */
export function gameIdForFolder(path: string): string {
  return `game-${fnv1a64Base36(normalizeGamePath(path))}`;
}

/** A new record in memory; nothing is written. */
export function createGameOverlay(path: string): GameOverlay {
  return {
    version: 1,
    gameId: gameIdForFolder(path),
    gameFolderPath: path,
    updatedAt: nowIso(),
    clips: {},
    virtualClips: {},
    playlists: [],
    settings: {},
  };
}

// ---- Normalisation ----

function textList(value: unknown, keep: (text: string) => boolean = () => true): string[] {
  if (!Array.isArray(value)) return [];
  const result: string[] = [];
  for (const entry of value) {
    const text = trimmedText(entry);
    if (text !== undefined && keep(text) && !result.includes(text)) result.push(text);
  }
  return result;
}

function fieldValueText(value: unknown): string | undefined {
  if (value === undefined || value === null) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  if (typeof value === "boolean") return value ? "true" : "false";
  return undefined;
}

/**
 * One row's user data by the stored-record rules; undefined when no valid clip number can be
 * found (the fallback number stands in for a missing or invalid one).
 */
export function normalizeClipUserData(value: unknown, fallbackClipNumber?: number): ClipUserData | undefined {
  if (!isRecord(value)) return undefined;
  const clipNumber = positiveWholeNumber(ownValue(value, "clipNumber")) ?? fallbackClipNumber;
  if (clipNumber === undefined) return undefined;
  const entry: ClipUserData = { clipNumber };
  if (ownValue(value, "favorite") === true) entry.favorite = true;
  const notes = trimmedText(ownValue(value, "notes"));
  if (notes !== undefined) entry.notes = notes;
  const storedTags = ownValue(value, "tags");
  if (Array.isArray(storedTags)) {
    const tags: string[] = [];
    const seen = new Set<string>();
    for (const tag of storedTags) {
      const text = trimmedText(tag);
      if (text === undefined || seen.has(text.toLowerCase())) continue;
      seen.add(text.toLowerCase());
      tags.push(text);
    }
    if (tags.length > 0) entry.tags = tags;
  }
  const storedFields = ownValue(value, "fields");
  if (isRecord(storedFields)) {
    const fields = new Map<string, string>();
    for (const [name, fieldValue] of Object.entries(storedFields)) {
      const key = name.trim();
      const text = fieldValueText(fieldValue);
      if (key === "" || text === undefined) continue;
      fields.set(key, text);
    }
    if (fields.size > 0) entry.fields = recordFromEntries(fields);
  }
  return entry;
}

/** True when the entry has no favourite mark, notes, tags or fields. */
export function isEmptyClipUserData(entry: ClipUserData): boolean {
  return entry.favorite !== true && entry.notes === undefined && entry.tags === undefined && entry.fields === undefined;
}

const clipKeyPrefixes = ["clip-", "virtual-", "source-video-"];

function normalizeClips(value: unknown): Record<string, ClipUserData> {
  if (!isRecord(value)) return {};
  const entries = new Map<string, ClipUserData>();
  for (const [key, stored] of Object.entries(value)) {
    const entry = normalizeClipUserData(stored);
    if (entry === undefined || isEmptyClipUserData(entry)) continue;
    const storedKey = clipKeyPrefixes.some((prefix) => key.startsWith(prefix)) ? key : `clip-${entry.clipNumber}`;
    entries.set(storedKey, entry);
  }
  return recordFromEntries(entries);
}

/** "Virtual Clip " and the number with at least three digits. */
export function defaultVirtualClipName(displayClipNumber: number): string {
  return `Virtual Clip ${String(displayClipNumber).padStart(3, "0")}`;
}

/** A stored virtual clip; undefined when a required member fails. */
export function normalizeVirtualClip(value: unknown, key = ""): VirtualClip | undefined {
  if (!isRecord(value)) return undefined;
  const id = trimmedText(ownValue(value, "id")) ?? key.trim();
  if (!id.startsWith("virtual-")) return undefined;
  const sourceFilePath = trimmedText(ownValue(value, "sourceFilePath"));
  const sourceFileName = trimmedText(ownValue(value, "sourceFileName"));
  const startSeconds = nonNegativeNumber(ownValue(value, "startSeconds"));
  const endSeconds = nonNegativeNumber(ownValue(value, "endSeconds"));
  if (sourceFilePath === undefined || sourceFileName === undefined) return undefined;
  if (startSeconds === undefined || endSeconds === undefined || !(endSeconds > startSeconds)) return undefined;
  const displayClipNumber = positiveWholeNumber(ownValue(value, "displayClipNumber")) ?? 1;
  const createdAt = trimmedText(ownValue(value, "createdAt")) ?? nowIso();
  const clip: Record<string, unknown> = { id };
  const sourceVideoId = trimmedText(ownValue(value, "sourceVideoId"));
  if (sourceVideoId !== undefined) clip.sourceVideoId = sourceVideoId;
  clip.sourceFilePath = sourceFilePath;
  const sourceRelativePath = trimmedText(ownValue(value, "sourceRelativePath"));
  if (sourceRelativePath !== undefined) clip.sourceRelativePath = sourceRelativePath;
  clip.sourceFileName = sourceFileName;
  clip.startSeconds = startSeconds;
  clip.endSeconds = endSeconds;
  clip.name = trimmedText(ownValue(value, "name")) ?? defaultVirtualClipName(displayClipNumber);
  clip.displayClipNumber = displayClipNumber;
  clip.createdAt = createdAt;
  clip.updatedAt = trimmedText(ownValue(value, "updatedAt")) ?? createdAt;
  clip.source = "manual";
  return clip as unknown as VirtualClip;
}

function normalizeVirtualClips(value: unknown): Record<string, VirtualClip> {
  if (!isRecord(value)) return {};
  const clips = new Map<string, VirtualClip>();
  for (const [key, stored] of Object.entries(value)) {
    const clip = normalizeVirtualClip(stored, key);
    if (clip !== undefined) clips.set(clip.id, clip);
  }
  return recordFromEntries(clips);
}

/** "playlist-" and a random version-4 UUID. */
export function newGamePlaylistId(): string {
  return `playlist-${uuidV4()}`;
}

function normalizePlaylists(value: unknown): GamePlaylist[] {
  if (!Array.isArray(value)) return [];
  const playlists: GamePlaylist[] = [];
  value.forEach((stored, index) => {
    if (!isRecord(stored)) return;
    const id = trimmedText(ownValue(stored, "id"));
    const name = trimmedText(ownValue(stored, "name"));
    const clipIds = ownValue(stored, "clipIds");
    if (id === undefined && name === undefined && !Array.isArray(clipIds)) return;
    const createdAt = trimmedText(ownValue(stored, "createdAt"));
    playlists.push({
      id: id ?? newGamePlaylistId(),
      name: name ?? `Playlist ${index + 1}`,
      createdAt: createdAt ?? nowIso(),
      updatedAt: trimmedText(ownValue(stored, "updatedAt")) ?? createdAt ?? nowIso(),
      clipIds: textList(clipIds),
    });
  });
  return playlists;
}

/** Per-game settings: unknown or invalid members dropped. */
export function normalizeGameSettings(value: unknown): GameSettings {
  const settings: GameSettings = {};
  const mode = trimmedText(ownValue(value, "playbackNavigationMode"));
  if (mode === "clips" || mode === "time") settings.playbackNavigationMode = mode;
  const sport = knownSportProfileId(ownValue(value, "sportProfileId"));
  if (sport !== undefined) settings.sportProfileId = sport;
  const hidden = textList(ownValue(value, "hiddenClipIds"), (text) => text.startsWith("clip-"));
  if (hidden.length > 0) settings.hiddenClipIds = hidden;
  return settings;
}

/** Applies a change to the settings and normalises the result; the same overlay when the settings stay as they are. */
export function updateOverlaySettings(overlay: GameOverlay, change: (settings: GameSettings) => GameSettings | Record<string, unknown>): GameOverlay {
  const settings = normalizeGameSettings(change({ ...overlay.settings }));
  if (sameJson(settings, overlay.settings)) return overlay;
  return { ...overlay, updatedAt: nowIso(), settings };
}

/** A stored game data record by the tolerant rules; never fails. */

export function normalizeGameOverlay(value: unknown, fallbackPath: string): GameOverlay {
  const stored = isRecord(value) ? value : {};
  const gameFolderPath = trimmedText(ownValue(stored, "gameFolderPath")) ?? fallbackPath;
  const gameMetadata = normalizeGameMetadata(ownValue(stored, "gameMetadata"));
  return {
    version: 1,
    gameId: trimmedText(ownValue(stored, "gameId")) ?? gameIdForFolder(gameFolderPath),
    gameFolderPath,
    updatedAt: trimmedText(ownValue(stored, "updatedAt")) ?? nowIso(),
    ...(gameMetadata !== undefined ? { gameMetadata } : {}),
    clips: normalizeClips(ownValue(stored, "clips")),
    virtualClips: normalizeVirtualClips(ownValue(stored, "virtualClips")),
    playlists: normalizePlaylists(ownValue(stored, "playlists")),
    settings: normalizeGameSettings(ownValue(stored, "settings")),
  };
}

/** The file text of a record: two-space JSON without a final line break. */
export function gameOverlayJsonText(overlay: GameOverlay): string {
  return jsonText(overlay);
}
