import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backupResultText, createBackups, isSnapshotDue, parentFolderOf, withBackupExtension, type BackupStatusMessage } from "./backups";
import { createGameOverlay, gameIdForFolder } from "../records/gameData";
import { createGameDataStore } from "./gameDataStore";
import { installMemoryFs, type MemoryFs } from "./testing/memoryFs";
import { createWorkspaceSettingsFileStore } from "./workspaceSettingsFile";
import { shellDialogs, shellFileSystem, shellKnownFolders } from "../shell/shellPorts";

// Backups over the shell's ports, which the in-memory file system and its fallback answer.
const gameData = createGameDataStore(shellFileSystem);
const settingsFile = createWorkspaceSettingsFileStore(shellFileSystem);
const { saveGameOverlay } = gameData;
const { updateWorkspaceSettings } = settingsFile;
const { createMetadataSnapshot, defaultBackupSavePath, exportDataBackup } = createBackups({
  fs: shellFileSystem,
  dialogs: shellDialogs,
  knownFolders: shellKnownFolders,
  gameData,
  settingsFile,
});

describe("backup names and texts", () => {
  it.each([
    ["/home/coach/team.json", "/home/coach/team.morvane-backup.json"],
    ["/home/coach/team.morvane-backup", "/home/coach/team.morvane-backup.json"],
    ["/home/coach/TEAM.MORVANE-BACKUP.JSON", "/home/coach/TEAM.MORVANE-BACKUP.JSON"],
    ["/home/coach/notes.txt", "/home/coach/notes.txt.morvane-backup.json"],
  ])("saves %s as %s", (chosen, target) => {
    expect(withBackupExtension(chosen)).toBe(target);
  });

  it.each([
    ["E:\\x.morvane-backup.json", "E:\\"],
    ["D:\\Backups\\x.json", "D:\\Backups"],
    ["/x.json", "/"],
    ["/home/coach/x.json/", "/home/coach"],
    ["x.json", ""],
  ])("finds the folder of %s", (path, folder) => {
    expect(parentFolderOf(path)).toBe(folder);
  });

  it("words the result", () => {
    expect(backupResultText(1, 0, "/a/b.morvane-backup.json", 0)).toBe("Exported 1 game data record to b.morvane-backup.json.");
    expect(backupResultText(2, 1, "C:\\x\\y.morvane-backup.json", 0)).toBe(
      "Exported 2 game data records to y.morvane-backup.json. Backup completed, but 1 game data file could not be read and was skipped.",
    );
    expect(backupResultText(0, 3, "y", 1)).toBe(
      "Exported 0 game data records to y. Backup completed, but 3 game data files could not be read and were skipped and workspace settings could not be loaded completely.",
    );
  });

  it.each([
    [null, true],
    ["not a time", true],
    ["2024-09-01T11:45:01.000Z", false],
    ["2024-09-01T11:45:00.000Z", true],
    ["2024-09-01T12:30:00.000Z", true],
  ])("counts a snapshot last taken at %s as due: %s", (last, due) => {
    expect(isSnapshotDue(last, new Date("2024-09-01T12:00:00.000Z"))).toBe(due);
  });
});

