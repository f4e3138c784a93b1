// Adding film with Add Game(s): the pick and its review (the cards, the picked folder and the
// review's notice, in a framework-free store read through `useAddGames`), and the add of the
// reviewed games: each ready card's details written into its game data file (addGamesSave) one
// after another, then the library folder remembered and the games listed. The add's texts and
// pure rules are in addGamesRules. Source files are never copied, moved or changed.
import { candidateResolver } from "../add-games/candidateTeams";
import type { AddGameCard } from "../add-games/cards";
import { isReadyForAdding } from "../add-games/cardReadiness";
import { errorMessageText } from "../primitives/errors";
import type { DialogPort, FileSystemPort } from "../primitives/ports";
import { pathBaseName, samePath } from "../primitives/paths";
import { createSubscribers } from "../primitives/subscribers";
import type { GameOverlay } from "../records/gameData";
import type { GameMetadata } from "../records/gameMetadata";
import type { OpenGameOptions } from "../records/openGame";
import type { SnapshotReason } from "../records/snapshotReason";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";
import { candidatesFromFolderTree, folderScanMaxDepth, pickAddGamesFolder, readFolderTree } from "./addFolders";
import {
  addedGameModeText,
  addedZiziFoldersText,
  addGamesReviewStatusText,
  addingLibraryText,
  choosePickedFolderText,
  ensureLibraryRoot,
  gameOpenFailedText,
  gamesAfterAddingCandidates,
  gamesUnderRoot,
  isAddableCandidate,
  libraryAlreadyPresentText,
  markReadyFirstText,
  noAddableFilmText,
  noPlayableVideosText,
  openingGameText,
  readyFoldersNotFoundText,
  refreshingExistingLibraryText,
  refreshingLibraryText,
  reviewedSaveFailedText,
  savingReviewedText,
  scanningSelectedFolderText,
  type AddedFilmSummary,
} from "./addGamesRules";
import { saveCandidateDetails, saveReviewedCandidates, type CardSaveDependencies } from "./addGamesSave";
import { folderOpenErrorText, innermostLibraryRoot } from "./libraryOperations";
import { addLibraryRoot, rememberRecentGame, setLibraryRootCollapsed } from "./libraryState";
import type { LibraryStore } from "./libraryStore";
import { sortLibraryGames, type LibraryGame, type LibraryScan, type UnavailableRoot } from "./scan";

export const addGamesNoticeKey = "add-games-review";

// ---- The store ----

export interface AddGamesReviewState {
  isOpen: boolean;
  pickedFolder: string;
  cards: AddGameCard[];
  notice: StatusMessage | null;
  isAdding: boolean;
}

export interface AddGamesFlowDependencies extends CardSaveDependencies {
  library: LibraryStore;
  scan: LibraryScan;
  fs: Pick<FileSystemPort, "readDir" | "readDirTree">;
  dialogs: Pick<DialogPort, "open">;
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean>;
  /** Opens a game into the review; absent until the review is part of the build. */
  openGame?: (gameFolder: string, options: OpenGameOptions) => Promise<boolean>;
}

export interface AddGamesFlow {
  getSnapshot(): AddGamesReviewState;
  subscribe(callback: () => void): () => void;
  startAddGames(): Promise<void>;
  closeAddGamesReview(): void;
  addReadyGames(readyCards: AddGameCard[], allCards: AddGameCard[]): Promise<void>;
  /** Writes one card's details into its game data file; answers the saved record. */
  saveCandidateDetails(card: AddGameCard): Promise<GameOverlay>;
}

const closedReview: AddGamesReviewState = { isOpen: false, pickedFolder: "", cards: [], notice: null, isAdding: false };

/** The review's state with its notice helpers; every change tells the subscribers. */
interface ReviewState {
  getSnapshot(): AddGamesReviewState;
  subscribe(callback: () => void): () => void;
  update(patch: Partial<AddGamesReviewState>): void;
  notice(message: StatusMessage | null): void;
  info(text: string): void;
  warning(text: string): void;
  close(): void;
}

function createReviewState(): ReviewState {
  let state: AddGamesReviewState = closedReview;
  const subscribers = createSubscribers();

  function update(patch: Partial<AddGamesReviewState>): void {
    state = { ...state, ...patch };
    subscribers.notify();
  }
  const notice = (message: StatusMessage | null) => update({ notice: message });
  return {
    getSnapshot: () => state,
    subscribe: subscribers.subscribe,
    update,
    notice,
    info: (text) => notice(infoMessage(addGamesNoticeKey, text)),
    warning: (text) => notice(warningMessage(addGamesNoticeKey, text)),
    close: () => update({ isOpen: false, pickedFolder: "", cards: [], notice: null }),
  };
}

// ---- The pick ----

