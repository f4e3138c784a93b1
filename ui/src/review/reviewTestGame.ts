// A review controller over the in-memory file system for tests: game folders of empty clip
// files, a write gate that holds game data writes until released, scans that can be held per
// folder, breakdown reads answered by the test, and a player stand-in that records its calls.
import { createBreakdownCsvExport } from "../breakdown/csvExport";
import { vi } from "vitest";
import type { BreakdownImport } from "../breakdown/breakdownImport";
import { createGameDataStore, type GameDataStore } from "../data/gameDataStore";
import { createSeasonReconciliation } from "../data/seasonReconciliation";
import { createWorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { createLibraryScan, type PackageZizi, type ZiziScan } from "../library/scan";
import type { DialogPort } from "../primitives/ports";
import { gameIdForFolder, normalizeGameOverlay, type GameOverlay } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import { shellFileSystem } from "../shell/shellPorts";
import { createOverlaySaveQueue, type OverlaySaveQueue } from "./overlaySaveQueue";
import { createReviewController, type ReviewController, type ReviewControllerDependencies } from "./reviewController";
import type { ReviewPlayback } from "./reviewPlayback";

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((onResolve, onReject) => {
    resolve = onResolve;
    reject = onReject;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise chain and fake shell reply run. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 5; round += 1) await new Promise((done) => setTimeout(done, 0));
}

/** Holds game data writes while `held`; each held write goes on when released, in order. */
export class WriteGate {
  held = false;
  private readonly waiting: Array<() => void> = [];
  constructor(private readonly write: (overlay: GameOverlay) => Promise<GameOverlay>) {}
  readonly save = async (overlay: GameOverlay): Promise<GameOverlay> => {
    if (this.held) await new Promise<void>((go) => this.waiting.push(go));
    return this.write(overlay);
  };
  get pending(): number {
    return this.waiting.length;
  }
  releaseOne(): void {
    this.waiting.shift()?.();
  }
  releaseAll(): void {
    this.held = false;
    while (this.waiting.length > 0) this.releaseOne();
  }
}

export interface PlaybackLog {
  calls: string[];
  selectedAngle: string;
}

/** A player stand-in with two angles per clip ("Wide", "Tight") that records what it is asked. */
export function recordingPlayback(log: PlaybackLog): ReviewPlayback {
  const anglesOf = (row: ReviewRow) => row.clips.map((clip) => clip.angle);
  return {
    leavePlaylistModes: () => log.calls.push("leavePlaylistModes"),
    isInPlaylistMode: () => false,
    removeCrossGameItem: (reference) => log.calls.push(`removeCrossGameItem ${reference.gamePath} ${reference.clipId}`),
    markGameUnavailable: (path) => log.calls.push(`markGameUnavailable ${path}`),
    enabledAnglesForGame: () => ["Wide", "Tight"],
    enabledAngles: () => ["Wide", "Tight"],
    firstAngleOfRow: (row) => anglesOf(row)[0] ?? "",
    lastAngleOfRow: (row) => anglesOf(row).at(-1) ?? "",
    selectedAngle: () => log.selectedAngle,
    setSelectedAngle: (angle) => {
      log.selectedAngle = angle;
    },
    unloadVideo: () => log.calls.push("unloadVideo"),
    stopPlayback: () => log.calls.push("stopPlayback"),
    clearVirtualClipMarks: () => undefined,
    commitOpen: (open) =>
      log.calls.push(`commitOpen ${open.gameFolder} angle=${open.selectedAngle} seek=${JSON.stringify(open.pendingTimeSeek)} mode=${open.resolveNavigationMode}`),
    resetOnClose: () => log.calls.push("resetOnClose"),
    gamePlaylistRows: (playlist, rows) =>
      playlist.clipIds.flatMap((id) => rows.filter((row) => row.id === id)),
  };
}

export interface TestReview {
  fs: MemoryFs;
  /** The game data store over the in-memory file system (writes not held by the gate). */
  gameData: GameDataStore;
  gate: WriteGate;
  queue: OverlaySaveQueue;
  review: ReviewController;
  playback: PlaybackLog;
  dialogs: { open: ReturnType<typeof vi.fn> };
  confirmAnswers: boolean[];
  confirmQuestions: string[];
  /** Holds the next scan of the folder until the returned function is called. */
  holdScan(folder: string): () => void;
  /** Answers breakdown reads: a value, an error, or a deferred read the test settles. */
  breakdowns: Map<string, BreakdownImport | Error | Deferred<BreakdownImport>>;
  remembered: Array<{ path: string; rootPath?: string }>;
  cleared: number;
  /** The game's data file as stored, or undefined. */
  storedText(folder: string): string | undefined;
  stored(folder: string): GameOverlay | undefined;
  dataFilePath(folder: string): string;
  uninstall(): void;
}

/** A game folder with numbered clips (two angles each when `angles`) and the given other files. */
export function putGame(fs: MemoryFs, folder: string, clipNames: readonly string[], otherFiles: readonly string[] = []): void {
  fs.putDir(folder);
  for (const name of [...clipNames, ...otherFiles]) fs.putFile(`${folder}/${name}`, "");
}

export function createTestReview(
  overrides: Partial<ReviewControllerDependencies> = {},
  packages: ReadonlyMap<string, PackageZizi> = new Map(),
): TestReview {
  const fs = installMemoryFs();
  const gameData = createGameDataStore(fs.fileSystem);
  const seasons = createSeasonReconciliation({ gameData, settingsFile: createWorkspaceSettingsFileStore(fs.fileSystem) });
  const gate = new WriteGate(gameData.saveGameOverlay);
  const queue = createOverlaySaveQueue(gate.save);
  const readPackage = async (folder: string): Promise<PackageZizi> => {
    const film = packages.get(folder);
    if (!film) throw new Error("Velic Zizi could not read this package. missing manifest");
    return film;
  };
  const scan = createLibraryScan({ fs: shellFileSystem, readPackage });
  const heldScans = new Map<string, Promise<void>>();
  const breakdowns: TestReview["breakdowns"] = new Map();
  const playback: PlaybackLog = { calls: [], selectedAngle: "" };
  const dialogs = { open: vi.fn<DialogPort["open"]>(async () => null) };
  const test: Omit<TestReview, "review"> & { review?: ReviewController } = {
    fs,
    gameData,
    gate,
    queue,
    playback,
    dialogs,
    confirmAnswers: [],
    confirmQuestions: [],
    breakdowns,
    remembered: [],
    cleared: 0,
    holdScan(folder) {
      const release = deferred<void>();
      heldScans.set(folder, release.promise);
      return () => release.resolve();
    },
    dataFilePath: (folder) => fs.appPath(`game-data/${gameIdForFolder(folder)}.json`),
    storedText: (folder) => fs.fileText(test.dataFilePath(folder)),
    stored(folder) {
      const text = test.storedText(folder);
      return text === undefined ? undefined : normalizeGameOverlay(JSON.parse(text), folder);
    },
    uninstall: () => fs.uninstall(),
  };
  const scanZiziFolder = async (folder: string): Promise<ZiziScan> => {
    const held = heldScans.get(folder);
    heldScans.delete(folder);
    if (held) await held;
    return scan.scanZiziFolder(folder);
  };
  const readBreakdownFile = async (path: string): Promise<BreakdownImport> => {
    const answer = breakdowns.get(path);
    if (answer === undefined) throw new Error(`No such file: ${path}`);
    if (answer instanceof Error) throw answer;
    if ("promise" in answer) return answer.promise;
    return answer;
  };
  test.review = createReviewController({
    dialogs,
    scanZiziFolder,
    openGameOverlay: seasons.openGameOverlay,
    readBreakdownFile,
    rememberRecentGame: (game) => test.remembered.push(game),
    clearLastOpenedGame: () => {
      test.cleared += 1;
    },
    confirm: (question) => {
      test.confirmQuestions.push(question);
      return test.confirmAnswers.shift() ?? true;
    },
    queue,
    csvExport: createBreakdownCsvExport({ fs: fs.fileSystem, dialogs: { save: async () => null } }),
    playback: recordingPlayback(playback),
    ...overrides,
  });
  return test as TestReview;
}

/** A breakdown import of plays numbered from 1 with one column besides the play number. */
export function breakdownOf(column: string, values: readonly string[]): BreakdownImport {
  return {
    columns: ["PLAY #", column],
    playNumberColumn: "PLAY #",
    rows: values.map((value, index) => ({ playNumber: index + 1, values: { "PLAY #": String(index + 1), [column]: value } })),
  };
}
