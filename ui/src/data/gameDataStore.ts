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
// The order of `localeCompare` with its defaults; one collator serves a folder of thousands of files.
const fileNameOrder = new Intl.Collator();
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
  /**
   * Forgets what the shared reads hold, so the next read lists the folder and reads each file
   * again (a library refresh). Nothing happens for a store made without shared reads.
   */
  rereadGameData(): void;
}

export interface GameDataStoreOptions {
  /**
   * Reads are shared: the game-data folder is listed once and each file is read at most once, for
   * every load, existence check and listing until `rereadGameData`; saves update what is held. At
   * start-up the season merge, the recovery snapshot, the sidebar and the clip index each go
   * through every game's data, and would otherwise read each file again. Only this store may
   * then write the folder.
   */
  shareReads?: boolean;
}

/** How much file text shared reads keep at most; a file beyond that is read again when asked for. */
export const sharedReadBudget = 64 * 1024 * 1024;

function compactUtcTime(date: Date): string {
  return date.toISOString().replace(/[-:.]/g, "");
}

/**
 * True when the bytes are what `loadGameOverlay` loads as a record: UTF-8 text (a byte-order
 * mark kept, as the shell keeps it) that parses as JSON to an object.
 */
function isLoadableOverlayFile(bytes: Uint8Array): boolean {
  try {
    return isRecordText(new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes));
  } catch {
    return false;
  }
}

function isRecordText(text: string): boolean {
  try {
    return isRecord(JSON.parse(text));
  } catch {
    return false;
  }
}

/** The file names of the game-data folder (none when it is missing), listed once. */
type FolderNames = Set<string>;

/** The game-data folder as listed: whether it is there, and its file names. */
interface FolderListing {
  isThere: boolean;
  names: FolderNames;
}

async function listFolder(fs: GameDataFileSystem): Promise<FolderListing> {
  if (!(await fs.exists(gameDataFolder, appData))) return { isThere: false, names: new Set() };
  const entries = await fs.readDir(gameDataFolder, appData);
  return { isThere: true, names: new Set(entries.filter((entry) => entry.isFile).map((entry) => entry.name)) };
}

/**
 * Reads of the game-data folder shared by everyone who asks until they are forgotten: one listing,
 * and each file's text read once (failed reads are not kept). `keep` records a written file.
 */
function createSharedReads(fs: GameDataFileSystem) {
  let listing: Promise<FolderListing> | undefined;
  const texts = new Map<string, Promise<string>>();
  const sizes = new Map<string, number>();
  /** The files whose held text is known to load as a record. */
  const records = new Set<string>();
  let keptSize = 0;

  const forgetText = (name: string) => {
    texts.delete(name);
    records.delete(name);
    keptSize -= sizes.get(name) ?? 0;
    sizes.delete(name);
  };
  const listed = () => {
    const folder = (listing ??= listFolder(fs));
    // A failed listing is asked again by the next read.
    folder.catch(() => {
      if (listing === folder) listing = undefined;
    });
    return folder;
  };
  const folderNames = async () => (await listed()).names;

  return {
    folderNames,
    /** The file's text; undefined when the folder holds no such file. */
    async text(name: string): Promise<string | undefined> {
      if (!(await folderNames()).has(name)) return undefined;
      const known = texts.get(name);
      if (known) return known;
      const reading = fs.readTextFile(`${gameDataFolder}/${name}`, appData);
      texts.set(name, reading);
      try {
        const text = await reading;
        if (texts.get(name) === reading) {
          if (keptSize + text.length > sharedReadBudget) texts.delete(name);
          else {
            sizes.set(name, text.length);
            keptSize += text.length;
          }
        }
        return text;
      } catch (error) {
        if (texts.get(name) === reading) texts.delete(name);
        throw error;
      }
    },
    /**
     * True when the file's text is held and loads as a record: read from the disk (the shell
     * reads only valid UTF-8 as text) or written by this store. Only this store writes the folder,
     * so the file on disk holds that text.
     */
    async holdsRecord(name: string): Promise<boolean> {
      if (records.has(name)) return true;
      const held = texts.get(name);
      if (!held) return false;
      let text: string;
      try {
        text = await held;
      } catch {
        return false;
      }
      if (texts.get(name) !== held || !isRecordText(text)) return false;
      records.add(name);
      return true;
    },
    /** True when the folder has been listed (or is being listed) as there without such a file. */
    async lacks(name: string): Promise<boolean> {
      if (!listing) return false;
      try {
        const folder = await listing;
        return folder.isThere && !folder.names.has(name);
      } catch {
        return false;
      }
    },
    async keep(name: string, text: string): Promise<void> {
      if (!listing) return;
      let folder: FolderListing;
      try {
        folder = await listed();
      } catch {
        return; // A failed listing is not kept: the next read lists the folder again.
      }
      folder.isThere = true;
      folder.names.add(name);
      forgetText(name);
      if (keptSize + text.length > sharedReadBudget) return;
      texts.set(name, Promise.resolve(text));
      records.add(name);
      sizes.set(name, text.length);
      keptSize += text.length;
    },
    forget(): void {
      listing = undefined;
      texts.clear();
      records.clear();
      sizes.clear();
      keptSize = 0;
    },
  };
}

