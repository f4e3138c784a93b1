// The library's part of the root component's state and operations: the library state,
// the listed games, scans, reset and removal of libraries and the Create Game Folder dialog.
// The root component calls this hook once and passes its values to the sidebar and dialog.
import { useCallback, useMemo, useRef, useState, type FormEvent } from "react";
import type { OpenGameOptions } from "../records/openGame";
import type { SnapshotReason } from "../records/snapshotReason";
import type { StatusMessage } from "../records/statusMessage";
import { confirmStep } from "../shell/dialog";
import { clearLastOpenedGame, loadLibraryState, rememberRecentGame, removeLibraryRoot, resetLibraryState, saveLibraryState, libraryRootOf, type LibraryState } from "./libraryState";
import { addLibraryBeforeCreatingText, createGameFolder, createGameFolderErrorText, creatingFolderText, defaultNewFolderRoot, folderCreatedText, folderOpenErrorText, gameFolderFormError, libraryRemovedText, librariesResetText, librariesResetWithoutSnapshotText, libraryScanStatusText, newGameFolderPath, removeLibraryQuestion, resetLibrariesQuestion, scanningStatusText, type CreateGameFolderForm } from "./libraryOperations";
import { libraryRootGroups, seasonFolderNames, sortLibraryRoots, type LibraryRootGroup } from "./libraryTree";
import { pathBaseName, pathContains } from "./paths";
import { samePath } from "../primitives/paths";
import { unavailableRootRecord, type LibraryGame, type LibraryScan, type UnavailableRoot } from "./scan";

export interface LibraryControllerOptions {
  /** The scan of the library folders, made with the file-system port. */
  scan: LibraryScan;
  /** Opens a game (the review's opening); true when it opened. */
  openGame?: (gameFolder: string, options: OpenGameOptions) => Promise<boolean>;
  /** The automatic recovery snapshot; true when one was written. */
  takeAutomaticSnapshot?: (reason: SnapshotReason) => Promise<boolean>;
  /** The workspace settings, for the new-folder default. */
  loadWorkspaceSettings?: () => Promise<unknown>;
  /** The open game's folder, "" when none. */
  currentGamePath?: string;
}

export interface CreateGameFolderDialogState extends CreateGameFolderForm {
  isOpen: boolean;
  notice: StatusMessage | null;
  isCreating: boolean;
}

const closedDialog: CreateGameFolderDialogState = {
  isOpen: false,
  libraryRoot: "",
  seasonName: "",
  gameName: "",
  notice: null,
  isCreating: false,
};

