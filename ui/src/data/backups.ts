// Data backups (one JSON file the user saves anywhere) and automatic recovery snapshots
// (kept in "metadata-snapshots", newest twenty).
import type { SnapshotReason } from "../records/snapshotReason";
import type { StatusMessage } from "../records/statusMessage";
import type { DialogPort, FileSystemPort, KnownFoldersPort } from "../primitives/ports";
import type { GameDataStore, SkippedOverlay } from "./gameDataStore";
import { normalizeGameOverlay, type GameOverlay } from "../records/gameData";
import { isRecord, jsonText } from "../records/json";
import { defaultWorkspaceSettings, workspaceSettingsForBackup, workspaceSettingsPath, type WorkspaceSettings } from "../records/workspaceSettings";
import type { WorkspaceSettingsFileStore } from "./workspaceSettingsFile";

export type { SnapshotReason };

/** What backups and snapshots read and write through, given when they are created. */
export interface BackupPorts {
  fs: Pick<FileSystemPort, "exists" | "mkdir" | "readDir" | "remove" | "writeTextFile">;
  dialogs: Pick<DialogPort, "save">;
  knownFolders: KnownFoldersPort;
  gameData: Pick<GameDataStore, "listGameOverlays">;
  settingsFile: Pick<WorkspaceSettingsFileStore, "readWorkspaceSettingsFile">;
}

/** The backup actions over the ports they were created with. */
export interface Backups {
  /** See `exportDataBackup`. */
  exportDataBackup(setMessage: (message: BackupStatusMessage | null) => void): Promise<void>;
  /** See `createMetadataSnapshot`. */
  createMetadataSnapshot(reason: SnapshotReason, time?: Date): Promise<MetadataSnapshotResult | null>;
  /** See `defaultBackupSavePath`. */
  defaultBackupSavePath(): Promise<string>;
}

export function createBackups(ports: BackupPorts): Backups {
  return {
    exportDataBackup: (setMessage) => exportDataBackup(ports, setMessage),
    createMetadataSnapshot: (reason, time) => createMetadataSnapshot(ports, reason, time),
    defaultBackupSavePath: () => defaultBackupSavePath(ports),
  };
}

export interface SkippedSection {
  section: string;
  reason: string;
}

export interface BackupCounts {
  gameOverlayCount: number;
  skippedOverlayCount: number;
  organizationCount: number;
  teamCount: number;
  seasonCount: number;
}

export interface BackupPayload {
  payloadVersion: 1;
  createdAt: string;
  source: "manualBackup" | "automaticSnapshot";
  counts: BackupCounts;
  gameOverlays: GameOverlay[];
  workspaceSettings?: WorkspaceSettings;
  skippedOverlays?: SkippedOverlay[];
  skippedSections?: SkippedSection[];
}

export interface BackupIncludes {
  gameOverlays: true;
  workspaceSettings: boolean;
  librarySettings: false;
  preferences: false;
  mediaFiles: false;
  spreadsheets: false;
}

export type DataBackupFile = {
  backupVersion: 2;
  appName: "Velic Zizi";
  exportedAt: string;
  includes: BackupIncludes;
} & BackupPayload;

export type MetadataSnapshotFile = {
  snapshotVersion: 1;
  backupVersion: 2;
  appName: "Velic Zizi";
  reason: SnapshotReason;
} & BackupPayload;

export interface MetadataSnapshotResult {
  fileName: string;
  path: string;
  snapshot: MetadataSnapshotFile;
  removedFileNames: string[];
}

/** A user-facing message (key, tone, text) as the settings dialog shows it. */
export type BackupStatusMessage = StatusMessage;

export const snapshotFolder = "metadata-snapshots";
export const snapshotRetentionCount = 20;
export const snapshotThrottleMs = 900_000;
export const lastManualBackupFolderKey = "morvane.lastManualBackupFolder";
const appData = { baseDir: "appData" } as const;
const appName = "Velic Zizi";
const snapshotSuffix = ".morvane-snapshot.json";

