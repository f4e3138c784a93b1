// The library as a framework-free store: the library state, the listed games, scans, reset and
// removal of libraries, the recent games and the Create Game Folder dialog. The application makes
// one store with its dependencies; views read it through `useLibraryController`.
import type { OpenGameOptions } from "../records/openGame";
import type { SnapshotReason } from "../records/snapshotReason";
import type { StatusMessage } from "../records/statusMessage";
import { clearLastOpenedGame, loadLibraryState, rememberRecentGame, removeLibraryRoot, resetLibraryState, saveLibraryState, libraryRootOf, type LibraryState } from "./libraryState";
import { addLibraryBeforeCreatingText, createGameFolder, createGameFolderErrorText, creatingFolderText, defaultNewFolderRoot, folderCreatedText, folderOpenErrorText, gameFolderFormError, libraryRemovedText, librariesResetText, librariesResetWithoutSnapshotText, libraryScanStatusText, newGameFolderPath, removeLibraryQuestion, resetLibrariesQuestion, scanningStatusText, type CreateGameFolderForm } from "./libraryOperations";
import { sortLibraryRoots } from "./libraryRoots";
import { pathBaseName, pathContains, samePath } from "../primitives/paths";
import { unavailableRootRecord, type LibraryGame, type LibraryScan, type UnavailableRoot } from "./scan";
import { createSubscribers } from "../primitives/subscribers";
import { sameJson } from "../records/json";

export interface LibraryStoreDependencies {
  /** The scan of the library folders, made with the file-system port. */
  scan: LibraryScan;
  /** Opens a game (the review's opening); true when it opened. */
  openGame?: (gameFolder: string, options: OpenGameOptions) => Promise<boolean>;
  /** The automatic recovery snapshot; true when one was written. */
  takeAutomaticSnapshot?: (reason: SnapshotReason) => Promise<boolean>;
  /** The workspace settings, for the new-folder default. */
  loadWorkspaceSettings?: () => Promise<unknown>;
  /** Forgets the game data read so far, so a rescan's readers read the files again. */
  rereadGameData?: () => void;
  /** The window's confirmation prompt; true only when the user confirms. */
  confirm: (question: string) => boolean;
  /**
   * Settles once the page's first frame is on screen. Given, the start-up scan goes through the
   * stored folders' listings from then on, rather than when the start-up jobs run.
   */
  afterPageFirstPaint?: () => Promise<void>;
}

export interface CreateGameFolderDialogState extends CreateGameFolderForm {
  isOpen: boolean;
  notice: StatusMessage | null;
  isCreating: boolean;
}

export interface LibrarySnapshot {
  libraryState: LibraryState;
  games: LibraryGame[];
  unavailableRoots: UnavailableRoot[];
  libraryStatus: string;
  libraryError: string;
  isScanning: boolean;
  createDialog: CreateGameFolderDialogState;
}

export interface LibraryStore {
  getSnapshot: () => LibrarySnapshot;
  /** Calls the callback after every snapshot change; answers a function that removes it. */
  subscribe: (callback: () => void) => () => void;
  /** Makes the state current and stores it. */
  commitLibraryState: (state: LibraryState) => void;
  setLibraryStatus: (status: string) => void;
  setLibraryError: (error: string) => void;
  /** Marks the library busy (a scan or an add runs) or idle. */
  setScanning: (isScanning: boolean) => void;
  /** Replaces the listed games and unavailable roots (after an add refreshed part of the library). */
  setListedGames: (games: LibraryGame[], unavailableRoots: UnavailableRoot[]) => void;
  scanLibraries: (state: LibraryState, reopen?: boolean) => Promise<void>;
  /**
   * The start-up job: scan the libraries and then reopen the last game, or only reopen it. It runs
   * once; with stored folders and `afterPageFirstPaint`, the store starts it itself.
   */
  startLibrary: () => Promise<void>;
  reopenLastGame: (state: LibraryState) => Promise<void>;
  rememberOpenedGame: (path: string, rootPath?: string) => void;
  resetLibraries: () => Promise<void>;
  removeLibrary: (root: string) => Promise<void>;
  /** Opens the Create Game Folder dialog; `currentGamePath` is the open game's folder, "" when none. */
  openCreateGameFolder: (currentGamePath?: string) => Promise<void>;
  closeCreateGameFolder: () => void;
  updateCreateGameFolderForm: (patch: Partial<CreateGameFolderForm>) => void;
  /** Takes the form's submit event, whose default it prevents. */
  submitCreateGameFolder: (event?: { preventDefault(): void }) => Promise<void>;
}

const closedDialog: CreateGameFolderDialogState = {
  isOpen: false,
  libraryRoot: "",
  seasonName: "",
  gameName: "",
  notice: null,
  isCreating: false,
};

/** The snapshot with its one way of change; every change tells the subscribers. */
interface LibraryCore {
  getSnapshot(): LibrarySnapshot;
  subscribe(callback: () => void): () => void;
  update(patch: Partial<LibrarySnapshot>): void;
  /** Makes the state current and stores it. */
  commitLibraryState(state: LibraryState): void;
}

