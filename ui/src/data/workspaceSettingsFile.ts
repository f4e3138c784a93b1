// The workspace settings file ("workspace-settings/settings.json"): reading it and the one
// write chain through which the page changes it, over the file-system port the store is made
// with. The application makes one store, so that every change goes through the same chain. The
// record, its normalisation and patch rules live in records/workspaceSettings.ts.
import type { FileSystemPort } from "../primitives/ports";
import { isRecord, nowIso, ownValue, type JsonRecord } from "../records/json";
import {
  applyWorkspaceSettingsPatch,
  defaultWorkspaceSettings,
  normalizeWorkspaceSettings,
  settingsLoadWarning,
  workspaceSettingsFolder,
  workspaceSettingsJsonText,
  workspaceSettingsPath,
  type WorkspaceSettings,
  type WorkspaceSettingsChange,
} from "../records/workspaceSettings";

const appData = { baseDir: "appData" } as const;

// ---- File access ----

export interface WorkspaceSettingsRead {
  settings: WorkspaceSettings;
  warning?: string;
}

/** What the settings file store reads and writes through. */
export type WorkspaceSettingsFileSystem = Pick<FileSystemPort, "exists" | "stat" | "mkdir" | "readTextFile" | "writeTextFile">;

/** The settings file and its write chain over the file system the store was made with. */
export interface WorkspaceSettingsFileStore {
  /** Reads the file: defaults when it does not exist; defaults and a warning when it cannot be read. */
  readWorkspaceSettingsFile(): Promise<WorkspaceSettingsRead>;
  /** The settings as read; never fails. */
  loadWorkspaceSettings(): Promise<WorkspaceSettings>;
  /** Writes the whole file, stamped now. Used only by the write chain. */
  writeWorkspaceSettings(settings: WorkspaceSettings): Promise<WorkspaceSettings>;
  /**
   * The only way the page changes the settings file. Calls run one at a time in call order;
   * each reads the file afresh, applies the change and writes the whole file. A change function
   * that returns its input writes nothing. An unreadable file is never replaced.
   */
  updateWorkspaceSettings(change: WorkspaceSettingsChange): Promise<WorkspaceSettings>;
  /** Settles once every write taken so far, and every write taken while waiting, has finished; never fails. */
  whenWritesSettled(): Promise<void>;
  /**
   * The Workspace Settings dialog's save: the edited settings, keeping the stored saved
   * playlists, stored seasons the edit lacks and the stored FFmpeg path.
   */
  saveEditedWorkspaceSettings(edited: WorkspaceSettings): Promise<WorkspaceSettings>;
}

function isWholeSettings(value: unknown): boolean {
  return (
    isRecord(value) &&
    value.version === 1 &&
    Array.isArray(value.organizations) &&
    Array.isArray(value.teams) &&
    Array.isArray(value.seasons)
  );
}

