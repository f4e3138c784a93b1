// Reconciling games' seasons with the workspace: a film's season resolved through the settings
// write chain, the seasons named by every saved game merged in, and a game's saved data opened
// with its season reconciled.
import type { GameOverlay } from "../records/gameData";
import { normalizeGameMetadata, type GameMetadata } from "../records/gameMetadata";
import { sameJson } from "../records/json";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { Season } from "../records/teamRecords";
import { assignZiziTeamAndSeason, overlayFromZiziPackage, type PackageZiziLike, type SeasonAssignmentOptions } from "./filmSeasons";
import type { GameDataStore } from "./gameDataStore";
import type { WorkspaceSettingsFileStore } from "./workspaceSettingsFile";

function sameSeasons(left: readonly Season[], right: readonly Season[]): boolean {
  return sameJson(left, right);
}

/** What reconciling seasons reads and writes: the game data files and the settings write chain. */
export interface SeasonReconciliationStores {
  gameData: Pick<GameDataStore, "hasGameOverlay" | "listGameOverlays" | "loadGameOverlay" | "saveGameOverlay">;
  settingsFile: Pick<WorkspaceSettingsFileStore, "loadWorkspaceSettings" | "updateWorkspaceSettings">;
}

/** Reconciling games' seasons with the workspace, over the stores it was made with. */
export interface SeasonReconciliation {
  /** Resolves a film's team and season through the settings write chain; writes only when a season is added. */
  reconcileZiziSeason(
    details: Partial<GameMetadata> | null | undefined,
    options?: Omit<SeasonAssignmentOptions, "metadata">,
  ): Promise<{ metadata: GameMetadata; settings: WorkspaceSettings }>;
  /** Merges the seasons named by every saved game into the workspace; writes only when they change. */
  reconcileAllGameSeasons(): Promise<WorkspaceSettings>;
  /**
   * A game's saved data with its season reconciled against the workspace; a film package opened
   * for the first time is built from the package and saved. The review passes its write queue as
   * `save` (the game data store's `saveGameOverlay` when not given), so that this write waits its
   * turn behind the game's pending edits.
   */
  openGameOverlay(
    folderPath: string,
    packageFilm?: PackageZiziLike | null,
    save?: (overlay: GameOverlay) => Promise<GameOverlay>,
  ): Promise<GameOverlay>;
}

export function createSeasonReconciliation({ gameData, settingsFile }: SeasonReconciliationStores): SeasonReconciliation {
  async function reconcileZiziSeason(
    details: Partial<GameMetadata> | null | undefined,
    options: Omit<SeasonAssignmentOptions, "metadata"> = {},
  ): Promise<{ metadata: GameMetadata; settings: WorkspaceSettings }> {
    let metadata: GameMetadata = normalizeGameMetadata(details ?? {}) ?? {};
    const settings = await settingsFile.updateWorkspaceSettings((current) => {
      const resolution = assignZiziTeamAndSeason(current, { ...options, metadata: details ?? {} });
      metadata = resolution.metadata;
      return sameSeasons(resolution.settings.seasons, current.seasons) ? current : resolution.settings;
    });
    return { metadata, settings };
  }

  async function reconcileAllGameSeasons(): Promise<WorkspaceSettings> {
    const listing = await gameData.listGameOverlays();
    return settingsFile.updateWorkspaceSettings((current) => {
      let settings = current;
      for (const overlay of listing.overlays) {
        if (!overlay.gameMetadata) continue;
        settings = assignZiziTeamAndSeason(settings, { metadata: overlay.gameMetadata }).settings;
      }
      return settings === current || sameSeasons(settings.seasons, current.seasons) ? current : settings;
    });
  }

  async function openGameOverlay(
    folderPath: string,
    packageFilm?: PackageZiziLike | null,
    save: (overlay: GameOverlay) => Promise<GameOverlay> = gameData.saveGameOverlay,
  ): Promise<GameOverlay> {
    const hasFile = await gameData.hasGameOverlay(folderPath);
    const firstPackageOpening = Boolean(packageFilm) && !hasFile;
    const record =
      firstPackageOpening && packageFilm
        ? overlayFromZiziPackage(folderPath, packageFilm, await settingsFile.loadWorkspaceSettings())
        : await gameData.loadGameOverlay(folderPath);
    let resolved: GameMetadata;
    try {
      resolved = (await reconcileZiziSeason(record.gameMetadata ?? {}, { allowCurrentDefault: firstPackageOpening })).metadata;
    } catch (error) {
      if (firstPackageOpening) throw error;
      console.warn("Zizi season reconciliation deferred", {
        gameFolderPath: folderPath,
        message: error instanceof Error ? error.message : String(error),
      });
      return record;
    }
    const stored = normalizeGameMetadata(record.gameMetadata ?? {}) ?? {};
    if (!firstPackageOpening && sameJson(resolved, stored)) return record;
    const gameMetadata = normalizeGameMetadata(resolved);
    const next: GameOverlay = { ...record };
    if (gameMetadata) next.gameMetadata = gameMetadata;
    else delete next.gameMetadata;
    return save(next);
  }

  return { reconcileZiziSeason, reconcileAllGameSeasons, openGameOverlay };
}