function buildPayload(
  source: BackupPayload["source"],
  createdAt: string,
  gameRecords: readonly GameOverlay[],
  skippedFiles: readonly SkippedOverlay[],
  settings: WorkspaceSettings | null | undefined,
  skippedSections: readonly SkippedSection[],
): BackupPayload {
  const workspaceSettings = settings ? workspaceSettingsForBackup(settings) : undefined;
  const skippedOverlays = skippedFiles.filter((entry) => entry.fileName && entry.reason);
  const sections = skippedSections.filter((entry) => entry.section && entry.reason);
  const payload: BackupPayload = {
    payloadVersion: 1,
    createdAt,
    source,
    counts: {
      gameOverlayCount: gameRecords.length,
      skippedOverlayCount: skippedOverlays.length,
      organizationCount: workspaceSettings?.organizations.length ?? 0,
      teamCount: workspaceSettings?.teams.length ?? 0,
      seasonCount: workspaceSettings?.seasons.length ?? 0,
    },
    gameOverlays: gameRecords.map((record) => normalizeGameOverlay(record, isRecord(record) ? record.gameFolderPath : "")),
  };
  if (workspaceSettings) payload.workspaceSettings = workspaceSettings;
  if (skippedOverlays.length > 0) payload.skippedOverlays = skippedOverlays.map(({ fileName, reason }) => ({ fileName, reason }));
  if (sections.length > 0) payload.skippedSections = sections.map(({ section, reason }) => ({ section, reason }));
  return payload;
}

/** The manual backup document. */
export function buildDataBackupFile(
  gameRecords: readonly GameOverlay[],
  exportedAt: string,
  skippedFiles: readonly SkippedOverlay[],
  settings: WorkspaceSettings | null | undefined,
  skippedSections: readonly SkippedSection[],
): DataBackupFile {
  const payload = buildPayload("manualBackup", exportedAt, gameRecords, skippedFiles, settings, skippedSections);
  return {
    backupVersion: 2,
    appName,
    exportedAt,
    includes: {
      gameOverlays: true,
      workspaceSettings: payload.workspaceSettings !== undefined,
      librarySettings: false,
      preferences: false,
      mediaFiles: false,
      spreadsheets: false,
    },
    ...payload,
  };
}

/** Two-space JSON without a final line break. */
export function backupJsonText(document: DataBackupFile | MetadataSnapshotFile): string {
  return jsonText(document);
}

function utcDate(date: Date): string {
  return date.toISOString().slice(0, 10);
}

/** "Velic-Zizi-data-backup-<YYYY-MM-DD>.morvane-backup.json" for the UTC date. */
export function defaultBackupFileName(date: Date = new Date()): string {
  return `Velic-Zizi-data-backup-${utcDate(date)}.morvane-backup.json`;
}

/** Forces the ".morvane-backup.json" ending that the access list requires outside the data folders. */
export function withBackupExtension(path: string): string {
  const lower = path.toLowerCase();
  if (lower.endsWith(".morvane-backup.json")) return path;
  if (lower.endsWith(".morvane-backup")) return `${path}.json`;
  if (lower.endsWith(".json")) return `${path.slice(0, -".json".length)}.morvane-backup.json`;
  return `${path}.morvane-backup.json`;
}

/** The folder of a path; a drive root keeps its separator; the empty text when there is none. */
export function parentFolderOf(path: string): string {
  const trimmed = path.trim().replace(/[\\/]+$/, "");
  const index = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  if (index < 0) return "";
  if (index === 2 && trimmed[1] === ":") return trimmed.slice(0, 3);
  if (index === 0) return trimmed[0];
  return trimmed.slice(0, index);
}