function parsedOverlay(text: string, path: string): GameOverlay {
  const value: unknown = JSON.parse(text);
  if (!isRecord(value)) throw new Error(notAGameRecordText);
  return normalizeGameOverlay(value, path);
}

export function createGameDataStore(fs: GameDataFileSystem, options: GameDataStoreOptions = {}): GameDataStore {
  const shared = options.shareReads ? createSharedReads(fs) : undefined;

  async function loadGameOverlay(path: string): Promise<GameOverlay> {
    const record = createGameOverlay(path);
    const file = gameOverlayPath(record.gameId);
    if (shared) {
      const text = await shared.text(`${record.gameId}.json`);
      return text === undefined ? record : parsedOverlay(text, path);
    }
    if (!(await fs.exists(file, appData))) return record;
    return parsedOverlay(await fs.readTextFile(file, appData), path);
  }

  async function hasGameOverlay(path: string): Promise<boolean> {
    const gameId = gameIdForFolder(path);
    if (shared) return (await shared.folderNames()).has(`${gameId}.json`);
    return fs.exists(gameOverlayPath(gameId), appData);
  }

  /**
   * Before a game data file is replaced, a file that does not load as a record (not UTF-8, not
   * JSON, or JSON that is not an object) is copied byte for byte beside it as
   * "<gameId>.json.unreadable-<UTC time>", so a damaged file never loses notes silently. The copy
   * never replaces a file; when it fails, so does the save, and the file stays as it is. A file
   * whose bytes cannot be read is copied too, since nothing shows that it would load.
   */
  async function keepUnreadableFile(file: string): Promise<void> {
    // The file is read first and asked after only when that fails: a save of a game whose data
    // file is there, the usual case, waits for one round trip instead of two.
    let bytes: Uint8Array | undefined;
    try {
      bytes = await fs.readFile(file, appData);
    } catch {
      bytes = undefined;
    }
    if (bytes !== undefined && isLoadableOverlayFile(bytes)) return;
    if (bytes === undefined && !(await fs.exists(file, appData))) return;
    await fs.copyFile(file, `${file}.unreadable-${compactUtcTime(new Date())}`, appData);
  }

  async function saveGameOverlay(record: GameOverlay): Promise<GameOverlay> {
    const normalized = normalizeGameOverlay({ ...record, updatedAt: nowIso() }, record.gameFolderPath);
    const name = `${gameIdForFolder(normalized.gameFolderPath)}.json`;
    const file = `${gameDataFolder}/${name}`;
    const text = gameOverlayJsonText(normalized);
    // A file whose record the shared reads hold (read or written in this session) is in its folder
    // and loads, and one the listed folder lacks is not there to be kept: the write is the save's
    // only round trip. Should it fail (the folder was taken away), everything is asked again and
    // the save goes the whole way.
    if (shared && ((await shared.holdsRecord(name)) || (await shared.lacks(name)))) {
      let written = true;
      await fs.writeTextFile(file, text, appData).catch(() => {
        written = false;
        shared.forget();
      });
      if (written) {
        await shared.keep(name, text);
        return normalized;
      }
    }
    // The folder is made while the file there is looked at: a save waits for one round trip less.
    await Promise.all([fs.mkdir(gameDataFolder, { ...appData, recursive: true }), keepUnreadableFile(file)]);
    try {
      await fs.writeTextFile(file, text, appData);
    } catch (error) {
      // The file may or may not have been replaced: the next read asks the disk.
      shared?.forget();
      throw error;
    }
    await shared?.keep(name, text);
    return normalized;
  }

  async function listGameOverlays(): Promise<OverlayListing> {
    const folderNames = shared ? await shared.folderNames() : (await listFolder(fs)).names;
    const names = [...folderNames]
      .filter((name) => name.toLowerCase().endsWith(".json"))
      .sort(fileNameOrder.compare);
    const readText = async (fileName: string) =>
      (shared ? await shared.text(fileName) : undefined) ?? fs.readTextFile(`${gameDataFolder}/${fileName}`, appData);
    const results = await mapWithConcurrency(names, overlayReadConcurrency, async (fileName) => {
      try {
        const text = await readText(fileName);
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

  return { loadGameOverlay, hasGameOverlay, saveGameOverlay, listGameOverlays, rereadGameData: () => shared?.forget() };
}

/** A stored clips entry or virtual clip by id, never an inherited member. */
export function overlayEntry<T>(entries: Record<string, T>, key: string): T | undefined {
  return ownValue(entries, key) as T | undefined;
}

