// Choosing the open game's breakdown: one found in its folder, or a file the coach picks. Only the
// newest choice for the game still open is shown.
import type { BreakdownImport } from "../breakdown/breakdownImport";
import type { DialogPort } from "../primitives/ports";
import { breakdownReadErrorText, preferredRowAfterLoad } from "./breakdownLoading";
import type { ReviewState } from "./reviewState";

export const packageBreakdownText = "This package uses its saved breakdown. Edit fields in the review table.";
export const selectBreakdownFileTitle = "Select Breakdown File";

export interface BreakdownChoiceDependencies {
  getState: () => ReviewState;
  update: (change: Partial<ReviewState>) => void;
  /** The number of the open game; it changes whenever a game opens or closes. */
  gameSession: () => number;
  dialogs: Pick<DialogPort, "open">;
  readBreakdownFile: (path: string, signal?: AbortSignal) => Promise<BreakdownImport>;
}

export interface BreakdownChoice {
  chooseDetectedBreakdown(path: string): Promise<void>;
  selectBreakdownFile(): Promise<void>;
  loadBreakdownFile(path: string): Promise<void>;
  /** Ends the read of the chosen breakdown, whose result can no longer be shown. */
  abortRead(): void;
}

export function createBreakdownChoice(dependencies: BreakdownChoiceDependencies): BreakdownChoice {
  const { getState, update, gameSession } = dependencies;
  let breakdownRequestNumber = 0;
  /** The breakdown read of the breakdown chosen for the open game. */
  let chosenRead: AbortController | null = null;

  function abortRead(): void {
    chosenRead?.abort();
    chosenRead = null;
  }

  function isPackage(): boolean {
    return getState().loadedGame.packageRows !== undefined;
  }

  async function loadBreakdownFile(path: string): Promise<void> {
    if (getState().loadedGame.gameFolder === "") return;
    breakdownRequestNumber += 1;
    const request = breakdownRequestNumber;
    const generation = gameSession();
    const isCurrent = () => request === breakdownRequestNumber && generation === gameSession();
    abortRead();
    const read = new AbortController();
    chosenRead = read;
    let breakdown: BreakdownImport | null;
    try {
      breakdown = await dependencies.readBreakdownFile(path, read.signal);
    } catch (error) {
      if (!isCurrent()) return;
      console.error("Breakdown read error", { path, message: String(error instanceof Error ? error.message : error) });
      breakdown = null;
    }
    if (!isCurrent()) return;
    const state = getState();
    const game = state.loadedGame;
    if (breakdown) {
      update({
        errorMessage: "",
        breakdownReadWarning: "",
        selectedRowId: preferredRowAfterLoad(breakdown.rows, game.clips, game.sourceVideos, state.gameOverlay),
        loadedGame: { ...game, breakdownFile: path, rows: breakdown.rows, columns: breakdown.columns, playNumberColumn: breakdown.playNumberColumn },
      });
    } else {
      update({
        selectedRowId: preferredRowAfterLoad([], game.clips, game.sourceVideos, state.gameOverlay),
        loadedGame: { ...game, breakdownFile: "", rows: [], columns: [], playNumberColumn: null },
        breakdownReadWarning: breakdownReadErrorText(path),
      });
    }
  }

  async function chooseDetectedBreakdown(path: string): Promise<void> {
    if (getState().loadedGame.gameFolder === "" || isPackage()) return;
    breakdownRequestNumber += 1;
    abortRead();
    update({ errorMessage: "", breakdownReadWarning: "", selectedRowId: "", dismissedNoticeKeys: [] });
    if (path === "") {
      update({ loadedGame: { ...getState().loadedGame, breakdownFile: "", rows: [], columns: [], playNumberColumn: null } });
      return;
    }
    await loadBreakdownFile(path);
  }

  async function selectBreakdownFile(): Promise<void> {
    if (getState().loadedGame.gameFolder === "") return;
    if (isPackage()) {
      update({ errorMessage: packageBreakdownText });
      return;
    }
    update({ errorMessage: "", breakdownReadWarning: "", dismissedNoticeKeys: [] });
    const generation = gameSession();
    let chosen: string | string[] | null;
    try {
      chosen = await dependencies.dialogs.open({ title: selectBreakdownFileTitle, multiple: false, directory: false });
    } catch (error) {
      console.error("Breakdown file dialog error", { message: String(error instanceof Error ? error.message : error) });
      return;
    }
    // A file chosen for a game that has been closed or replaced meanwhile is not loaded into another.
    if (typeof chosen !== "string" || chosen === "" || generation !== gameSession()) return;
    await loadBreakdownFile(chosen);
  }

  return { chooseDetectedBreakdown, selectBreakdownFile, loadBreakdownFile, abortRead };
}
