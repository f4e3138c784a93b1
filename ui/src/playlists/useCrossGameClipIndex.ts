import { useEffect, useLayoutEffect, useMemo, useSyncExternalStore } from "react";
import type { ClipIndexInputs, ClipIndexSnapshot, CrossGameClipIndex, LiveGame } from "./crossGameClipIndex";

/**
 * The cross-game clip index of the root component: hands it the root component's inputs and the
 * open game's live state, and renders again whenever its lists change.
 */
export function useCrossGameClipIndex(index: CrossGameClipIndex, inputs: ClipIndexInputs, live: LiveGame | null): ClipIndexSnapshot {
  const { favoriteGamePaths, playlists, libraryGames, openGamePath } = inputs;
  // The paths by their text, worked out when the list changes: a large library's thousands of paths
  // are not written out at every drawing, and the same paths hand the index the same list.
  const pathsKey = useMemo(() => JSON.stringify(favoriteGamePaths), [favoriteGamePaths]);
  const paths = useMemo(() => JSON.parse(pathsKey) as string[], [pathsKey]);
  useEffect(() => {
    index.setInputs({ favoriteGamePaths: paths, playlists, libraryGames, openGamePath });
  }, [index, paths, playlists, libraryGames, openGamePath]);
  // The open game's entry follows the review in the same frame.
  useLayoutEffect(() => {
    index.setLiveGame(live);
  }, [index, live]);
  useEffect(() => () => index.dispose(), [index]);
  return useSyncExternalStore(index.subscribe, index.getSnapshot);
}