async function savedDetailsOf(dependencies: AddGamesFlowDependencies, folder: string): Promise<GameMetadata | undefined> {
  try {
    return (await dependencies.gameData.loadGameOverlay(folder)).gameMetadata;
  } catch (error) {
    // A damaged data file must not block the other folders of the pick.
    console.warn("Saved film details could not be read", { gameFolder: folder, message: errorMessageText(error) });
    return undefined;
  }
}

async function startAddGames(dependencies: AddGamesFlowDependencies, review: ReviewState): Promise<void> {
  const { library } = dependencies;
  const settings = await dependencies.loadWorkspaceSettings();
  let picked: string | null;
  try {
    picked = await pickAddGamesFolder(dependencies.dialogs, settings.library.defaultLibraryRootPath?.trim() || undefined);
  } catch (error) {
    console.error("Add Game(s) picker error", errorMessageText(error));
    return;
  }
  if (!picked) return;
  library.setLibraryError("");
  library.setLibraryStatus(scanningSelectedFolderText);
  review.notice(null);
  library.setScanning(true);
  try {
    const tree = await readFolderTree(picked, { fs: dependencies.fs, scanZiziFolder: dependencies.scan.scanZiziFolder });
    const cards = candidatesFromFolderTree(tree, { rootPath: picked, maxDepth: folderScanMaxDepth });
    const resolve = candidateResolver(settings);
    const resolved = await Promise.all(
      cards.map(async (card) => resolve(card, await savedDetailsOf(dependencies, card.sourceFolderPath))),
    );
    review.update({ isOpen: true, pickedFolder: picked, cards: resolved, notice: null });
    library.setLibraryStatus(addGamesReviewStatusText(resolved.length));
  } catch (error) {
    library.setLibraryStatus("");
    library.setLibraryError(folderOpenErrorText(error, "library"));
  } finally {
    library.setScanning(false);
  }
}

// ---- Listing the added games ----

function replaceRootGames(library: LibraryStore, root: string, rootGames: LibraryGame[], unavailable: UnavailableRoot[]): void {
  const snapshot = library.getSnapshot();
  const others = snapshot.games.filter((game) => !samePath(game.rootPath, root));
  library.setListedGames(sortLibraryGames([...others, ...rootGames]), [
    ...snapshot.unavailableRoots.filter((entry) => !samePath(entry.path, root)),
    ...unavailable,
  ]);
}

async function refreshLibraryRoot(dependencies: AddGamesFlowDependencies, root: string, cards: readonly AddGameCard[]): Promise<void> {
  const { library } = dependencies;
  const result = await dependencies.scan.scanLibraryRoots([root]);
  const listed = library.getSnapshot().games.filter((game) => samePath(game.rootPath, root));
  replaceRootGames(library, root, gamesUnderRoot(listed, result.games, cards, root), result.unavailableRoots);
}

// ---- Adding one game ----

async function addSingleGame(dependencies: AddGamesFlowDependencies, review: ReviewState, card: AddGameCard | undefined): Promise<void> {
  const { library } = dependencies;
  if (!card || card.videoFiles.length === 0) {
    review.warning(noPlayableVideosText);
    return;
  }
  const folder = card.sourceFolderPath;
  review.info(savingReviewedText);
  try {
    await saveCandidateDetails(dependencies, card);
  } catch (error) {
    review.warning(reviewedSaveFailedText);
    console.warn("Reviewed film metadata save error", { gameFolder: folder, message: errorMessageText(error) });
    return;
  }
  review.info(openingGameText);
  const current = library.getSnapshot().libraryState;
  const containingRoot = innermostLibraryRoot(current.libraryRoots, folder);
  const next = containingRoot ? setLibraryRootCollapsed(current, containingRoot, false) : ensureLibraryRoot(current, folder);
  const gameRoot = containingRoot ?? innermostLibraryRoot(next.libraryRoots, folder);
  if (!(await openAddedGame(dependencies, card, gameRoot))) {
    review.warning(gameOpenFailedText);
    return;
  }
  const committed = rememberRecentGame(next, {
    path: folder,
    name: card.detectedMetadata.displayName?.trim() || pathBaseName(folder),
    ...(gameRoot ? { rootPath: gameRoot } : {}),
    lastOpenedAt: new Date().toISOString(),
  });
  library.commitLibraryState(committed);
  if (containingRoot) {
    review.info(refreshingLibraryText);
    await refreshLibraryRoot(dependencies, containingRoot, [card]);
  } else {
    await library.scanLibraries(committed);
  }
  review.close();
  library.setLibraryStatus(addedGameModeText(card));
}

/** Opens the added game into the review when the review is part of the build; false when it failed to open. */
async function openAddedGame(dependencies: AddGamesFlowDependencies, card: AddGameCard, gameRoot: string | undefined): Promise<boolean> {
  if (!dependencies.openGame) return true;
  return dependencies.openGame(card.sourceFolderPath, {
    rememberRecentGame: false,
    ...(gameRoot ? { rootPath: gameRoot } : {}),
    ...(card.selectedBreakdownFilePath ? { preferredBreakdownFile: card.selectedBreakdownFilePath } : {}),
  });
}

