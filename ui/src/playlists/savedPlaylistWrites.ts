// Saved cross-game playlists are written one change at a time: each waits for the previous one
// to settle, takes the automatic snapshot, then goes through the settings file's write chain.
import { applyGlobalPlaylistChange, createGlobalPlaylist, indexOfClipReference, type SavedPlaylistOperation } from "../data/savedPlaylists";
import type { ClipReference, SavedPlaylist } from "../records/savedPlaylist";
import type { SnapshotReason } from "../records/snapshotReason";
import type { WorkspaceSettings, WorkspaceSettingsChange } from "../records/workspaceSettings";

export const alreadyInPlaylistText = "Already in playlist.";

export interface SavedPlaylistWriteDependencies {
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<unknown>;
  updateWorkspaceSettings(change: WorkspaceSettingsChange): Promise<WorkspaceSettings>;
  /** The settings as written; the root component keeps them. */
  onWritten(settings: WorkspaceSettings): void;
}

/** One change of the saved playlists, applied to the stored list when its write runs. */
export type SavedPlaylistsChange = (playlists: readonly SavedPlaylist[]) => SavedPlaylist[];

export type SavedPlaylistWrite = (change: SavedPlaylistsChange) => Promise<WorkspaceSettings>;

/** The chain of saved-playlist writes; the chain goes on after a failure, the caller gets it. */
export function createSavedPlaylistWriteChain(dependencies: SavedPlaylistWriteDependencies): SavedPlaylistWrite {
  let tail: Promise<unknown> = Promise.resolve();
  return (change) => {
    const write = tail.then(async () => {
      try {
        await dependencies.takeAutomaticSnapshot("beforeMetadataChange");
      } catch {
        // A snapshot never blocks the change.
      }
      const settings = await dependencies.updateWorkspaceSettings((current) => ({ ...current, globalPlaylists: change(current.globalPlaylists) }));
      dependencies.onWritten(settings);
      return settings;
    });
    tail = write.catch(() => undefined);
    return write;
  };
}

/** What the saved-playlist dialog saves: a name, a playlist, a clip, or a combination. */
export interface SaveFromDialogRequest {
  name: string | null;
  playlistId: string | null;
  item: ClipReference | null;
}

/** The change a dialog request makes: add to a playlist, rename one, or append a new one. */
export function dialogChange(request: SaveFromDialogRequest): SavedPlaylistsChange {
  return (playlists) => {
    if (request.playlistId !== null) {
      if (request.name === null) {
        const playlist = playlists.find((candidate) => candidate.id === request.playlistId);
        if (playlist && request.item && indexOfClipReference(playlist.items, request.item) >= 0) throw new Error(alreadyInPlaylistText);
        if (!request.item) return [...playlists];
        return applyGlobalPlaylistChange(playlists, request.playlistId, { kind: "add", item: request.item });
      }
      return applyGlobalPlaylistChange(playlists, request.playlistId, { kind: "rename", name: request.name });
    }
    return [...playlists, createGlobalPlaylist(playlists, request.name ?? "", request.item)];
  };
}

/** The change of one operation on a saved playlist. */
export function operationChange(playlistId: string, operation: SavedPlaylistOperation): SavedPlaylistsChange {
  return (playlists) => applyGlobalPlaylistChange(playlists, playlistId, operation);
}

/** The status text after a saved-playlist operation succeeded. */
export function operationDoneText(operation: SavedPlaylistOperation): string {
  switch (operation.kind) {
    case "move":
      return "Playlist order updated.";
    case "remove":
      return "Removed from playlist.";
    case "delete":
      return "Playlist deleted.";
    case "rename":
      return "Playlist saved.";
    case "add":
      return "Added to playlist.";
    default: {
      const unknownOperation: never = operation;
      return unknownOperation;
    }
  }
}

/** The question asked before a saved playlist is deleted. */
export function deleteSavedPlaylistQuestion(name: string): string {
  return `Delete playlist "${name}"? Your clips, favorites, notes and film will stay unchanged.`;
}
