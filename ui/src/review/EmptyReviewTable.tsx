// The review table as the empty workspace shows it: no rows, the columns the coach has chosen to
// show, nothing to select or edit.
import { useMemo } from "react";
import { createEmptyQuickFilters, type QuickFilterState } from "../breakdown/footballFilters";
import type { SportProfileId } from "../records/sportProfileId";
import { reviewColumnList } from "./columnList";
import { loadColumnVisibility, visibleColumns, type ColumnVisibilityPrefs } from "./columnVisibility";
import { emptyLoadedGame } from "./loadedGame";
import { ReviewTable } from "./ReviewTable";

export interface EmptyReviewTableProps {
  sportProfileId: SportProfileId;
  /** The column choices held by the review; read from local storage when not given. */
  columnVisibility?: ColumnVisibilityPrefs;
  quickFilters?: QuickFilterState;
}

const noop = () => {};
const noIds = new Set<string>();

export function EmptyReviewTable({ sportProfileId, columnVisibility, quickFilters }: EmptyReviewTableProps) {
  const columns = useMemo(
    () => visibleColumns(reviewColumnList(emptyLoadedGame, null, sportProfileId), columnVisibility ?? loadColumnVisibility(), sportProfileId),
    [columnVisibility, sportProfileId],
  );
  const filters = useMemo(() => quickFilters ?? createEmptyQuickFilters(), [quickFilters]);
  return (
    <ReviewTable
      filteredRows={[]}
      metadataColumns={columns}
      selectedRowId=""
      clipSequenceByRowId={new Map()}
      reviewRowCount={0}
      quickFilters={filters}
      sportProfileId={sportProfileId}
      manualSelectedClipIds={noIds}
      visibleSelectableClipIds={[]}
      isEditDataModeEnabled={false}
      isEmptyState
      emptyStateMessage="Add a game to populate the review table."
      onToggleQuickFilter={noop}
      onToggleManualSelection={noop}
      onToggleVisibleManualSelection={noop}
      onRowClick={noop}
      onRowDoubleClick={noop}
      onFavoriteChange={noop}
      onNotesSave={() => false}
      onRemoveRow={noop}
      onSaveCell={async () => false}
    />
  );
}