function readStorage(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Remembers the folder of the last backup; a storage failure is ignored. */
export function rememberBackupFolder(folder: string): void {
  try {
    globalThis.localStorage?.setItem(lastManualBackupFolderKey, folder);
  } catch {
    // Unavailable storage: the next backup starts in the default folder.
  }
}

async function knownFolder(resolve: () => Promise<string>): Promise<string | undefined> {
  try {
    const folder = (await resolve()).trim();
    return folder === "" ? undefined : folder;
  } catch {
    return undefined;
  }
}

/** The path the save dialog offers: remembered folder, else Documents, else Desktop, else the bare name. */
async function defaultBackupSavePath(ports: BackupPorts): Promise<string> {
  const name = defaultBackupFileName(new Date());
  const remembered = readStorage(lastManualBackupFolderKey)?.trim();
  let folder = remembered ? remembered : undefined;
  folder ??= await knownFolder(ports.knownFolders.documentDir);
  folder ??= await knownFolder(ports.knownFolders.desktopDir);
  if (folder === undefined) return name;
  const base = folder.trim().replace(/[\\/]+$/, "");
  const separator = base.includes("\\") && !base.includes("/") ? "\\" : "/";
  return `${base}${separator}${name}`;
}

function lastSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, "");
  return trimmed.slice(Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\")) + 1);
}

export function backupResultText(
  recordCount: number,
  skippedFileCount: number,
  targetPath: string,
  skippedSectionCount: number,
): string {
  const records = recordCount === 1 ? "record" : "records";
  let text = `Exported ${recordCount} game data ${records} to ${lastSegment(targetPath)}.`;
  const parts: string[] = [];
  if (skippedFileCount > 0) {
    parts.push(
      skippedFileCount === 1
        ? "1 game data file could not be read and was skipped"
        : `${skippedFileCount} game data files could not be read and were skipped`,
    );
  }
  if (skippedSectionCount > 0) parts.push("workspace settings could not be loaded completely");
  if (parts.length > 0) text += ` Backup completed, but ${parts.join(" and ")}.`;
  return text;
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message.trim();
  if (typeof error === "string") return error.trim();
  if (isRecord(error) && typeof error.message === "string") return error.message.trim();
  return "";
}

/**
 * The "Export Data Backup" action: gathers every game data file and the settings, asks for a
 * file and writes the backup. It reports through `setMessage` and never throws.
 */
async function exportDataBackup(ports: BackupPorts, setMessage: (message: BackupStatusMessage | null) => void): Promise<void> {
  setMessage(null);
  try {
    const listing = await ports.gameData.listGameOverlays();
    const settingsFileExists = await ports.fs.exists(workspaceSettingsPath, appData);
    const read = settingsFileExists ? await ports.settingsFile.readWorkspaceSettingsFile() : { settings: defaultWorkspaceSettings() };
    const skippedSections: SkippedSection[] =
      read.warning !== undefined ? [{ section: "workspaceSettings", reason: read.warning }] : [];
    if (listing.overlays.length === 0 && listing.skippedOverlays.length === 0 && !settingsFileExists) {
      setMessage({ key: "backup-empty", tone: "warning", message: "No Velic Zizi saved game data was found to back up yet." });
      return;
    }
    const chosen = await ports.dialogs.save({
      title: "Export Velic Zizi Data Backup",
      defaultPath: await defaultBackupSavePath(ports),
      filters: [{ name: "Velic Zizi Backup", extensions: ["json"] }],
    });
    if (chosen === null || chosen === undefined) return;
    const target = withBackupExtension(chosen);
    const document = buildDataBackupFile(listing.overlays, new Date().toISOString(), listing.skippedOverlays, read.settings, skippedSections);
    setMessage({ key: "backup-writing", tone: "info", message: "Exporting data backup..." });
    await ports.fs.writeTextFile(target, backupJsonText(document));
    const folder = parentFolderOf(target);
    if (folder !== "") rememberBackupFolder(folder);
    const skippedFileCount = document.skippedOverlays?.length ?? 0;
    const skippedSectionCount = document.skippedSections?.length ?? 0;
    setMessage({
      key: "backup-saved",
      tone: skippedFileCount > 0 || skippedSectionCount > 0 ? "warning" : "info",
      message: backupResultText(document.gameOverlays.length, skippedFileCount, target, skippedSectionCount),
    });
  } catch (error) {
    setMessage({
      key: "backup-failed",
      tone: "warning",
      message: "Velic Zizi could not export the data backup. Choose another location or file name and try again.",
    });
    console.warn("Data backup export error", { message: errorText(error) });
  }
}

