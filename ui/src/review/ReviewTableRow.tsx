import { memo, type KeyboardEvent, type MouseEvent } from "react";
import type { ReviewRow } from "../records/reviewRow";
import { editableColumnFor } from "./editableColumns";
import { clipLabel, isPlayableRow } from "./playableRows";
import { RowActionsMenu } from "./RowActionsMenu";
import {
  cellValue,
  crossGameCellValue,
  crossGameRowName,
  isFavoriteRow,
  isLocallyEdited,
  type CrossGameRow,
  type PlaylistAction,
  type RowAction,
  type RowActionRequest,
} from "./tableCells";
import { ReviewTableCell, type CellEditorHandlers } from "./ReviewTableCell";

/**
 * The table's callbacks for its rows. The table hands every row the same object for its whole
 * life, so that a row renders again only when its own inputs change.
 */
export interface RowHandlers extends CellEditorHandlers {
  rowClick: (row: ReviewRow) => void;
  rowDoubleClick: (row: ReviewRow) => void;
  favoriteChange: (row: ReviewRow, favorite: boolean) => void;
  toggleManualSelection: (row: ReviewRow, ticked: boolean) => void;
  notesSave: (row: ReviewRow, text: string) => Promise<boolean> | boolean;
  removeRow: (row: ReviewRow) => void;
  requestAction: (row: ReviewRow, action: RowAction) => void;
  /** The row's extra menu entries (the table reads its latest input). */
  playlistActionsFor: (row: ReviewRow) => readonly PlaylistAction[];
  /** Receives the selected row's element (null when it goes). */
  selectedRowElement: (element: HTMLTableRowElement | null) => void;
}

export interface ReviewTableRowProps {
  row: ReviewRow;
  /** The row's aria-rowindex: the header row is 1. */
  ariaRowIndex: number;
  /** In the cross-game lists: the item beside the row; undefined in a game's review. */
  crossGame: CrossGameRow | undefined;
  clipSequence: number | undefined;
  isSelected: boolean;
  isTicked: boolean;
  metadataColumns: readonly string[];
  sportProfileId: string;
  isEditDataModeEnabled: boolean;
  /** The editing state when a cell of this row is being edited, else null. */
  editing: { column: string; draftValue: string } | null;
  requestedAction: RowActionRequest | null;
  /** True when the table was given playlist actions. */
  offersPlaylistActions: boolean;
  handlers: RowHandlers;
}

const noSequence: ReadonlyMap<string, number> = new Map();
const stopEvent = (event: MouseEvent | KeyboardEvent) => event.stopPropagation();

function ReviewTableRowView(props: ReviewTableRowProps) {
  const { row, crossGame, clipSequence, isSelected, isTicked, metadataColumns, handlers } = props;
  const isCrossGame = crossGame !== undefined;
  const playable = isPlayableRow(row);
  const unavailable = crossGame?.unavailable === true;
  const sport = crossGame ? crossGame.sportProfileId : props.sportProfileId;
  const sequence = crossGame ? (crossGame.clipSequence ?? undefined) : clipSequence;
  const label = clipLabel(row, sequence === undefined ? noSequence : new Map([[row.id, sequence]]));
  const favorite = isFavoriteRow(row);
  const hasPlaylistActions = props.offersPlaylistActions && (playable || unavailable);
  const playlistActions = hasPlaylistActions ? handlers.playlistActionsFor(row) : [];
  const canEdit = !isCrossGame && props.isEditDataModeEnabled && playable;

  const rowEvents = isCrossGame
    ? {
        "aria-label": crossGameRowName(crossGame, row.playNumber),
        "data-source-path": crossGame.gamePath,
        tabIndex: 0,
        onKeyDown: (event: KeyboardEvent<HTMLTableRowElement>) => {
          if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
          event.preventDefault();
          event.stopPropagation();
          if (!unavailable) handlers.rowClick(row);
        },
      }
    : {};

  return (
    <tr
      ref={isSelected ? handlers.selectedRowElement : undefined}
      className={isSelected ? "review-row selected-row" : "review-row"}
      aria-current={isSelected ? "true" : undefined}
      aria-rowindex={props.ariaRowIndex}
      onClick={() => {
        if (!unavailable) handlers.rowClick(row);
      }}
      onDoubleClick={() => {
        if (!unavailable) handlers.rowDoubleClick(row);
      }}
      {...rowEvents}
    >
      <td className="review-control-column" onClick={stopEvent} onDoubleClick={stopEvent} onKeyDown={stopEvent}>
        <button
          type="button"
          className={favorite ? "favorite-toggle table-favorite-toggle active" : "favorite-toggle table-favorite-toggle"}
          disabled={!playable}
          aria-pressed={favorite}
          aria-label={favorite ? `Remove ${label} from favorites` : `Favorite ${label}`}
          title={favorite ? "Favorite clip" : "Mark as favorite"}
          onClick={() => handlers.favoriteChange(row, !favorite)}
        >
          {favorite ? "★" : "☆"}
        </button>
      </td>
      {isCrossGame ? null : (
        <td className="manual-select-column" onClick={stopEvent}>
          <input
            type="checkbox"
            checked={isTicked}
            disabled={!playable}
            aria-label={isTicked ? "Remove clip from manual playlist selection" : "Select clip for playlist"}
            title={playable ? "Select clip for playlist" : "Metadata-only rows cannot be added to playlists"}
            onChange={(event) => handlers.toggleManualSelection(row, event.target.checked)}
          />
        </td>
      )}
      <td>
        <span className="clip-number-cell">{sequence ?? "-"}</span>
        {row.rowKind === "sourceVideo" && row.sourceFileName ? (
          <span className="source-video-row-label" title={row.sourceFileName}>
            {row.sourceFileName}
          </span>
        ) : null}
      </td>
      <td>{row.playNumber ?? "-"}</td>
      {crossGame ? (
        <td className="source-film-cell" title={`${crossGame.gameName}\n${crossGame.gamePath}`}>
          <span className="source-film-name">
            <span>{crossGame.gameName}</span>
          </span>
          {unavailable ? <small>Unavailable · reconnect film and refresh</small> : null}
        </td>
      ) : null}
      {metadataColumns.map((column) => {
        const editable = canEdit ? editableColumnFor(column, sport) : null;
        return (
          <ReviewTableCell
            key={column}
            row={row}
            column={column}
            value={isCrossGame ? crossGameCellValue(row, column) : cellValue(row, column)}
            editable={editable}
            isLocallyEdited={isLocallyEdited(row, column)}
            draftValue={props.editing?.column === column ? props.editing.draftValue : null}
            handlers={handlers}
          />
        );
      })}
      <td className="review-control-column review-actions-column" onClick={stopEvent} onDoubleClick={stopEvent} onKeyDown={stopEvent}>
        {playable || hasPlaylistActions ? (
          <RowActionsMenu
            row={row}
            clipLabel={label}
            onNotesSave={handlers.notesSave}
            onRemoveRow={handlers.removeRow}
            onRequestAction={isCrossGame ? (action) => handlers.requestAction(row, action) : undefined}
            requestedAction={props.requestedAction}
            playlistActions={playlistActions}
            sourceUnavailable={unavailable}
          />
        ) : null}
      </td>
    </tr>
  );
}

/** One row of the review table; it renders again only when one of its own inputs changes. */
export const ReviewTableRow = memo(ReviewTableRowView);