function createLibraryCore(): LibraryCore {
  let snapshot: LibrarySnapshot = {
    libraryState: loadLibraryState(),
    games: [],
    unavailableRoots: [],
    libraryStatus: "",
    libraryError: "",
    isScanning: false,
    createDialog: closedDialog,
  };
  const subscribers = createSubscribers();

  function update(patch: Partial<LibrarySnapshot>): void {
    snapshot = { ...snapshot, ...patch };
    subscribers.notify();
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: subscribers.subscribe,
    update,
    commitLibraryState(state) {
      update({ libraryState: state });
      saveLibraryState(state);
    },
  };
}

/**
 * A new scan's games, each one that did not change being the record listed before, so what the
 * sidebar worked out of a game (its place in the tree, its details) still holds after a rescan.
 */
export function withListedRecordsKept(listed: readonly LibraryGame[], scanned: LibraryGame[]): LibraryGame[] {
  if (listed.length === 0) return scanned;
  const byPath = new Map(listed.map((game) => [game.path, game]));
  return scanned.map((game) => {
    const known = byPath.get(game.path);
    return known && sameJson(known, game) ? known : game;
  });
}

type LibraryOperationName = "scanLibraries" | "startLibrary" | "reopenLastGame" | "rememberOpenedGame" | "resetLibraries" | "removeLibrary";

/** Scans, the last game's reopening, the recent games, and reset and removal of libraries. */
function libraryOperations(core: LibraryCore, dependencies: LibraryStoreDependencies): Pick<LibraryStore, LibraryOperationName> {
  const { update, commitLibraryState } = core;
  // The start-up scan comes after the first frame; the shell lists the stored roots meanwhile,
  // and the page goes through their listings as soon as the frame is drawn.
  const storedRoots = core.getSnapshot().libraryState.libraryRoots;
  let startupScan =
    storedRoots.length > 0
      ? { roots: storedRoots, run: dependencies.scan.prepareLibraryRoots?.(storedRoots, dependencies.afterPageFirstPaint?.()) }
      : undefined;

  function rememberOpenedGame(path: string, rootPath?: string): void {
    const current = core.getSnapshot().libraryState;
    commitLibraryState(
      rememberRecentGame(current, {
        path,
        name: pathBaseName(path),
        rootPath: rootPath || libraryRootOf(current.libraryRoots, path),
        lastOpenedAt: new Date().toISOString(),
      }),
    );
  }

  async function reopenLastGame(state: LibraryState): Promise<void> {
    const openGame = dependencies.openGame;
    if (!state.lastOpenedGamePath || !openGame) return;
    const opened = await openGame(state.lastOpenedGamePath, { suppressError: true });
    if (!opened) commitLibraryState(clearLastOpenedGame(state));
  }

  /** A scan; every scan but the start-up one reads the game data files again. */
  async function scanLibraries(state: LibraryState, reopen = false, isStartup = false): Promise<void> {
    if (!isStartup) dependencies.rereadGameData?.();
    const prepared =
      isStartup && startupScan && sameJson(startupScan.roots, state.libraryRoots) ? startupScan.run : undefined;
    startupScan = undefined;
    if (state.libraryRoots.length === 0) {
      update({ games: [], unavailableRoots: [], libraryStatus: "" });
      return;
    }
    update({ libraryError: "", libraryStatus: scanningStatusText, isScanning: true });
    try {
      const result = await (prepared ? prepared() : dependencies.scan.scanLibraryRoots(state.libraryRoots));
      update({
        games: withListedRecordsKept(core.getSnapshot().games, result.games),
        unavailableRoots: result.unavailableRoots,
        libraryStatus: libraryScanStatusText(result.games, state.libraryRoots.length, result.unavailableRoots.length),
      });
      if (reopen && state.lastOpenedGamePath) await reopenLastGame(state);
    } catch (error) {
      console.error("Library scan error", error);
      update({
        games: [],
        unavailableRoots: state.libraryRoots.map((root) => unavailableRootRecord(root, error)),
        libraryStatus: "",
        libraryError: folderOpenErrorText(error, "library"),
      });
    } finally {
      update({ isScanning: false });
    }
  }

  let started: Promise<void> | undefined;
  /** The start-up job, run once: a second call joins the first. */
  function startLibrary(): Promise<void> {
    return (started ??= (async () => {
      const state = core.getSnapshot().libraryState;
      if (state.libraryRoots.length > 0) await scanLibraries(state, true, true);
      else if (state.lastOpenedGamePath) await reopenLastGame(state);
    })());
  }
  // Stored folders are listed as soon as the page's first frame is drawn, not when the start-up
  // jobs come to them a frame or more later: the scan's walk is done by then.
  if (startupScan?.run && dependencies.afterPageFirstPaint) {
    void dependencies.afterPageFirstPaint().then(() => startLibrary());
  }

  async function resetLibraries(): Promise<void> {
    if (!dependencies.confirm(resetLibrariesQuestion)) return;
    let snapshotWritten = false;
    try {
      snapshotWritten = (await dependencies.takeAutomaticSnapshot?.("beforeResetLibraries")) ?? false;
    } catch (error) {
      console.error("Automatic snapshot error", error);
    }
    update({
      libraryState: resetLibraryState(),
      games: [],
      unavailableRoots: [],
      libraryError: "",
      libraryStatus: snapshotWritten ? librariesResetText : librariesResetWithoutSnapshotText,
    });
  }

  async function removeLibrary(root: string): Promise<void> {
    if (!dependencies.confirm(removeLibraryQuestion)) return;
    const next = removeLibraryRoot(core.getSnapshot().libraryState, root);
    commitLibraryState(next);
    update({
      libraryError: "",
      unavailableRoots: core.getSnapshot().unavailableRoots.filter((entry) => !samePath(entry.path, root)),
    });
    await scanLibraries(next);
    update({ libraryStatus: libraryRemovedText });
  }

  return { scanLibraries: (state, reopen) => scanLibraries(state, reopen), startLibrary, reopenLastGame, rememberOpenedGame, resetLibraries, removeLibrary };
}