describe("data files in backups and snapshots", () => {
  let fs: MemoryFs;
  let dialogAnswer: string | null;
  let documents: string | Error;
  beforeEach(() => {
    dialogAnswer = "/home/coach/Backups/team.json";
    documents = "/home/coach/Documents";
    fs = installMemoryFs({
      fallback: (cmd, args) => {
        if (cmd === "plugin:dialog|save") return dialogAnswer;
        if (cmd === "plugin:path|resolve_directory") {
          if (args.directory === "document") {
            if (documents instanceof Error) throw documents.message;
            return documents;
          }
          return "/home/coach/Desktop";
        }
        throw `Command ${cmd} not found`;
      },
    });
    fs.putDir("/home/coach/Backups");
    localStorage.clear();
  });
  afterEach(() => {
    fs.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  async function saveGames(count: number) {
    for (let index = 0; index < count; index += 1) {
      const overlay = createGameOverlay(`/film/Game ${index}`);
      overlay.clips = { "clip-1": { clipNumber: 1, notes: `note ${index}` } };
      await saveGameOverlay(overlay);
    }
  }

  it("writes nothing and creates no folder when nothing is saved", async () => {
    expect(await createMetadataSnapshot("startup")).toBeNull();
    expect(fs.hasDir(fs.appPath("metadata-snapshots"))).toBe(false);
    const messages: Array<BackupStatusMessage | null> = [];
    await exportDataBackup((message) => messages.push(message));
    expect(messages).toEqual([null, { key: "backup-empty", tone: "warning", message: "No Velic Zizi saved game data was found to back up yet." }]);
    expect(fs.host.calls.some((call) => call.cmd === "plugin:dialog|save")).toBe(false);
  });

  it("exports a backup that carries every readable game file and the settings without the FFmpeg path", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    await saveGames(3);
    fs.putFile(fs.appPath(`game-data/${gameIdForFolder("/film/Game 1")}.json`), "{ damaged");
    await updateWorkspaceSettings({ workspace: { organizationName: "Lincoln" }, export: { customFfmpegPath: "/opt/ffmpeg" } });
    const messages: Array<BackupStatusMessage | null> = [];
    await exportDataBackup((message) => messages.push(message));
    const target = "/home/coach/Backups/team.morvane-backup.json";
    expect(messages.at(-1)).toEqual({
      key: "backup-saved",
      tone: "warning",
      message: "Exported 2 game data records to team.morvane-backup.json. Backup completed, but 1 game data file could not be read and was skipped.",
    });
    const dialog = fs.host.calls.find((call) => call.cmd === "plugin:dialog|save");
    expect(dialog?.args).toMatchObject({
      title: "Export Velic Zizi Data Backup",
      defaultPath: "/home/coach/Documents/Velic-Zizi-data-backup-2024-09-01.morvane-backup.json",
      filters: [{ name: "Velic Zizi Backup", extensions: ["json"] }],
    });
    const text = fs.fileText(target) ?? "";
    expect(text.endsWith("\n")).toBe(false);
    const backup = JSON.parse(text);
    expect(Object.keys(backup)).toEqual([
      "backupVersion",
      "appName",
      "exportedAt",
      "includes",
      "payloadVersion",
      "createdAt",
      "source",
      "counts",
      "gameOverlays",
      "workspaceSettings",
      "skippedOverlays",
    ]);
    expect(backup).toMatchObject({
      backupVersion: 2,
      appName: "Velic Zizi",
      exportedAt: "2024-09-01T18:03:12.345Z",
      createdAt: "2024-09-01T18:03:12.345Z",
      source: "manualBackup",
      includes: { gameOverlays: true, workspaceSettings: true, librarySettings: false, preferences: false, mediaFiles: false, spreadsheets: false },
      counts: { gameOverlayCount: 2, skippedOverlayCount: 1, organizationCount: 1, teamCount: 0, seasonCount: 0 },
    });
    expect(backup.gameOverlays.map((overlay: { clips: Record<string, { notes: string }> }) => overlay.clips["clip-1"].notes).sort()).toEqual([
      "note 0",
      "note 2",
    ]);
    expect(backup.workspaceSettings.export).toEqual({});
    expect(text).not.toContain("/opt/ffmpeg");
    expect(localStorage.getItem("morvane.lastManualBackupFolder")).toBe("/home/coach/Backups");
    expect(await defaultBackupSavePath()).toBe("/home/coach/Backups/Velic-Zizi-data-backup-2024-09-01.morvane-backup.json");
  });

  it("offers a Windows-style remembered folder with its own separator, and falls back to the Desktop", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    localStorage.setItem("morvane.lastManualBackupFolder", " D:\\Backups\\ ");
    expect(await defaultBackupSavePath()).toBe("D:\\Backups\\Velic-Zizi-data-backup-2024-09-01.morvane-backup.json");
    localStorage.clear();
    documents = new Error("no documents folder");
    expect(await defaultBackupSavePath()).toBe("/home/coach/Desktop/Velic-Zizi-data-backup-2024-09-01.morvane-backup.json");
  });

  it("stops quietly on cancel and reports a failed write", async () => {
    await saveGames(1);
    const messages: Array<BackupStatusMessage | null> = [];
    dialogAnswer = null;
    await exportDataBackup((message) => messages.push(message));
    expect(messages).toEqual([null]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    dialogAnswer = "/nowhere/backup.json";
    await exportDataBackup((message) => messages.push(message));
    expect(messages.at(-1)).toMatchObject({ key: "backup-failed", tone: "warning" });
    expect(warn).toHaveBeenCalledWith("Data backup export error", expect.objectContaining({ message: expect.any(String) }));
  });

  it("writes snapshots, keeps the newest twenty and never removes other files", async () => {
    await saveGames(1);
    const folder = fs.appPath("metadata-snapshots");
    for (let minute = 0; minute < 20; minute += 1) {
      const result = await createMetadataSnapshot("beforeMetadataChange", new Date(Date.UTC(2024, 8, 1, 10, minute, 5, 7)));
      expect(result?.removedFileNames).toEqual([]);
    }
    fs.putFile(`${folder}/notes.txt`, "keep me");
    const result = await createMetadataSnapshot("startup", new Date(Date.UTC(2024, 8, 1, 11, 0, 0, 42)));
    expect(result?.fileName).toBe("Velic-Zizi-metadata-snapshot-2024-09-01-110000-042-startup.morvane-snapshot.json");
    expect(result?.path).toBe(`metadata-snapshots/${result?.fileName}`);
    expect(result?.removedFileNames).toEqual(["Velic-Zizi-metadata-snapshot-2024-09-01-100005-007-beforeMetadataChange.morvane-snapshot.json"]);
    const remaining = fs.filesIn(folder);
    expect(remaining).toHaveLength(21);
    expect(remaining).toContain(`${folder}/notes.txt`);
    const snapshot = JSON.parse(fs.fileText(`${folder}/${result?.fileName}`) ?? "");
    expect(Object.keys(snapshot).slice(0, 7)).toEqual(["snapshotVersion", "backupVersion", "appName", "reason", "payloadVersion", "createdAt", "source"]);
    expect(snapshot).toMatchObject({ reason: "startup", source: "automaticSnapshot", createdAt: "2024-09-01T11:00:00.042Z" });
    expect(snapshot.workspaceSettings).toBeUndefined();
  });

  it("skips a snapshot that cannot be removed and records an unreadable settings file", async () => {
    await saveGames(1);
    fs.putFile(fs.appPath("workspace-settings/settings.json"), "{ damaged");
    const folder = fs.appPath("metadata-snapshots");
    for (let index = 0; index < 21; index += 1) fs.putFile(`${folder}/Velic-Zizi-metadata-snapshot-2020-01-01-0000${String(index).padStart(2, "0")}-000-startup.morvane-snapshot.json`, "{}");
    fs.addFault((command, path) => (command === "remove" && path.includes("000000-000") ? "Permission denied (os error 13)" : undefined));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const result = await createMetadataSnapshot("beforeBulkImport", new Date(Date.UTC(2024, 0, 1)));
    expect(result?.removedFileNames).toHaveLength(2);
    expect(warn).toHaveBeenCalledWith("Automatic metadata snapshot retention cleanup skipped a file", expect.anything());
    expect(fs.filesIn(folder)).toHaveLength(21);
    expect(result?.snapshot.skippedSections).toEqual([{ section: "workspaceSettings", reason: "Could not load workspace settings" }]);
    expect(result?.snapshot.workspaceSettings?.teams).toEqual([]);
  });
});
