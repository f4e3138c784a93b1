import { useEffect, useRef, useState, type FormEvent } from "react";
import { globalPlaylistNameError } from "../data/savedPlaylists";
import { errorMessageText } from "../primitives/errors";
import { Dialog } from "../primitives/Dialog";
import { clipReferenceKey, maxPlaylistNameLength, type SavedPlaylist } from "../records/savedPlaylist";
import type { GlobalPlaylistDialogRequest, GlobalPlaylistSaveRequest } from "./globalPlaylistDialogRequest";
import "./playlists.css";

export interface GlobalPlaylistDialogProps {
  request: GlobalPlaylistDialogRequest;
  playlists: readonly SavedPlaylist[];
  onCancel(): void;
  /** Saves; a failure's text is shown in the dialog. The caller closes the dialog on success. */
  onSave(request: GlobalPlaylistSaveRequest): Promise<void>;
}

export const playlistSaveFailedText = "Could not save the playlist. Try again.";

type Mode = "naming" | "choosing";

/** Creates and renames saved playlists, and adds a clip to one of them. */
export function GlobalPlaylistDialog({ request, playlists, onCancel, onSave }: GlobalPlaylistDialogProps) {
  const [mode, setMode] = useState<Mode>(request.kind === "add" ? "choosing" : "naming");
  const renamed = request.kind === "rename" ? playlists.find((playlist) => playlist.id === request.playlistId) : undefined;
  const [name, setName] = useState(renamed?.name ?? "");
  const [error, setError] = useState("");
  const [isSaving, setIsSaving] = useState(false);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const choicesRef = useRef<HTMLDivElement | null>(null);
  const newPlaylistRef = useRef<HTMLButtonElement | null>(null);

  const item = request.kind === "add" ? request.item : null;
  const itemKey = item ? clipReferenceKey(item) : "";
  const holdsItem = (playlist: SavedPlaylist) => item !== null && playlist.items.some((entry) => clipReferenceKey(entry) === itemKey);

  // On opening and on each switch of mode the first control of the mode takes the focus.
  useEffect(() => {
    if (mode === "naming") {
      inputRef.current?.focus();
      return;
    }
    const first = choicesRef.current?.querySelector<HTMLButtonElement>("button:not(:disabled)");
    (first ?? newPlaylistRef.current)?.focus();
  }, [mode]);

  const title = request.kind === "rename" ? "Rename Playlist" : mode === "choosing" ? "Add to Playlist" : "New Playlist";

  async function save(saveRequest: GlobalPlaylistSaveRequest) {
    setError("");
    setIsSaving(true);
    try {
      await onSave(saveRequest);
    } catch (failure) {
      setError(errorMessageText(failure) || playlistSaveFailedText);
    } finally {
      setIsSaving(false);
    }
  }

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (mode !== "naming" || isSaving) return;
    const trimmed = name.trim();
    const nameError = globalPlaylistNameError(trimmed, playlists, renamed?.id ?? null);
    if (nameError !== "") {
      setError(nameError);
      return;
    }
    void save({ name: trimmed, playlistId: request.kind === "rename" ? request.playlistId : null, item });
  };

  return (
    <Dialog
      titleId="global-playlist-dialog-title"
      className="playlist-name-dialog global-playlist-dialog"
      onClose={onCancel}
      isBusy={isSaving}
      closeOnBackdrop
      onSubmit={submit}
    >
      <header className="playlist-name-dialog-header">
        <h2 id="global-playlist-dialog-title">{title}</h2>
      </header>
      {mode === "naming" ? (
        <label className="playlist-name-field">
          <span>Playlist name</span>
          <input
            ref={inputRef}
            type="text"
            value={name}
            maxLength={maxPlaylistNameLength}
            disabled={isSaving}
            onChange={(event) => {
              setName(event.target.value);
              setError("");
            }}
          />
        </label>
      ) : (
        <>
          <div className="global-playlist-choices" ref={choicesRef}>
            {playlists.map((playlist) => {
              const isIn = holdsItem(playlist);
              return (
                <button
                  key={playlist.id}
                  type="button"
                  className="secondary-button global-playlist-choice"
                  title={playlist.name}
                  disabled={isSaving || isIn}
                  onClick={() => void save({ name: null, playlistId: playlist.id, item })}
                >
                  <span className="global-playlist-choice-name">{playlist.name}</span>
                  <small>{isIn ? "Already in playlist" : `${playlist.items.length} clips`}</small>
                </button>
              );
            })}
          </div>
          <button
            ref={newPlaylistRef}
            type="button"
            className="secondary-button global-playlist-new"
            disabled={isSaving}
            onClick={() => {
              setError("");
              setMode("naming");
            }}
          >
            New Playlist...
          </button>
        </>
      )}
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="playlist-name-actions">
        <button type="button" className="secondary-button" disabled={isSaving} onClick={onCancel}>
          Cancel
        </button>
        {mode === "naming" ? (
          <button type="submit" className="primary-button" disabled={isSaving || name.trim() === ""}>
            {isSaving ? "Saving..." : "Save Playlist"}
          </button>
        ) : null}
      </div>
    </Dialog>
  );
}
