import { useCallback, useMemo, useRef, useState } from "react";
import { createPerGamePlaylistOperations, type PerGamePlaylistDependencies, type PerGamePlaylistOperations } from "./perGamePlaylists";

/** The pending name prompt: the value being edited. */
export interface NamePrompt {
  value: string;
}

export interface PerGamePlaylists extends PerGamePlaylistOperations {
  /** The Name playlist dialog's state, or null while no name is asked for. */
  namePrompt: NamePrompt | null;
  changeName(value: string): void;
  /** Completes the prompt: the value on Save, null on Cancel. */
  completeName(value: string | null): void;
}

/** Before the review's code has loaded no game is open: every operation does nothing. */
const inertOperations: PerGamePlaylistOperations = {
  saveVisible: async () => undefined,
  saveSelected: async () => undefined,
  addSelected: async () => undefined,
  createFromSelected: async () => undefined,
  renameActive: async () => undefined,
  removeSelected: async () => undefined,
  moveSelected: async () => undefined,
  deleteActive: async () => undefined,
  selectGamePlaylist: async () => undefined,
  clearActivePlaylist: () => undefined,
  exportActive: () => undefined,
  setUpFfmpeg: () => undefined,
};

/** The per-game playlist operations of the root component, with the one name prompt they share. */
export function usePerGamePlaylists(
  dependencies: Omit<PerGamePlaylistDependencies, "askName" | "review"> & { review: PerGamePlaylistDependencies["review"] | null },
): PerGamePlaylists {
  const [namePrompt, setNamePrompt] = useState<NamePrompt | null>(null);
  const pending = useRef<((name: string | null) => void) | null>(null);

  const completeName = useCallback((value: string | null) => {
    const resolve = pending.current;
    pending.current = null;
    setNamePrompt(null);
    resolve?.(value);
  }, []);

  const latest = useRef(dependencies);
  latest.current = dependencies;
  const askName = useCallback(
    // A prompt still pending is completed with no name before the next one shows.
    (defaultName: string) =>
      new Promise<string | null>((resolve) => {
        const previous = pending.current;
        pending.current = resolve;
        previous?.(null);
        setNamePrompt({ value: defaultName });
      }),
    [],
  );
  const { review } = dependencies;
  const operations = useMemo(
    () =>
      review
        ? createPerGamePlaylistOperations({
            review,
            askName,
            confirm: (question) => latest.current.confirm(question),
            leavePlaylistModes: () => latest.current.leavePlaylistModes(),
            openLibraryGame: (game) => latest.current.openLibraryGame(game),
            openExport: (sourceId) => latest.current.openExport(sourceId),
            openExportSettings: () => latest.current.openExportSettings(),
          })
        : inertOperations,
    [review, askName],
  );

  return {
    ...operations,
    namePrompt,
    changeName: useCallback((value: string) => setNamePrompt((prompt) => (prompt ? { value } : prompt)), []),
    completeName,
  };
}
