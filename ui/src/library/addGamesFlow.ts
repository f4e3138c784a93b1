// Adding film with Add Game(s): the pick and its review (the cards, the picked folder and the
// review's notice, in a framework-free store read through `useAddGames`), and the add of the
// reviewed games: each ready card's details written into its game data file through the overlay
// save queue, one after another, then the library folder remembered and the games listed.
// Source files are never copied, moved or changed.
import { candidateResolver, mergeCandidateSeason } from "../add-games/candidateTeams";
import { isReadyForAdding, type AddGameCard } from "../add-games/cards";
import { savedCategoryFromDetected } from "../add-games/ziziDetailsForm";
import { packageMetadataForWorkspace, type PackageZiziLike } from "../data/filmSeasons";
import type { SeasonReconciliation } from "../data/seasonReconciliation";
import { errorMessageText } from "../primitives/errors";
import type { DialogPort, FileSystemPort } from "../primitives/ports";
import { normalizePath, pathBaseName, pathContains, samePath } from "../primitives/paths";
import { createSubscribers } from "../primitives/subscribers";
import { updateOverlaySettings, type GameOverlay } from "../records/gameData";
import {
  applyGameMetadataPatch,
  deriveParentEventKey,
  deriveParentEventTitle,
  gameMetadataFromPackage,
  ziziPlacementForCategory,
  ziziSectionForScope,
  type GameMetadata,
} from "../records/gameMetadata";
import type { OpenGameOptions } from "../records/openGame";
import type { SnapshotReason } from "../records/snapshotReason";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { candidatesFromFolderTree, folderScanMaxDepth, pickAddGamesFolder, readFolderTree } from "./addFolders";
import { folderOpenErrorText, innermostLibraryRoot } from "./libraryOperations";
import { addLibraryRoot, rememberRecentGame, setLibraryRootCollapsed, type LibraryState } from "./libraryState";
import type { LibraryStore } from "./libraryStore";
import { parentSegmentsOf, relativeGamePath, sortLibraryGames, type LibraryGame, type LibraryScan, type UnavailableRoot } from "./scan";

export const addGamesNoticeKey = "add-games-review";
export const scanningSelectedFolderText = "Scanning selected folder...";
export const markReadyFirstText = "Mark at least one playable game Ready before adding.";
export const noPlayableVideosText = "No playable videos were found. No files were changed.";
export const savingReviewedText = "Saving reviewed metadata...";
export const reviewedSaveFailedText = "Velic Zizi could not save the reviewed film metadata. Your video files were not changed.";
export const openingGameText = "Opening game...";
export const gameOpenFailedText = "Velic Zizi could not open that game folder. No files were changed.";
export const refreshingLibraryText = "Refreshing Library Zizi...";
export const noAddableFilmText = "No ready supported film can be added yet. Review video files and breakdown choices.";
export const choosePickedFolderText = "Choose a parent folder before adding film.";
export const addingLibraryText = "Adding library...";
export const readyFoldersNotFoundText =
  "Velic Zizi could not find the reviewed ready film folders when adding this library. No files were changed.";
export const refreshingExistingLibraryText = "Refreshing existing library...";

export interface AddedFilmSummary {
  detectedCount: number;
  readyCount: number;
  cards: AddGameCard[];
}

// ---- Result texts ----

/** The library status while the Add Game(s) review shows the detected folders. */
export function addGamesReviewStatusText(count: number): string {
  return count === 1 ? "Review the detected game before adding." : `Review ${count} detected film folders before adding.`;
}

export function addedGameModeText(card: AddGameCard): string {
  if (card.portableMetadata !== undefined) return "Added Velic Zizi Package with its saved breakdown and clip definitions.";
  if (card.breakdownFiles.length === 0) {
    return card.mediaKind === "longVideo" || card.mediaKind === "videoOnly"
      ? "Added to Library Zizi and opened in Video Only mode. Time navigation and virtual clips may be useful."
      : "Added to Library Zizi and opened in Clips Only mode. You can review video and enter basic clip data.";
  }
  if (card.selectedBreakdownFilePath || card.breakdownFiles.length === 1) return "Added to Library Zizi and opened with breakdown data.";
  return "Added to Library Zizi and opened. Choose the matching breakdown file in the sidebar.";
}