/** "Velic-Zizi-metadata-snapshot-<YYYY-MM-DD>-<HHMMSS>-<mmm>-<reason>.morvane-snapshot.json" (UTC). */
export function snapshotFileName(time: Date, reason: SnapshotReason): string {
  const iso = time.toISOString();
  const clock = `${iso.slice(11, 13)}${iso.slice(14, 16)}${iso.slice(17, 19)}`;
  return `Velic-Zizi-metadata-snapshot-${iso.slice(0, 10)}-${clock}-${iso.slice(20, 23)}-${reason}${snapshotSuffix}`;
}

/**
 * Writes a recovery snapshot of every game data file and the settings, then keeps only the
 * newest twenty. Returns null (writing nothing, creating no folder) when nothing is saved yet.
 */
async function createMetadataSnapshot(
  ports: BackupPorts,
  reason: SnapshotReason,
  time: Date = new Date(),
): Promise<MetadataSnapshotResult | null> {
  const listing = await ports.gameData.listGameOverlays();
  const settingsFileExists = await ports.fs.exists(workspaceSettingsPath, appData);
  if (listing.overlays.length === 0 && listing.skippedOverlays.length === 0 && !settingsFileExists) return null;
  let settings: WorkspaceSettings | undefined;
  const skippedSections: SkippedSection[] = [];
  if (settingsFileExists) {
    const read = await ports.settingsFile.readWorkspaceSettingsFile();
    settings = read.settings;
    if (read.warning !== undefined) skippedSections.push({ section: "workspaceSettings", reason: read.warning });
  }
  const fileName = snapshotFileName(time, reason);
  const path = `${snapshotFolder}/${fileName}`;
  const payload = buildPayload("automaticSnapshot", time.toISOString(), listing.overlays, listing.skippedOverlays, settings, skippedSections);
  const snapshot: MetadataSnapshotFile = { snapshotVersion: 1, backupVersion: 2, appName, reason, ...payload };
  await ports.fs.mkdir(snapshotFolder, { ...appData, recursive: true });
  await ports.fs.writeTextFile(path, backupJsonText(snapshot), appData);

  const names = (await ports.fs.readDir(snapshotFolder, appData))
    .filter((entry) => entry.isFile && entry.name.toLowerCase().endsWith(snapshotSuffix))
    .map((entry) => entry.name)
    .sort((left, right) => (left < right ? 1 : left > right ? -1 : 0));
  const removedFileNames = names.slice(snapshotRetentionCount);
  for (const name of removedFileNames) {
    try {
      await ports.fs.remove(`${snapshotFolder}/${name}`, appData);
    } catch (error) {
      console.warn("Automatic metadata snapshot retention cleanup skipped a file", { fileName: name, message: errorText(error) });
    }
  }
  return { fileName, path, snapshot, removedFileNames };
}

/**
 * True when no last time is given, it is not a time, at least fifteen minutes have passed, or it
 * lies in the future (the clock was moved back).
 */
export function isSnapshotDue(lastTime: string | null | undefined, now: Date | number = Date.now()): boolean {
  if (lastTime === null || lastTime === undefined) return true;
  const last = Date.parse(lastTime);
  if (Number.isNaN(last)) return true;
  const current = typeof now === "number" ? now : now.getTime();
  return current - last >= snapshotThrottleMs || last > current;
}
