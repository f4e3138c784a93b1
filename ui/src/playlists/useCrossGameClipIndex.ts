import { useEffect, useLayoutEffect, useSyncExternalStore } from "react";
import type { ClipIndexInputs, ClipIndexSnapshot, CrossGameClipIndex, LiveGame } from "./crossGameClipIndex";

/**
 * The cross-game clip index of the root component: hands it the root component's inputs and the
 * open game's live state, and renders again whenever its lists change.
 */
export function useCrossGameClipIndex(index: CrossGameClipIndex, inputs: ClipIndexInputs, live: LiveGame | null): ClipIndexSnapshot {
  const { favoriteGamePaths, playlists, libraryGames, openGamePath } = inputs;
  const pathsKey = JSON.stringify(favoriteGamePaths);
  useEffect(() => {
    index.setInputs({ favoriteGamePaths: JSON.parse(pathsKey) as string[], playlists, libraryGames, openGamePath });
  }, [index, pathsKey, playlists, libraryGames, openGamePath]);
  // The open game's entry follows the review in the same frame.
  useLayoutEffect(() => {
    index.setLiveGame(live);
  }, [index, live]);
  useEffect(() => () => index.dispose(), [index]);
  return useSyncExternalStore(index.subscribe, index.getSnapshot);
}
