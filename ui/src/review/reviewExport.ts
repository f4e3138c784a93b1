// What the open game offers to export: the Export Zizi dialog's choices and the breakdown CSV.
import { breakdownExportColumns, type BreakdownCsvExport, type BreakdownCsvExportOutcome } from "../breakdown/csvExport";
import { gameSportProfileId, overlayExtraColumns } from "../data/clipUserData";
import type { GameOverlay } from "../records/gameData";
import type { ZiziExportSource } from "../records/exportSource";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { ExportPlaylistOption } from "../video-export/types";
import { exportPlaylistOptions, ziziExportSourceOf } from "./exportDialogInputs";
import type { LoadedGame } from "./loadedGame";
import type { ReviewRowSetsCache } from "./reviewRowSets";
import type { ReviewState } from "./reviewState";

export interface ExportChoices {
  source: ZiziExportSource | null;
  playlists: ExportPlaylistOption[];
  /** Whether the game's sport is football, which offers the Hudl-compatible CSV. */
  isFootball: boolean;
}

export interface ReviewExportDependencies {
  getState: () => ReviewState;
  update: (change: Partial<ReviewState>) => void;
  gameSession: () => number;
  rowSets: ReviewRowSetsCache;
  csvExport: BreakdownCsvExport;
}

export function createReviewExport({ getState, update, gameSession, rowSets, csvExport }: ReviewExportDependencies) {
  let exportCache: { game: LoadedGame; overlay: GameOverlay | null; settings: WorkspaceSettings | null; choices: ExportChoices } | null = null;

  function exportChoices(settings: WorkspaceSettings | null): ExportChoices {
    const { loadedGame: game, gameOverlay: overlay } = getState();
    if (exportCache && exportCache.game === game && exportCache.overlay === overlay && exportCache.settings === settings) return exportCache.choices;
    const choices: ExportChoices = {
      source: ziziExportSourceOf(game, overlay, rowSets.mergedRows(game, overlay).reviewRows, settings),
      playlists: exportPlaylistOptions(settings?.globalPlaylists ?? [], overlay),
      isFootball: gameSportProfileId(overlay?.settings) === "football",
    };
    exportCache = { game, overlay, settings, choices };
    return choices;
  }

  async function exportCsv(requested: string): Promise<BreakdownCsvExportOutcome> {
    const state = getState();
    const { loadedGame: game, gameOverlay: overlay } = state;
    if (game.gameFolder === "") return "nothing-to-export";
    const generation = gameSession();
    return csvExport.runBreakdownCsvExport(
      {
        gameFolderPath: game.gameFolder,
        sportProfileId: gameSportProfileId(overlay?.settings),
        rows: rowSets.rowSetsOf(state).rows,
        columns: breakdownExportColumns(game.columns, game.playNumberColumn, game.sourceVideos.length > 0, overlayExtraColumns(overlay)),
        requested,
      },
      // The messages belong to the game they were written for.
      (message) => {
        if (generation === gameSession()) update({ exportMessage: message });
      },
    );
  }

  return {
    exportChoices,
    exportCsv,
    /** Forgets the choices of the game shown before. */
    reset() {
      exportCache = null;
    },
  };
}