export function addedZiziFoldersText(summary?: Pick<AddedFilmSummary, "detectedCount" | "readyCount">): string {
  if (!summary) return "Added Library Zizi source. Choose film from the sidebar.";
  const ready = summary.readyCount;
  const rest = Math.max(0, summary.detectedCount - ready);
  const folders = `${ready} new ${ready === 1 ? "zizi folder" : "zizi folders"}`;
  if (rest === 0) return `Added ${folders} to Library Zizi.`;
  return `Added ${folders}. ${rest} ${rest === 1 ? "folder was" : "folders were"} already in Velic Zizi or still need review.`;
}

export function libraryAlreadyPresentText(root: string, summary?: Pick<AddedFilmSummary, "detectedCount" | "readyCount">): string {
  const text = `${pathBaseName(root)} is already in Library Zizi. Refreshed and expanded it in the sidebar.`;
  return summary ? `${text} ${addedZiziFoldersText(summary)}` : text;
}

// ---- Pure rules ----

/** Ready, not excluded, and with at least one video. */
export function isAddableCandidate(card: AddGameCard): boolean {
  return card.isReady && !card.isExcluded && card.videoFiles.length > 0;
}

/** The state unchanged when a root holds the folder, else with the folder as a new root. */
export function ensureLibraryRoot(state: LibraryState, folder: string): LibraryState {
  return state.libraryRoots.some((root) => pathContains(root, folder)) ? state : addLibraryRoot(state, folder);
}

const trimmed = (value: string | undefined): string | undefined => {
  const text = value?.trim();
  return text ? text : undefined;
};

/** The saved details that a card gives, members in their saved order. */
export function metadataFromCandidate(card: AddGameCard): GameMetadata {
  const details = card.detectedMetadata;
  const patch: Record<string, string> = {
    sourceMode: "linked",
    sourceDeviceType: card.sourceDeviceType,
    originalSourcePath: card.sourceFolderPath,
    activeSourcePath: card.sourceFolderPath,
    sourceOrigin: "archiveAdd",
  };
  const put = (key: string, value: string | undefined) => {
    if (value !== undefined) patch[key] = value;
  };
  const name = trimmed(details.displayName);
  put("displayName", name);
  put("eventName", name);
  put("sportProfileId", details.sportProfileId);
  put("seasonLabel", trimmed(details.seasonLabel));
  put("gameDate", trimmed(details.gameDate));
  put("opponent", trimmed(details.opponent));
  put("ourTeam", trimmed(details.teamName));
  put("organizationName", trimmed(details.organizationName));
  put("level", trimmed(details.level));
  put("location", trimmed(details.location));
  put("localTeamId", trimmed(details.localTeamId));
  put("localOrganizationId", trimmed(details.localOrganizationId));
  put("localSeasonId", trimmed(details.localSeasonId));
  put("homeAwayNeutral", details.homeAwayNeutral);
  if (details.ziziCategory !== undefined) put("ziziCategory", savedCategoryFromDetected(details.ziziCategory));
  const placement = ziziPlacementForCategory(details.ziziCategory);
  const ziziScope = details.ziziScope ?? placement.ziziScope;
  put("ziziScope", ziziScope);
  put("ziziSection", ziziSectionForScope(ziziScope, details.ziziSection ?? placement.ziziSection));
  if (ziziScope === "event") {
    const title = trimmed(details.parentEventTitle) ?? deriveParentEventTitle(patch);
    put("parentEventTitle", title);
    put("parentEventKey", trimmed(details.parentEventKey) ?? deriveParentEventKey({ ...patch, parentEventTitle: title }));
  }
  return patch as GameMetadata;
}

/** The library's entry of a card's folder under a root. */
export function libraryGameFromCandidate(card: AddGameCard, root: string): LibraryGame {
  const relativePath = relativeGamePath(card.sourceFolderPath, root);
  const isPackage = card.portableMetadata !== undefined;
  const breakdownCount = isPackage ? 1 : card.breakdownFiles.length;
  return {
    name: trimmed(card.detectedMetadata.displayName) ?? card.sourceFolderName,
    path: card.sourceFolderPath,
    rootPath: root,
    relativePath,
    parentSegments: parentSegmentsOf(relativePath),
    clipCount: card.videoFiles.length,
    breakdownCount,
    status: isPackage || breakdownCount > 0 ? "ready" : "clips-only",
  };
}