export function createWorkspaceSettingsFileStore(fs: WorkspaceSettingsFileSystem): WorkspaceSettingsFileStore {
  // The file's text as this store last read or wrote it, with its normalised settings and the
  // file's revision at that time: while the file keeps that revision, reading it again hands back
  // those settings without moving the file through the bridge (records are never mutated), and
  // the same text read again is not normalised again either.
  let known: { text: string; settings: WorkspaceSettings; revision: string | undefined } | null = null;

  /** The file's revision; undefined when it cannot be told (no file, or the stat failed). */
  async function currentRevision(): Promise<string | undefined> {
    try {
      const status = await fs.stat(workspaceSettingsPath, appData);
      return status.isFile ? status.revision : undefined;
    } catch {
      return undefined;
    }
  }

  async function readWorkspaceSettingsFile(): Promise<WorkspaceSettingsRead> {
    try {
      // Taken before the read: should the file change meanwhile, the next stat differs and reads again.
      const revision = await currentRevision();
      if (revision !== undefined && known !== null && known.revision === revision) return { settings: known.settings };
      if (revision === undefined && !(await fs.exists(workspaceSettingsPath, appData))) return { settings: defaultWorkspaceSettings() };
      const text = await fs.readTextFile(workspaceSettingsPath, appData);
      if (known !== null && known.text === text) {
        known = { ...known, revision };
        return { settings: known.settings };
      }
      const settings = normalizeWorkspaceSettings(JSON.parse(text));
      known = { text, settings, revision };
      return { settings };
    } catch {
      return { settings: defaultWorkspaceSettings(), warning: settingsLoadWarning };
    }
  }

  async function loadWorkspaceSettings(): Promise<WorkspaceSettings> {
    return (await readWorkspaceSettingsFile()).settings;
  }

  /** Writes settings that are already normalised, stamped now; stamping keeps them normalised. */
  async function writeNormalized(normalized: WorkspaceSettings): Promise<WorkspaceSettings> {
    const stamped: WorkspaceSettings = { ...normalized, updatedAt: nowIso() };
    const text = workspaceSettingsJsonText(stamped);
    // The file was there when it was last read or written, so its folder is too: the folder is
    // made only when it was not, or when the write finds it gone.
    const folderKnown = known !== null && known.revision !== undefined;
    known = null;
    if (!folderKnown) await fs.mkdir(workspaceSettingsFolder, { ...appData, recursive: true });
    try {
      await fs.writeTextFile(workspaceSettingsPath, text, appData);
    } catch (error) {
      if (!folderKnown || (await fs.exists(workspaceSettingsFolder, appData).catch(() => true))) throw error;
      await fs.mkdir(workspaceSettingsFolder, { ...appData, recursive: true });
      await fs.writeTextFile(workspaceSettingsPath, text, appData);
    }
    known = { text, settings: stamped, revision: await currentRevision() };
    return stamped;
  }

  function writeWorkspaceSettings(settings: WorkspaceSettings): Promise<WorkspaceSettings> {
    return writeNormalized(normalizeWorkspaceSettings(settings));
  }

  let writeChain: Promise<unknown> = Promise.resolve();

  /** Runs a task after every earlier chain call has finished, successful or not. */
  function enqueue<T>(task: () => Promise<T>): Promise<T> {
    const run = writeChain.then(task);
    writeChain = run.catch(() => undefined);
    return run;
  }

  function updateWorkspaceSettings(change: WorkspaceSettingsChange): Promise<WorkspaceSettings> {
    return enqueue(async () => {
      const read = await readWorkspaceSettingsFile();
      if (read.warning !== undefined) throw new Error(read.warning);
      const next = typeof change === "function" ? await change(read.settings) : change;
      if (next === read.settings) return read.settings;
      const settings = isWholeSettings(next)
        ? normalizeWorkspaceSettings(next)
        : applyWorkspaceSettingsPatch(read.settings, next);
      return writeNormalized(settings);
    });
  }

  async function whenWritesSettled(): Promise<void> {
    let seen: Promise<unknown>;
    do {
      seen = writeChain;
      await seen;
    } while (writeChain !== seen);
  }

  function saveEditedWorkspaceSettings(edited: WorkspaceSettings): Promise<WorkspaceSettings> {
    return updateWorkspaceSettings((current) => {
      const editedSeasons: unknown[] = Array.isArray(edited.seasons) ? edited.seasons : [];
      const editedIds = new Set(editedSeasons.map((season) => ownValue(season, "localSeasonId")));
      const exportPreferences: JsonRecord = { ...(isRecord(edited.export) ? edited.export : {}) };
      delete exportPreferences.customFfmpegPath;
      if (current.export.customFfmpegPath !== undefined) exportPreferences.customFfmpegPath = current.export.customFfmpegPath;
      // Whole settings as the dialog edited them; the write chain normalises them, once.
      const merged: JsonRecord = {
        ...edited,
        version: 1,
        organizations: Array.isArray(edited.organizations) ? edited.organizations : [],
        teams: Array.isArray(edited.teams) ? edited.teams : [],
        globalPlaylists: current.globalPlaylists,
        seasons: [...editedSeasons, ...current.seasons.filter((season) => !editedIds.has(season.localSeasonId))],
        export: exportPreferences,
      };
      return merged as unknown as WorkspaceSettings;
    });
  }

  return {
    readWorkspaceSettingsFile,
    loadWorkspaceSettings,
    writeWorkspaceSettings,
    updateWorkspaceSettings,
    saveEditedWorkspaceSettings,
    whenWritesSettled,
  };
}
