import { useEffect, useRef, type FormEvent } from "react";
import { Dialog } from "../primitives/Dialog";
import "./playlists.css";

export interface NamePlaylistDialogProps {
  value: string;
  onChange(value: string): void;
  onCancel(): void;
  onSave(value: string): void;
}

/** Asks for the name of a per-game playlist. */
export function NamePlaylistDialog({ value, onChange, onCancel, onSave }: NamePlaylistDialogProps) {
  const inputRef = useRef<HTMLInputElement | null>(null);
  useEffect(() => {
    inputRef.current?.select();
  }, []);
  const isBlank = value.trim() === "";
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!isBlank) onSave(value.trim());
  };
  return (
    <Dialog
      titleId="name-playlist-title"
      className="playlist-name-dialog"
      aria-label="Name playlist"
      onClose={onCancel}
      closeOnBackdrop
      initialFocusRef={inputRef}
      onSubmit={submit}
    >
      <header className="playlist-name-dialog-header">
        <div>
          <p className="eyebrow">Velic Zizi</p>
          <h2 id="name-playlist-title">Name playlist</h2>
        </div>
        <button type="button" className="tertiary-button app-info-close" aria-label="Cancel naming playlist" title="Cancel" onClick={onCancel}>
          Cancel
        </button>
      </header>
      <label className="playlist-name-field">
        <span>Playlist name</span>
        <input ref={inputRef} type="text" placeholder="Playlist name" value={value} onChange={(event) => onChange(event.target.value)} />
      </label>
      <div className="playlist-name-actions">
        <button type="button" className="secondary-button" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="primary-button" disabled={isBlank}>
          Save
        </button>
      </div>
    </Dialog>
  );
}
