// The review of the open game over the shell's ports: the one write queue of game data files and
// the review controller that writes through it. Loaded with the review's code on first use
// (`createReviewServices`), so the first paint does not carry it.
import type { BreakdownCsvExport } from "../breakdown/csvExport";
import { startSpreadsheetWorkerAhead } from "../breakdown/spreadsheetClient";
import type { GameDataStore } from "../data/gameDataStore";
import type { SeasonReconciliation } from "../data/seasonReconciliation";
import type { ZiziScan } from "../library/scan";
import { readBreakdownFile } from "../review/breakdownLoading";
import { createOverlaySaveQueue, guardCloseWithQueue, type OverlaySaveQueue } from "../review/overlaySaveQueue";
import { createReviewController, type ReviewController } from "../review/reviewController";
import type { ReviewPlayback } from "../review/reviewPlayback";
import { shellDialogs, shellFileRanges } from "../shell/shellPorts";

export interface ReviewCompositionDependencies {
  gameData: Pick<GameDataStore, "saveGameOverlay">;
  seasons: Pick<SeasonReconciliation, "openGameOverlay">;
  csvExport: BreakdownCsvExport;
  scanZiziFolder: (folder: string) => Promise<ZiziScan>;
  /** Records the game as the most recent one of the library. */
  rememberRecentGame: (game: { path: string; rootPath?: string }) => void;
  /** Forgets the last opened game in the library state. */
  clearLastOpenedGame: () => void;
}

export interface ComposedReview {
  controller: ReviewController;
  queue: OverlaySaveQueue;
}

/** The review over its write queue, with the player and the playlists as `playback`. */
export function composeReview(dependencies: ReviewCompositionDependencies, playback: ReviewPlayback): ComposedReview {
  const queue = createOverlaySaveQueue(dependencies.gameData.saveGameOverlay);
  // Closing the window waits until every queued write has settled.
  guardCloseWithQueue(queue);
  const controller = createReviewController({
    dialogs: shellDialogs,
    // An opening lists the game's folder, then reads its breakdown: the breakdown's reader starts
    // loading meanwhile (measured: about 120 ms for the first read of a run, 65 ms later on).
    scanZiziFolder: (folder) => {
      startSpreadsheetWorkerAhead();
      return dependencies.scanZiziFolder(folder);
    },
    openGameOverlay: dependencies.seasons.openGameOverlay,
    readBreakdownFile: (path, signal) => readBreakdownFile(path, shellFileRanges, signal),
    rememberRecentGame: dependencies.rememberRecentGame,
    clearLastOpenedGame: dependencies.clearLastOpenedGame,
    confirm: (question) => window.confirm(question),
    queue,
    csvExport: dependencies.csvExport,
    playback,
  });
  return { controller, queue };
}
