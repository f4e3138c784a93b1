// The library store as a view reads it: the current snapshot with the derived groups, sorted
// roots and season suggestions, and the store's operations. The component renders again on
// every change of the store.
import { useMemo, useSyncExternalStore } from "react";
import { libraryRootGroups, seasonFolderNames, sortLibraryRoots } from "./libraryRoots";
import type { LibraryRootGroup } from "./libraryRoots";
import type { LibraryStore } from "./libraryStore";

/** The store's snapshot with the library folders sorted and the games grouped under them. */
export function useLibraryTree(store: Pick<LibraryStore, "subscribe" | "getSnapshot">) {
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const { libraryState, games, unavailableRoots } = snapshot;
  const sortedRoots = useMemo(() => sortLibraryRoots(libraryState.libraryRoots), [libraryState.libraryRoots]);
  const gameGroups: LibraryRootGroup[] = useMemo(
    () => libraryRootGroups(sortedRoots, games, unavailableRoots),
    [sortedRoots, games, unavailableRoots],
  );
  return { ...snapshot, gameGroups, sortedRoots };
}

export function useLibraryController(store: LibraryStore, currentGamePath = "") {
  const tree = useLibraryTree(store);
  const { games, createDialog } = tree;
  const seasonSuggestions = useMemo(
    () => (createDialog.libraryRoot ? seasonFolderNames(games, createDialog.libraryRoot) : []),
    [games, createDialog.libraryRoot],
  );
  return {
    ...tree,
    seasonSuggestions,
    commitLibraryState: store.commitLibraryState,
    setLibraryStatus: store.setLibraryStatus,
    setLibraryError: store.setLibraryError,
    scanLibraries: store.scanLibraries,
    startLibrary: store.startLibrary,
    reopenLastGame: store.reopenLastGame,
    rememberOpenedGame: store.rememberOpenedGame,
    resetLibraries: store.resetLibraries,
    removeLibrary: store.removeLibrary,
    openCreateGameFolder: () => store.openCreateGameFolder(currentGamePath),
    closeCreateGameFolder: store.closeCreateGameFolder,
    updateCreateGameFolderForm: store.updateCreateGameFolderForm,
    submitCreateGameFolder: store.submitCreateGameFolder,
  };
}

export type LibraryController = ReturnType<typeof useLibraryController>;