/** After a multi-game add: the scanned games of the added folders, plus added cards the scan missed. */
export function gamesAfterAddingCandidates(scanned: readonly LibraryGame[], cards: readonly AddGameCard[], root: string): LibraryGame[] {
  const addable = cards.filter(isAddableCandidate);
  const keys = new Set(addable.map((card) => normalizePath(card.sourceFolderPath)));
  const games = addable.length > 0 ? scanned.filter((game) => keys.has(normalizePath(game.path))) : [...scanned];
  for (const card of addable) {
    if (!pathContains(root, card.sourceFolderPath)) continue;
    if (games.some((game) => samePath(game.path, card.sourceFolderPath))) continue;
    games.push(libraryGameFromCandidate(card, root));
  }
  return sortLibraryGames(games);
}

/** A root's games after a refresh: listed ones kept, scanned ones replacing them, added cards filling gaps. */
export function gamesUnderRoot(
  listed: readonly LibraryGame[],
  scanned: readonly LibraryGame[],
  cards: readonly AddGameCard[],
  root: string,
): LibraryGame[] {
  const byKey = new Map<string, LibraryGame>();
  for (const game of listed) if (samePath(game.rootPath, root)) byKey.set(normalizePath(game.path), game);
  for (const game of scanned) if (samePath(game.rootPath, root)) byKey.set(normalizePath(game.path), game);
  for (const card of cards.filter(isAddableCandidate)) {
    const key = normalizePath(card.sourceFolderPath);
    if (pathContains(root, card.sourceFolderPath) && !byKey.has(key)) byKey.set(key, libraryGameFromCandidate(card, root));
  }
  return sortLibraryGames([...byKey.values()]);
}

// ---- The store ----

export interface AddGamesReviewState {
  isOpen: boolean;
  pickedFolder: string;
  cards: AddGameCard[];
  notice: StatusMessage | null;
  isAdding: boolean;
}

/** The open game's record, for an add or a details save of the film under review. */
export interface OpenFilmAccess {
  /** The open film's record, or null when no film is open. */
  current(): GameOverlay | null;
  /** Takes a written record of the open film, unless that changed since the write was issued. */
  accept(issued: GameOverlay, saved: GameOverlay): void;
}

