// The Add Game(s) flow and the Edit Zizi Details flow as the root component uses them: made once
// over the application's stores, their states read through useSyncExternalStore, and the
// root's own state (settings, sidebar summaries) reached through the latest callbacks. Every
// game data write goes through the review's one write queue; the open film's record comes from
// the review and a written record of it goes back there.
import { useRef, useState } from "react";
import { useZiziDetails } from "../add-games/useZiziDetails";
import { createZiziDetailsFlow, type ZiziDetailsFlow } from "../add-games/ziziDetailsFlow";
import { createAddGamesFlow, type AddGamesFlow, type OpenFilmAccess } from "../library/addGamesFlow";
import { useAddGames } from "../library/useAddGames";
import type { GameOverlay } from "../records/gameData";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { samePath } from "../primitives/paths";
import { shellDialogs, shellFileSystem } from "../shell/shellPorts";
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

export function useAddGamesFlows(services: AppServices, options: AddGamesFlowsOptions) {
  const latest = useRef(options);
  latest.current = options;
  const [flows] = useState<{ addGames: AddGamesFlow; ziziDetails: ZiziDetailsFlow }>(() => {
    const { review } = services;
    // The review's code (and its queue) loads with the first write.
    const queue = {
      enqueueOverlayWrite: async (gameFolderPath: string, write: () => Promise<GameOverlay>) =>
        (await review.load()).queue.enqueueOverlayWrite(gameFolderPath, write),
    };
    const openFilm = openFilmOf(review);
    const onGameSaved = (overlay: GameOverlay) => latest.current.onGameSaved(overlay);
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
        onSettingsChanged: (settings) => latest.current.onSettingsChanged(settings),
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
  });
  const addGamesReview = useAddGames(flows.addGames);
  const ziziDetailsState = useZiziDetails(flows.ziziDetails);
  return { ...flows, addGamesReview, ziziDetailsState };
}
