// The navigation mode of the open game ("clips" or "time"): the coach's choice, saved with the
// game; else the mode the clips' durations suggest; fixed to "clips" while a playlist plays.
import { updateOverlaySettings } from "../data/clipUserData";
import { errorMessageText } from "../primitives/errors";
import { createGameOverlay, type NavigationMode } from "../records/gameData";
import type { PlaybackOnOpen } from "../review/reviewPlayback";
import { navigationModeFromDurations, resolveNavigationMode, savedNavigationMode } from "./navigationMode";
import type { PlayerCell } from "./playerState";

export const navigationModeSaveWarning = "Velic Zizi could not save this game's navigation mode preference.";

export interface PlayerNavigationMode {
  changeNavigationMode(mode: NavigationMode): void;
  /** Notes the selected clip's duration (its metadata arrived); an unfixed mode follows the durations. */
  recordClipDuration(): void;
  /** Sets the mode and whether it is fixed. */
  setNavigationMode(mode: NavigationMode, fixed: boolean): void;
  /**
   * The open game's own mode again (playlist playback ended, or the game's details were saved):
   * its saved mode, else the mode its folder suggests; "clips" without a game.
   */
  restoreGameNavigationMode(): void;
  /** A game opened: durations forgotten, the mode resolved unless the opening keeps it. */
  open(open: PlaybackOnOpen): { navigationMode?: NavigationMode };
  /** The game closed: durations forgotten, nothing fixed. */
  reset(): void;
}

export function createPlayerNavigationMode(cell: PlayerCell): PlayerNavigationMode {
  const { update, selection, video, review, playlist } = cell;
  let isNavigationModeFixed = false;
  let clipDurationsByRow = new Map<string, number>();

  function recordClipDuration(): void {
    const element = video();
    const current = selection();
    if (!element || !current.selectedRow) return;
    const duration = element.duration;
    if (!Number.isFinite(duration) || duration <= 0) return;
    const value = current.range ? current.range.duration : duration;
    if (clipDurationsByRow.get(current.selectedRow.id) === value) return;
    clipDurationsByRow = new Map(clipDurationsByRow).set(current.selectedRow.id, value);
    const overlay = review.state()?.gameOverlay ?? null;
    if (playlist().isActive() || isNavigationModeFixed || savedNavigationMode(overlay)) return;
    update({ navigationMode: navigationModeFromDurations(review.rowSets()?.playableRows ?? [], clipDurationsByRow) });
  }

  function changeNavigationMode(mode: NavigationMode): void {
    if (mode === cell.state().navigationMode) return;
    isNavigationModeFixed = true;
    update({ navigationMode: mode });
    if (!playlist().isActive()) void saveNavigationMode(mode);
  }

  async function saveNavigationMode(mode: NavigationMode): Promise<void> {
    const gameFolder = review.state()?.loadedGame.gameFolder ?? "";
    if (gameFolder === "") return;
    const before = review.state()?.gameOverlay ?? createGameOverlay(gameFolder);
    const after = updateOverlaySettings(before, (settings) => ({ ...settings, playbackNavigationMode: mode }));
    const session = review.gameSession();
    review.showOverlay({ gameOverlay: after, overlayWarning: "" });
    try {
      const saved = await review.writeOverlay(after);
      if (review.state()?.gameOverlay === after) review.showOverlay({ gameOverlay: saved });
    } catch (error) {
      // The warning belongs to the game the choice was made in.
      if (review.gameSession() === session) review.showOverlay({ overlayWarning: navigationModeSaveWarning });
      console.warn("Navigation mode save error", { gameFolder, message: errorMessageText(error) });
    }
  }

  return {
    changeNavigationMode,
    recordClipDuration,
    setNavigationMode(mode, fixed) {
      isNavigationModeFixed = fixed;
      update({ navigationMode: mode });
    },
    restoreGameNavigationMode() {
      const reviewState = review.state();
      const game = reviewState?.loadedGame;
      const overlay = reviewState?.gameOverlay ?? null;
      isNavigationModeFixed = savedNavigationMode(overlay) !== undefined;
      update({ navigationMode: game && game.gameFolder !== "" && overlay ? resolveNavigationMode(overlay, game.clips, game.sourceVideos) : "clips" });
    },
    open(open) {
      clipDurationsByRow = new Map();
      if (!open.resolveNavigationMode) return {};
      isNavigationModeFixed = savedNavigationMode(open.overlay) !== undefined;
      return { navigationMode: resolveNavigationMode(open.overlay, open.clips, open.sourceVideos) };
    },
    reset() {
      isNavigationModeFixed = false;
      clipDurationsByRow = new Map();
    },
  };
}
