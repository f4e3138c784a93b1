// The texts of adding film with Add Game(s) and the add's pure rules: which cards are added, the
// details a card gives its game data file, and the library's entries of the added folders.
import type { AddGameCard } from "../add-games/cards";
import { savedCategoryFromDetected } from "../add-games/ziziDetailsForm";
import { normalizePath, pathBaseName, pathContains, samePath } from "../primitives/paths";
import {
  deriveParentEventKey,
  deriveParentEventTitle,
  ziziPlacementForCategory,
  ziziSectionForScope,
  type GameMetadata,
} from "../records/gameMetadata";
import { addLibraryRoot, type LibraryState } from "./libraryState";
import { parentSegmentsOf, relativeGamePath, sortLibraryGames, type LibraryGame } from "./scan";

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
