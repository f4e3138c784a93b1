// The Add Game(s) flow and the Edit Zizi Details flow made over the application's stores. Every
// game data write goes through the review's one write queue; the open film's record comes from
// the review and a written record of it goes back there. The root component loads this module
// when a flow is first used (see useAddGamesFlows).
import { createZiziDetailsFlow, type ZiziDetailsFlow } from "../add-games/ziziDetailsFlow";
import { createAddGamesFlow, type AddGamesFlow } from "../library/addGamesFlow";
import type { OpenFilmAccess } from "../library/addGamesSave";
import type { GameOverlay } from "../records/gameData";
import { samePath } from "../primitives/paths";
import { shellDialogs, shellFileSystem } from "../shell/shellPorts";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { AppServices } from "./services";

export interface AddGamesFlowsOptions {
  onSettingsChanged(settings: WorkspaceSettings): void;
  onGameSaved(overlay: GameOverlay): void;
}

/** The open film's record as the review shows it, and a written record of it shown in its place while unchanged. */
function openFilmOf(review: AppServices["review"]): OpenFilmAccess {
  return {
    current() {
      const state = review.getState();
      const overlay = state?.gameOverlay ?? null;
      return overlay && state && samePath(state.loadedGame.gameFolder, overlay.gameFolderPath) ? overlay : null;
    },
    accept(issued, saved) {
      const controller = review.loaded()?.controller;
      if (controller && controller.getSnapshot().gameOverlay === issued) controller.showPlayerChange({ gameOverlay: saved });
    },
  };
}

export interface FilmFlows {
  addGames: AddGamesFlow;
  ziziDetails: ZiziDetailsFlow;
}

/** The two flows; `options` is read at each call, so it can follow the root's latest state. */
export function createFilmFlows(services: AppServices, options: () => AddGamesFlowsOptions): FilmFlows {
  const { review } = services;
  // The review's code (and its queue) loads with the first write.
  const queue = {
    enqueueOverlayWrite: async (gameFolderPath: string, write: () => Promise<GameOverlay>) =>
      (await review.load()).queue.enqueueOverlayWrite(gameFolderPath, write),
  };
  const openFilm = openFilmOf(review);
  const onGameSaved = (overlay: GameOverlay) => options().onGameSaved(overlay);
  return {
    addGames: createAddGamesFlow({
      library: services.library,
      scan: services.libraryScan,
      fs: shellFileSystem,
      dialogs: shellDialogs,
      loadWorkspaceSettings: services.settingsFile.loadWorkspaceSettings,
      gameData: services.gameData,
      seasons: services.seasons,
      queue,
      takeAutomaticSnapshot: services.takeAutomaticSnapshot,
      openGame: (folder, openOptions) => review.openGame(folder, openOptions),
      openFilm,
      onSettingsChanged: (settings) => options().onSettingsChanged(settings),
      onGameSaved,
    }),
    ziziDetails: createZiziDetailsFlow({
      takeAutomaticSnapshot: services.takeAutomaticSnapshot,
      loadGameOverlay: services.gameData.loadGameOverlay,
      saveGameOverlay: services.gameData.saveGameOverlay,
      queue,
      openFilm,
      onGameSaved,
      setStatus: services.library.setLibraryStatus,
    }),
  };
}