type CreateFolderOperationName = "openCreateGameFolder" | "closeCreateGameFolder" | "updateCreateGameFolderForm" | "submitCreateGameFolder";

/** The Create Game Folder dialog: its preset library, its form, and the folder's creation and listing. */
function createFolderOperations(
  core: LibraryCore,
  dependencies: LibraryStoreDependencies,
  scanLibraries: LibraryStore["scanLibraries"],
): Pick<LibraryStore, CreateFolderOperationName> {
  const { update } = core;

  function updateDialog(change: (current: CreateGameFolderDialogState) => CreateGameFolderDialogState): void {
    const current = core.getSnapshot().createDialog;
    const next = change(current);
    if (next !== current) update({ createDialog: next });
  }

  const showNotice = (key: string, tone: "info" | "warning", message: string) =>
    updateDialog((current) => ({ ...current, notice: { key, tone, message } }));

  async function openCreateGameFolder(currentGamePath = ""): Promise<void> {
    const roots = sortLibraryRoots(core.getSnapshot().libraryState.libraryRoots);
    if (roots.length === 0) {
      update({ libraryError: addLibraryBeforeCreatingText });
      return;
    }
    let settings: unknown = null;
    try {
      settings = (await dependencies.loadWorkspaceSettings?.()) ?? null;
    } catch (error) {
      console.error("Workspace settings load error", error);
    }
    const preset =
      defaultNewFolderRoot(roots, settings) ??
      (currentGamePath ? roots.find((root) => pathContains(root, currentGamePath)) : undefined) ??
      roots[0];
    update({ libraryError: "", createDialog: { ...closedDialog, isOpen: true, libraryRoot: preset } });
  }

  async function submitCreateGameFolder(event?: { preventDefault(): void }): Promise<void> {
    event?.preventDefault();
    const form = core.getSnapshot().createDialog;
    if (form.isCreating) return;
    updateDialog((current) => ({ ...current, notice: null }));
    const formError = gameFolderFormError(form);
    if (formError) {
      showNotice("create-game-validation", "warning", formError);
      return;
    }
    const preview = newGameFolderPath(form);
    if (!dependencies.confirm(`Create this folder?\n\n${preview}\n\nVelic Zizi will only create folders. It will not copy, move, or delete files.`)) {
      return;
    }
    updateDialog((current) => ({
      ...current,
      isCreating: true,
      notice: { key: "create-game-working", tone: "info", message: creatingFolderText },
    }));
    try {
      await createGameFolder({ libraryRoot: form.libraryRoot, seasonName: form.seasonName, gameName: form.gameName });
      await scanLibraries(core.getSnapshot().libraryState);
      update({ libraryStatus: folderCreatedText });
      updateDialog((current) => ({
        ...current,
        gameName: "",
        notice: { key: "create-game-success", tone: "info", message: folderCreatedText },
      }));
    } catch (error) {
      showNotice("create-game-failed", "warning", createGameFolderErrorText(error));
    } finally {
      updateDialog((current) => ({ ...current, isCreating: false }));
    }
  }

  return {
    openCreateGameFolder,
    closeCreateGameFolder() {
      updateDialog((current) => (current.isCreating ? current : { ...current, isOpen: false, notice: null }));
    },
    updateCreateGameFolderForm(patch) {
      updateDialog((current) => (current.isCreating ? current : { ...current, ...patch, notice: null }));
    },
    submitCreateGameFolder,
  };
}

/** A library store over the stored library state (read once, when the store is made). */
export function createLibraryStore(dependencies: LibraryStoreDependencies): LibraryStore {
  const core = createLibraryCore();
  const { update } = core;
  const operations = libraryOperations(core, dependencies);
  return {
    getSnapshot: core.getSnapshot,
    subscribe: core.subscribe,
    commitLibraryState: core.commitLibraryState,
    setLibraryStatus: (libraryStatus) => update({ libraryStatus }),
    setLibraryError: (libraryError) => update({ libraryError }),
    setScanning: (isScanning) => update({ isScanning }),
    setListedGames: (games, unavailableRoots) => update({ games, unavailableRoots }),
    ...operations,
    ...createFolderOperations(core, dependencies, operations.scanLibraries),
  };
}
