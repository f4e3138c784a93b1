// The review table's inputs and callbacks.
import type { QuickFilterKey, QuickFilterState } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import type { RefObject } from "react";
import type { CrossGameRow, PlaylistAction, RowAction, RowActionRequest } from "./tableCells";

/** A pending action for one row: its id (the item key in the cross-game lists) and what to do. */
export interface TableRowActionRequest extends RowActionRequest {
  rowId: string;
}

export interface ReviewTableProps {
  /** Accessible name of the table area; "Favorite clips" in the cross-game lists, else "Import review table". */
  tableLabel?: string;
  filteredRows: readonly ReviewRow[];
  metadataColumns: readonly string[];
  /** Given only in the cross-game lists: the item beside each row of filteredRows, by position. */
  crossGameRows?: readonly CrossGameRow[];
  /** The selected row's id (the item key in the cross-game lists). */
  selectedRowId: string;
  selectedRowRef?: RefObject<HTMLTableRowElement | null>;
  tableWrapRef?: RefObject<HTMLElement | null>;
  clipSequenceByRowId: ReadonlyMap<string, number>;
  reviewRowCount: number;
  quickFilters: QuickFilterState;
  sportProfileId: string;
  manualSelectedClipIds: ReadonlySet<string>;
  visibleSelectableClipIds: readonly string[];
  isEditDataModeEnabled: boolean;
  isEmptyState?: boolean;
  emptyStateMessage?: string;
  playlistActions?: (row: ReviewRow) => readonly PlaylistAction[];
  requestedRowAction?: TableRowActionRequest | null;
  onRequestRowAction?: (row: ReviewRow, action: RowAction) => void;
  onToggleQuickFilter: (key: QuickFilterKey, value: string) => void;
  onToggleManualSelection: (row: ReviewRow, ticked: boolean) => void;
  onToggleVisibleManualSelection: (ids: readonly string[], ticked: boolean) => void;
  onRowClick: (row: ReviewRow) => void;
  onRowDoubleClick: (row: ReviewRow) => void;
  onFavoriteChange: (row: ReviewRow, favorite: boolean) => void;
  /** Answers false when the note could not be stored. */
  onNotesSave: (row: ReviewRow, text: string) => Promise<boolean> | boolean;
  onRemoveRow: (row: ReviewRow) => void;
  /** Answers true when the value is stored or unchanged, false otherwise. */
  onSaveCell: (row: ReviewRow, column: string, value: string) => Promise<boolean>;
}
