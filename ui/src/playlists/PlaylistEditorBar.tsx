import { useEffect, useState } from "react";
import type { GamePlaylist } from "../records/gameData";
import "./playlists.css";

export interface PlaylistEditorBarProps {
  playlists: readonly GamePlaylist[];
  activePlaylist: GamePlaylist | null;
  /** "Clip <n>", or "No clip selected". */
  selectedClipLabel: string;
  canUseSelectedClip: boolean;
  /** The selected row's 1-based position in the active playlist, or null. */
  activePlaylistPosition: number | null;
  activePlaylistClipCount: number;
  /** No game open: every control is disabled. */
  isEmptyState: boolean;
  isVideoExportAvailable: boolean;
  onAddSelected(targetPlaylistId: string): void;
  onCreateFromSelected(): void;
  onRenameActive(): void;
  onRemoveSelected(): void;
  onMoveSelected(direction: 1 | -1): void;
  onExportActivePlaylistVideo(): void;
  onConfigureFfmpeg?: () => void;
}

/** The per-game playlist bar above the review table. */
export function PlaylistEditorBar(props: PlaylistEditorBarProps) {
  const { playlists, activePlaylist, isEmptyState } = props;
  const [targetId, setTargetId] = useState(playlists[0]?.id ?? "");
  // The target falls back to the first playlist whenever the chosen one is gone.
  const target = playlists.some((playlist) => playlist.id === targetId) ? targetId : (playlists[0]?.id ?? "");
  useEffect(() => {
    if (target !== targetId) setTargetId(target);
  }, [target, targetId]);

  const position = props.activePlaylistPosition;
  const count = props.activePlaylistClipCount;
  return (
    <section className="playlist-editor-bar" data-tour-id="playlist-editor" aria-label="Playlist editor">
      <div className="playlist-editor-summary">
        <span className="playlist-editor-label">Playlist</span>
        {activePlaylist ? (
          <>
            <strong title={activePlaylist.name}>{activePlaylist.name}</strong>
            <span className="playlist-editor-count">{position !== null ? `${position} of ${count}` : `${count} clips`}</span>
          </>
        ) : (
          <>
            <strong>{props.canUseSelectedClip ? props.selectedClipLabel : "Select a clip"}</strong>
            <span className="playlist-editor-count">Add the selected clip to a cutup.</span>
          </>
        )}
      </div>
      <div className="playlist-editor-actions">
        {activePlaylist ? (
          <>
            <button type="button" className="secondary-button" disabled={isEmptyState} onClick={props.onRenameActive}>
              Rename
            </button>
            <button
              type="button"
              className="secondary-button"
              title="Choose how to export this saved playlist"
              disabled={isEmptyState || count === 0}
              onClick={props.onExportActivePlaylistVideo}
            >
              Export Zizi
            </button>
            {!props.isVideoExportAvailable && props.onConfigureFfmpeg ? (
              <button type="button" className="secondary-button" disabled={isEmptyState} onClick={props.onConfigureFfmpeg}>
                Set Up FFmpeg
              </button>
            ) : null}
            <button
              type="button"
              className="secondary-button"
              title="Move selected playlist clip up"
              disabled={isEmptyState || position === null || position <= 1}
              onClick={() => props.onMoveSelected(-1)}
            >
              Move up
            </button>
            <button
              type="button"
              className="secondary-button"
              title="Move selected playlist clip down"
              disabled={isEmptyState || position === null || position >= count}
              onClick={() => props.onMoveSelected(1)}
            >
              Move down
            </button>
            <button
              type="button"
              className="secondary-button danger-subtle"
              title="Remove selected clip from this playlist"
              disabled={isEmptyState || position === null}
              onClick={props.onRemoveSelected}
            >
              Remove selected
            </button>
          </>
        ) : (
          <>
            {playlists.length > 0 ? (
              <label className="playlist-target-control">
                <span>Add to</span>
                <select
                  aria-label="Choose target playlist"
                  value={target}
                  disabled={isEmptyState}
                  onChange={(event) => setTargetId(event.target.value)}
                >
                  {playlists.map((playlist) => (
                    <option key={playlist.id} value={playlist.id}>
                      {playlist.name}
                    </option>
                  ))}
                </select>
              </label>
            ) : null}
            {playlists.length > 0 ? (
              <button type="button" className="secondary-button" disabled={isEmptyState || target === ""} onClick={() => props.onAddSelected(target)}>
                Add selected
              </button>
            ) : null}
            <button type="button" className="secondary-button" disabled={isEmptyState} onClick={props.onCreateFromSelected}>
              New playlist from selected
            </button>
          </>
        )}
      </div>
    </section>
  );
}