export function useLibraryController(options: LibraryControllerOptions) {
  const [libraryState, setLibraryState] = useState<LibraryState>(loadLibraryState);
  const stateRef = useRef(libraryState);
  const [games, setGames] = useState<LibraryGame[]>([]);
  const [unavailableRoots, setUnavailableRoots] = useState<UnavailableRoot[]>([]);
  const [libraryStatus, setLibraryStatus] = useState("");
  const [libraryError, setLibraryError] = useState("");
  const [isScanning, setIsScanning] = useState(false);
  const [createDialog, setCreateDialog] = useState<CreateGameFolderDialogState>(closedDialog);
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const gamesRef = useRef(games);
  gamesRef.current = games;

  const makeCurrent = useCallback((state: LibraryState) => {
    stateRef.current = state;
    setLibraryState(state);
  }, []);

  const commitLibraryState = useCallback(
    (state: LibraryState) => {
      makeCurrent(state);
      saveLibraryState(state);
    },
    [makeCurrent],
  );

  const rememberOpenedGame = useCallback(
    (path: string, rootPath?: string) => {
      const current = stateRef.current;
      commitLibraryState(
        rememberRecentGame(current, {
          path,
          name: pathBaseName(path),
          rootPath: rootPath || libraryRootOf(current.libraryRoots, path),
          lastOpenedAt: new Date().toISOString(),
        }),
      );
    },
    [commitLibraryState],
  );

  const reopenLastGame = useCallback(
    async (state: LibraryState) => {
      const openGame = optionsRef.current.openGame;
      if (!state.lastOpenedGamePath || !openGame) return;
      const opened = await openGame(state.lastOpenedGamePath, { suppressError: true });
      if (!opened) commitLibraryState(clearLastOpenedGame(state));
    },
    [commitLibraryState],
  );

  const scanLibraries = useCallback(
    async (state: LibraryState, reopen = false) => {
      if (state.libraryRoots.length === 0) {
        setGames([]);
        setUnavailableRoots([]);
        setLibraryStatus("");
        return;
      }
      setLibraryError("");
      setLibraryStatus(scanningStatusText);
      setIsScanning(true);
      try {
        const result = await optionsRef.current.scan.scanLibraryRoots(state.libraryRoots);
        setGames(result.games);
        setUnavailableRoots(result.unavailableRoots);
        setLibraryStatus(
          libraryScanStatusText(result.games, state.libraryRoots.length, result.unavailableRoots.length),
        );
        if (reopen && state.lastOpenedGamePath) await reopenLastGame(state);
      } catch (error) {
        console.error("Library scan error", error);
        setGames([]);
        setUnavailableRoots(state.libraryRoots.map((root) => unavailableRootRecord(root, error)));
        setLibraryStatus("");
        setLibraryError(folderOpenErrorText(error, "library"));
      } finally {
        setIsScanning(false);
      }
    },
    [reopenLastGame],
  );

  /** The start-up job: scan the libraries and then reopen the last game, or only reopen it. */
  const startLibrary = useCallback(async () => {
    const state = stateRef.current;
    if (state.libraryRoots.length > 0) await scanLibraries(state, true);
    else if (state.lastOpenedGamePath) await reopenLastGame(state);
  }, [scanLibraries, reopenLastGame]);

  const resetLibraries = useCallback(async () => {
    if (!confirmStep(resetLibrariesQuestion)) return;
    let snapshotWritten = false;
    try {
      snapshotWritten = (await optionsRef.current.takeAutomaticSnapshot?.("beforeResetLibraries")) ?? false;
    } catch (error) {
      console.error("Automatic snapshot error", error);
    }
    makeCurrent(resetLibraryState());
    setGames([]);
    setUnavailableRoots([]);
    setLibraryError("");
    setLibraryStatus(snapshotWritten ? librariesResetText : librariesResetWithoutSnapshotText);
  }, [makeCurrent]);

  const removeLibrary = useCallback(
    async (root: string) => {
      if (!confirmStep(removeLibraryQuestion)) return;
      const next = removeLibraryRoot(stateRef.current, root);
      commitLibraryState(next);
      setLibraryError("");
      setUnavailableRoots((current) => current.filter((entry) => !samePath(entry.path, root)));
      await scanLibraries(next);
      setLibraryStatus(libraryRemovedText);
    },
    [commitLibraryState, scanLibraries],
  );

  const openCreateGameFolder = useCallback(async () => {
    const roots = sortLibraryRoots(stateRef.current.libraryRoots);
    if (roots.length === 0) {
      setLibraryError(addLibraryBeforeCreatingText);
      return;
    }
    let settings: unknown = null;
    try {
      settings = (await optionsRef.current.loadWorkspaceSettings?.()) ?? null;
    } catch (error) {
      console.error("Workspace settings load error", error);
    }
    const currentGame = optionsRef.current.currentGamePath ?? "";
    const preset =
      defaultNewFolderRoot(roots, settings) ??
      (currentGame ? roots.find((root) => pathContains(root, currentGame)) : undefined) ??
      roots[0];
    setLibraryError("");
    setCreateDialog({ ...closedDialog, isOpen: true, libraryRoot: preset });
  }, []);

  const closeCreateGameFolder = useCallback(() => {
    setCreateDialog((current) => (current.isCreating ? current : { ...current, isOpen: false, notice: null }));
  }, []);

  const updateCreateGameFolderForm = useCallback((patch: Partial<CreateGameFolderForm>) => {
    setCreateDialog((current) => (current.isCreating ? current : { ...current, ...patch, notice: null }));
  }, []);

  const dialogRef = useRef(createDialog);
  dialogRef.current = createDialog;

  const submitCreateGameFolder = useCallback(
    async (event?: FormEvent) => {
      event?.preventDefault();
      const form = dialogRef.current;
      if (form.isCreating) return;
      setCreateDialog((current) => ({ ...current, notice: null }));
      const formError = gameFolderFormError(form);
      if (formError) {
        setCreateDialog((current) => ({
          ...current,
          notice: { key: "create-game-validation", tone: "warning", message: formError },
        }));
        return;
      }
      const preview = newGameFolderPath(form);
      if (!confirmStep(`Create this folder?\n\n${preview}\n\nVelic Zizi will only create folders. It will not copy, move, or delete files.`)) {
        return;
      }
      setCreateDialog((current) => ({
        ...current,
        isCreating: true,
        notice: { key: "create-game-working", tone: "info", message: creatingFolderText },
      }));
      try {
        await createGameFolder({ libraryRoot: form.libraryRoot, seasonName: form.seasonName, gameName: form.gameName });
        await scanLibraries(stateRef.current);
        setLibraryStatus(folderCreatedText);
        setCreateDialog((current) => ({
          ...current,
          gameName: "",
          notice: { key: "create-game-success", tone: "info", message: folderCreatedText },
        }));
      } catch (error) {
        setCreateDialog((current) => ({
          ...current,
          notice: { key: "create-game-failed", tone: "warning", message: createGameFolderErrorText(error) },
        }));
      } finally {
        setCreateDialog((current) => ({ ...current, isCreating: false }));
      }
    },
    [scanLibraries],
  );

  const sortedRoots = useMemo(() => sortLibraryRoots(libraryState.libraryRoots), [libraryState.libraryRoots]);
  const gameGroups: LibraryRootGroup[] = useMemo(
    () => libraryRootGroups(sortedRoots, games, unavailableRoots),
    [sortedRoots, games, unavailableRoots],
  );
  const seasonSuggestions = useMemo(
    () => (createDialog.libraryRoot ? seasonFolderNames(games, createDialog.libraryRoot) : []),
    [games, createDialog.libraryRoot],
  );

  return {
    libraryState,
    commitLibraryState,
    games,
    unavailableRoots,
    gameGroups,
    sortedRoots,
    libraryStatus,
    setLibraryStatus,
    libraryError,
    setLibraryError,
    isScanning,
    scanLibraries,
    startLibrary,
    reopenLastGame,
    rememberOpenedGame,
    resetLibraries,
    removeLibrary,
    createDialog,
    seasonSuggestions,
    openCreateGameFolder,
    closeCreateGameFolder,
    updateCreateGameFolderForm,
    submitCreateGameFolder,
  };
}

export type LibraryController = ReturnType<typeof useLibraryController>;