// ---- Adding several games ----

async function refreshExistingLibrary(
  dependencies: AddGamesFlowDependencies,
  review: ReviewState,
  root: string,
  summary: AddedFilmSummary,
): Promise<void> {
  const { library } = dependencies;
  const next = setLibraryRootCollapsed(library.getSnapshot().libraryState, root, false);
  review.info(refreshingExistingLibraryText);
  library.setScanning(true);
  try {
    await saveReviewedCandidates(dependencies, summary.cards);
    library.commitLibraryState(next);
    await refreshLibraryRoot(dependencies, root, summary.cards);
    review.close();
    library.setLibraryStatus(libraryAlreadyPresentText(root, summary));
  } catch (error) {
    review.warning(reviewedSaveFailedText);
    console.warn("Reviewed library metadata save error", { folder: root, message: errorMessageText(error) });
  } finally {
    library.setScanning(false);
  }
}

async function addNewLibrary(
  dependencies: AddGamesFlowDependencies,
  review: ReviewState,
  picked: string,
  summary: AddedFilmSummary,
): Promise<void> {
  const { library } = dependencies;
  library.setScanning(true);
  review.info(addingLibraryText);
  try {
    const result = await dependencies.scan.scanLibraryRoots([picked]);
    const games = gamesAfterAddingCandidates(result.games, summary.cards, picked);
    if (games.length === 0) {
      review.warning(readyFoldersNotFoundText);
      return;
    }
    try {
      await saveReviewedCandidates(dependencies, summary.cards);
    } catch (error) {
      review.warning(reviewedSaveFailedText);
      console.warn("Reviewed library metadata save error", { folder: picked, message: errorMessageText(error) });
      return;
    }
    library.commitLibraryState(addLibraryRoot(library.getSnapshot().libraryState, picked));
    replaceRootGames(library, picked, games, []);
    review.close();
    library.setLibraryStatus(addedZiziFoldersText(summary));
  } catch (error) {
    review.warning(folderOpenErrorText(error, "library"));
  } finally {
    library.setScanning(false);
  }
}

async function addLibraryFromPickedFolder(dependencies: AddGamesFlowDependencies, review: ReviewState, summary: AddedFilmSummary): Promise<void> {
  const picked = review.getSnapshot().pickedFolder;
  if (!picked) {
    review.warning(choosePickedFolderText);
    return;
  }
  const containingRoot = innermostLibraryRoot(dependencies.library.getSnapshot().libraryState.libraryRoots, picked);
  if (containingRoot) await refreshExistingLibrary(dependencies, review, containingRoot, summary);
  else await addNewLibrary(dependencies, review, picked, summary);
}

async function addSeveralGames(
  dependencies: AddGamesFlowDependencies,
  review: ReviewState,
  readyCards: AddGameCard[],
  allCards: AddGameCard[],
): Promise<void> {
  const addable = readyCards.filter(isAddableCandidate);
  if (addable.length === 0) {
    review.warning(noAddableFilmText);
    return;
  }
  await addLibraryFromPickedFolder(dependencies, review, { detectedCount: allCards.length, readyCount: addable.length, cards: addable });
}

// ---- The flow ----

async function addReadyGames(
  dependencies: AddGamesFlowDependencies,
  review: ReviewState,
  readyCards: AddGameCard[],
  allCards: AddGameCard[],
): Promise<void> {
  // One add at a time: the same files are never written by two adds at once.
  if (review.getSnapshot().isAdding) return;
  review.notice(null);
  const ready = readyCards.filter(isReadyForAdding);
  if (allCards.length === 0 || ready.length === 0) {
    review.warning(markReadyFirstText);
    return;
  }
  review.update({ isAdding: true });
  try {
    try {
      await dependencies.takeAutomaticSnapshot("beforeBulkImport");
    } catch (error) {
      console.error("Automatic snapshot error", error);
    }
    if (allCards.length > 1) await addSeveralGames(dependencies, review, ready, allCards);
    else await addSingleGame(dependencies, review, ready[0]);
  } finally {
    review.update({ isAdding: false });
  }
}

export function createAddGamesFlow(dependencies: AddGamesFlowDependencies): AddGamesFlow {
  const review = createReviewState();
  return {
    getSnapshot: review.getSnapshot,
    subscribe: review.subscribe,
    startAddGames: () => startAddGames(dependencies, review),
    closeAddGamesReview: review.close,
    addReadyGames: (readyCards, allCards) => addReadyGames(dependencies, review, readyCards, allCards),
    saveCandidateDetails: (card) => saveCandidateDetails(dependencies, card),
  };
}