export interface AddGamesFlowDependencies {
  library: LibraryStore;
  scan: LibraryScan;
  fs: Pick<FileSystemPort, "readDir" | "readDirTree">;
  dialogs: Pick<DialogPort, "open">;
  loadWorkspaceSettings(): Promise<WorkspaceSettings>;
  gameData: { loadGameOverlay(path: string): Promise<GameOverlay>; saveGameOverlay(record: GameOverlay): Promise<GameOverlay> };
  seasons: Pick<SeasonReconciliation, "reconcileZiziSeason" | "openGameOverlay">;
  /** The review's one write queue of game data files. */
  queue: { enqueueOverlayWrite(gameFolderPath: string, write: () => Promise<GameOverlay>): Promise<GameOverlay> };
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean>;
  /** Opens a game into the review; absent until the review is part of the build. */
  openGame?: (gameFolder: string, options: OpenGameOptions) => Promise<boolean>;
  openFilm?: OpenFilmAccess;
  /** Told the settings after a film's season was reconciled. */
  onSettingsChanged?(settings: WorkspaceSettings): void;
  /** Told each film's data once written, so the sidebar's summary follows. */
  onGameSaved?(overlay: GameOverlay): void;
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

// ---- Saving a card's details ----

/** The record a card's details go into: the open film's, a package's opened record, or the stored one. */
async function recordUnderCard(dependencies: AddGamesFlowDependencies, card: AddGameCard): Promise<GameOverlay> {
  const folder = card.sourceFolderPath;
  const open = dependencies.openFilm?.current() ?? null;
  if (open && samePath(open.gameFolderPath, folder)) return open;
  if (card.portableMetadata !== undefined) {
    const scan = await dependencies.scan.scanZiziFolder(folder);
    return dependencies.seasons.openGameOverlay(
      folder,
      (scan.ziziPackage ?? null) as PackageZiziLike | null,
      dependencies.gameData.saveGameOverlay,
    );
  }
  return dependencies.gameData.loadGameOverlay(folder);
}

/** A package card's details with the package's event name and the workspace's team and organisation. */
async function withPackageDetails(dependencies: AddGamesFlowDependencies, card: AddGameCard, patch: GameMetadata): Promise<GameMetadata> {
  const packaged = gameMetadataFromPackage(card.portableMetadata);
  if (packaged.eventName) patch = { ...patch, eventName: packaged.eventName };
  if (!patch.localTeamId || !patch.localOrganizationId) {
    const resolved = packageMetadataForWorkspace(card.portableMetadata, await dependencies.loadWorkspaceSettings());
    const localTeamId = patch.localTeamId ?? resolved.localTeamId;
    const localOrganizationId = patch.localOrganizationId ?? resolved.localOrganizationId;
    patch = { ...patch, ...(localTeamId ? { localTeamId } : {}), ...(localOrganizationId ? { localOrganizationId } : {}) };
  }
  return patch;
}

/** The card's details with the season a film already stored kept in place of the card's. */
function keepingStoredSeason(patch: GameMetadata, stored: GameMetadata | undefined): GameMetadata {
  if (!stored?.seasonLabel) return patch;
  const next: GameMetadata = { ...patch, seasonLabel: stored.seasonLabel };
  if (stored.localSeasonId) next.localSeasonId = stored.localSeasonId;
  else delete next.localSeasonId;
  return next;
}

async function recordToWrite(dependencies: AddGamesFlowDependencies, card: AddGameCard): Promise<GameOverlay> {
  const folder = card.sourceFolderPath;
  const isPackage = card.portableMetadata !== undefined;
  const data = await recordUnderCard(dependencies, card);

  let patch: GameMetadata = metadataFromCandidate(card);
  if (isPackage) patch = await withPackageDetails(dependencies, card, patch);
  patch = mergeCandidateSeason(card, patch);
  if (!isPackage) patch = keepingStoredSeason(patch, data.gameMetadata);
  const reconciled = await dependencies.seasons.reconcileZiziSeason(patch, {
    seasonSignal: card.trustedSeasonLabel !== undefined ? "explicit" : "confirmed",
    allowCurrentDefault: true,
    teamContext: { sourceName: card.sourceFolderName, sourcePath: folder },
  });
  dependencies.onSettingsChanged?.(reconciled.settings);
  const withDetails = applyGameMetadataPatch(data, reconciled.metadata);
  const sport = patch.sportProfileId;
  const mode = card.detectedMetadata.navigationMode;
  return sport || mode
    ? updateOverlaySettings(withDetails, (settings) => ({
        ...settings,
        ...(sport ? { sportProfileId: sport } : {}),
        ...(mode ? { playbackNavigationMode: mode } : {}),
      }))
    : withDetails;
}

async function saveCandidateDetails(dependencies: AddGamesFlowDependencies, card: AddGameCard): Promise<GameOverlay> {
  const issued: { record: GameOverlay | null } = { record: null };
  const saved = await dependencies.queue.enqueueOverlayWrite(card.sourceFolderPath, async () => {
    const open = dependencies.openFilm?.current() ?? null;
    issued.record = open && samePath(open.gameFolderPath, card.sourceFolderPath) ? open : null;
    return dependencies.gameData.saveGameOverlay(await recordToWrite(dependencies, card));
  });
  if (issued.record) dependencies.openFilm?.accept(issued.record, saved);
  dependencies.onGameSaved?.(saved);
  return saved;
}

/** Each addable card's details, one after another, once per folder; the first failure ends the call. */
async function saveReviewedCandidates(dependencies: AddGamesFlowDependencies, cards: readonly AddGameCard[]): Promise<void> {
  const seen = new Set<string>();
  for (const card of cards) {
    if (!isAddableCandidate(card)) continue;
    const key = normalizePath(card.sourceFolderPath);
    if (seen.has(key)) continue;
    seen.add(key);
    await saveCandidateDetails(dependencies, card);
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
    name: trimmed(card.detectedMetadata.displayName) ?? pathBaseName(folder),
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
