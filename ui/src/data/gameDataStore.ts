// One data file per game under the application-data folder: load, save and list, through the
// file-system port the store is made with. The record (GameOverlay) and its normalisation live
// in records/gameData.ts.
import type { FileSystemPort } from "../primitives/ports";
import { mapWithConcurrency } from "../primitives/concurrency";
import { isRecord, nowIso, ownValue } from "../records/json";
import {
  createGameOverlay,
  gameIdForFolder,
  gameOverlayJsonText,
  normalizeGameOverlay,
  type GameOverlay,
} from "../records/gameData";

export interface SkippedOverlay {
  fileName: string;
  reason: "Invalid JSON" | "Could not read file";
}

export interface OverlayListing {
  overlays: GameOverlay[];
  skippedOverlays: SkippedOverlay[];
}

export const gameDataFolder = "game-data";
const appData = { baseDir: "appData" } as const;
/** How many game data files are read at once when listing. */
export const overlayReadConcurrency = 16;

/** The data file of a game id, relative to the application-data folder. */
export function gameOverlayPath(gameId: string): string {
  return `${gameDataFolder}/${gameId}.json`;
}

// ---- Store operations ----

export const notAGameRecordText = "The game data file does not hold a record.";

/** What the game data store reads and writes through. */
export type GameDataFileSystem = Pick<
  FileSystemPort,
  "exists" | "mkdir" | "readDir" | "readFile" | "readTextFile" | "writeTextFile" | "copyFile"
>;

/** The game data files over the file system the store was made with. */
export interface GameDataStore {
  /**
   * The saved data of a game folder, or a new record when there is none. Read and parse failures
   * pass through, and a file whose JSON is not an object fails too: like a damaged file it is
   * not taken for an empty record (the next save keeps it beside the new one).
   */
  loadGameOverlay(path: string): Promise<GameOverlay>;
  /** True when the game folder has a data file. */
  hasGameOverlay(path: string): Promise<boolean>;
  /**
   * Writes the record, stamped with the current time and normalised, and returns it exactly as
   * written. The file is always named from the folder path, never from a stored id. A file it
   * replaces that does not load as a record is kept beside it first.
   */
  saveGameOverlay(record: GameOverlay): Promise<GameOverlay>;
  /** Every stored game data file in name order; unreadable files are reported, not fatal. */
  listGameOverlays(): Promise<OverlayListing>;
}

function compactUtcTime(date: Date): string {
  return date.toISOString().replace(/[-:.]/g, "");
}

/**
 * True when the bytes are what `loadGameOverlay` loads as a record: UTF-8 text (a byte-order
 * mark kept, as the shell keeps it) that parses as JSON to an object.
 */
function isLoadableOverlayFile(bytes: Uint8Array): boolean {
  try {
    return isRecord(JSON.parse(new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes)));
  } catch {
    return false;
  }
}

export function createGameDataStore(fs: GameDataFileSystem): GameDataStore {
  async function loadGameOverlay(path: string): Promise<GameOverlay> {
    const record = createGameOverlay(path);
    const file = gameOverlayPath(record.gameId);
    if (!(await fs.exists(file, appData))) return record;
    const value: unknown = JSON.parse(await fs.readTextFile(file, appData));
    if (!isRecord(value)) throw new Error(notAGameRecordText);
    return normalizeGameOverlay(value, path);
  }

  async function hasGameOverlay(path: string): Promise<boolean> {
    return fs.exists(gameOverlayPath(gameIdForFolder(path)), appData);
  }

  /**
   * Before a game data file is replaced, a file that does not load as a record (not UTF-8, not
   * JSON, or JSON that is not an object) is copied byte for byte beside it as
   * "<gameId>.json.unreadable-<UTC time>", so a damaged file never loses notes silently. The copy
   * never replaces a file; when it fails, so does the save, and the file stays as it is. A file
   * whose bytes cannot be read is copied too, since nothing shows that it would load.
   */
  async function keepUnreadableFile(file: string): Promise<void> {
    if (!(await fs.exists(file, appData))) return;
    let bytes: Uint8Array | undefined;
    try {
      bytes = await fs.readFile(file, appData);
    } catch {
      bytes = undefined;
    }
    if (bytes !== undefined && isLoadableOverlayFile(bytes)) return;
    await fs.copyFile(file, `${file}.unreadable-${compactUtcTime(new Date())}`, appData);
  }

  async function saveGameOverlay(record: GameOverlay): Promise<GameOverlay> {
    const normalized = normalizeGameOverlay({ ...record, updatedAt: nowIso() }, record.gameFolderPath);
    const file = gameOverlayPath(gameIdForFolder(normalized.gameFolderPath));
    await fs.mkdir(gameDataFolder, { ...appData, recursive: true });
    await keepUnreadableFile(file);
    await fs.writeTextFile(file, gameOverlayJsonText(normalized), appData);
    return normalized;
  }

  async function listGameOverlays(): Promise<OverlayListing> {
    if (!(await fs.exists(gameDataFolder, appData))) return { overlays: [], skippedOverlays: [] };
    const entries = await fs.readDir(gameDataFolder, appData);
    const names = entries
      .filter((entry) => entry.isFile && entry.name.toLowerCase().endsWith(".json"))
      .map((entry) => entry.name)
      .sort((left, right) => left.localeCompare(right));
    const results = await mapWithConcurrency(names, overlayReadConcurrency, async (fileName) => {
      try {
        const text = await fs.readTextFile(`${gameDataFolder}/${fileName}`, appData);
        return { overlay: normalizeGameOverlay(JSON.parse(text), ""), skipped: undefined };
      } catch (error) {
        const reason: SkippedOverlay["reason"] = error instanceof SyntaxError ? "Invalid JSON" : "Could not read file";
        return { overlay: undefined, skipped: { fileName, reason } };
      }
    });
    const listing: OverlayListing = { overlays: [], skippedOverlays: [] };
    for (const result of results) {
      if (result.overlay !== undefined) listing.overlays.push(result.overlay);
      else if (result.skipped !== undefined) listing.skippedOverlays.push(result.skipped);
    }
    return listing;
  }

  return { loadGameOverlay, hasGameOverlay, saveGameOverlay, listGameOverlays };
}

/** A stored clips entry or virtual clip by id, never an inherited member. */
export function overlayEntry<T>(entries: Record<string, T>, key: string): T | undefined {
  return ownValue(entries, key) as T | undefined;
}

