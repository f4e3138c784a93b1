// Saving an Add Game(s) card's details into its game data file: the record they go into (the
// open film's, a package's opened record or the stored one), the season reconciled with the
// workspace, and the write through the review's one write queue.
import { mergeCandidateSeason } from "../add-games/candidateTeams";
import type { AddGameCard } from "../add-games/cards";
import { packageMetadataForWorkspace, type PackageZiziLike } from "../data/filmSeasons";
import type { SeasonReconciliation } from "../data/seasonReconciliation";
import { normalizePath, samePath } from "../primitives/paths";
import { updateOverlaySettings, type GameOverlay } from "../records/gameData";
import { applyGameMetadataPatch, gameMetadataFromPackage, type GameMetadata } from "../records/gameMetadata";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { isAddableCandidate, metadataFromCandidate } from "./addGamesRules";
import type { LibraryScan } from "./scan";

/** The open game's record, for an add or a details save of the film under review. */
export interface OpenFilmAccess {
  /** The open film's record, or null when no film is open. */
  current(): GameOverlay | null;
  /** Takes a written record of the open film, unless that changed since the write was issued. */
  accept(issued: GameOverlay, saved: GameOverlay): void;
}

/** What a card's details save uses. */
export interface CardSaveDependencies {
  scan: Pick<LibraryScan, "scanZiziFolder">;
  loadWorkspaceSettings(): Promise<WorkspaceSettings>;
  gameData: { loadGameOverlay(path: string): Promise<GameOverlay>; saveGameOverlay(record: GameOverlay): Promise<GameOverlay> };
  seasons: Pick<SeasonReconciliation, "reconcileZiziSeason" | "openGameOverlay">;
  /** The review's one write queue of game data files. */
  queue: { enqueueOverlayWrite(gameFolderPath: string, write: () => Promise<GameOverlay>): Promise<GameOverlay> };
  openFilm?: OpenFilmAccess;
  /** Told the settings after a film's season was reconciled. */
  onSettingsChanged?(settings: WorkspaceSettings): void;
  /** Told each film's data once written, so the sidebar's summary follows. */
  onGameSaved?(overlay: GameOverlay): void;
}

/** The record a card's details go into: the open film's, a package's opened record, or the stored one. */
async function recordUnderCard(dependencies: CardSaveDependencies, card: AddGameCard): Promise<GameOverlay> {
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
async function withPackageDetails(dependencies: CardSaveDependencies, card: AddGameCard, patch: GameMetadata): Promise<GameMetadata> {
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

async function recordToWrite(dependencies: CardSaveDependencies, card: AddGameCard): Promise<GameOverlay> {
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

export async function saveCandidateDetails(dependencies: CardSaveDependencies, card: AddGameCard): Promise<GameOverlay> {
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
export async function saveReviewedCandidates(dependencies: CardSaveDependencies, cards: readonly AddGameCard[]): Promise<void> {
  const seen = new Set<string>();
  for (const card of cards) {
    if (!isAddableCandidate(card)) continue;
    const key = normalizePath(card.sourceFolderPath);
    if (seen.has(key)) continue;
    seen.add(key);
    await saveCandidateDetails(dependencies, card);
  }
}
