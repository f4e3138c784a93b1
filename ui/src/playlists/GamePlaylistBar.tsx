import { useMemo } from "react";
import type { ReviewRowSets, ReviewState } from "../review/reviewController";
import { isPlayableRow } from "../review/playableRows";
import { gamePlaylistPosition, noClipSelectedLabel, selectedClipLabel } from "./gamePlaylists";
import { PlaylistEditorBar } from "./PlaylistEditorBar";
import type { PerGamePlaylistOperations } from "./perGamePlaylists";

export interface GamePlaylistBarProps {
  /** The review's state and row sets; null with no game open (the bar is then inert). */
  state: ReviewState | null;
  rowSets: ReviewRowSets | null;
  operations: PerGamePlaylistOperations;
  isVideoExportAvailable: boolean;
}

const noPlaylists: never[] = [];

/** The playlist editor bar of the open game, its inputs read from the review. */
export function GamePlaylistBar({ state, rowSets, operations, isVideoExportAvailable }: GamePlaylistBarProps) {
  const playlists = state?.gameOverlay?.playlists ?? noPlaylists;
  const active = state?.activePlaylistId ? (playlists.find((playlist) => playlist.id === state.activePlaylistId) ?? null) : null;
  const selectedRowId = state?.selectedRowId ?? "";
  const label = useMemo(
    () =>
      rowSets
        ? selectedClipLabel({ selectedRowId, navigationRows: rowSets.navigationRows, playableRows: rowSets.playableRows, rows: rowSets.rows })
        : noClipSelectedLabel,
    [rowSets, selectedRowId],
  );
  const selectedRow = rowSets?.rows.find((row) => row.id === selectedRowId);
  const isEmptyState = !state || state.loadedGame.gameFolder === "";
  return (
    <PlaylistEditorBar
      playlists={playlists}
      activePlaylist={active}
      selectedClipLabel={label}
      canUseSelectedClip={selectedRow !== undefined && isPlayableRow(selectedRow)}
      activePlaylistPosition={gamePlaylistPosition(active, selectedRowId)}
      activePlaylistClipCount={active?.clipIds.length ?? 0}
      isEmptyState={isEmptyState}
      isVideoExportAvailable={isVideoExportAvailable}
      onAddSelected={(target) => void operations.addSelected(target)}
      onCreateFromSelected={() => void operations.createFromSelected()}
      onRenameActive={() => void operations.renameActive()}
      onRemoveSelected={() => void operations.removeSelected()}
      onMoveSelected={(direction) => void operations.moveSelected(direction)}
      onExportActivePlaylistVideo={operations.exportActive}
      onConfigureFfmpeg={operations.setUpFfmpeg}
    />
  );
}
