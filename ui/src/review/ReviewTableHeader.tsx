// The review table's header row: the favorite and tick columns, the clip and play numbers, and a
// quick filter for every column that offers one.
import type { QuickFilterKey, QuickFilterState } from "../breakdown/footballFilters";
import { ColumnFilterHeader, isColumnFiltered } from "./ColumnFilterHeader";

export interface ReviewTableHeaderProps {
  metadataColumns: readonly string[];
  sportProfileId: string;
  quickFilters: QuickFilterState;
  isCrossGame: boolean;
  isEmptyState: boolean;
  visibleSelectableClipIds: readonly string[];
  manualSelectedClipIds: ReadonlySet<string>;
  onToggleQuickFilter: (key: QuickFilterKey, value: string) => void;
  onToggleVisibleManualSelection: (ids: readonly string[], ticked: boolean) => void;
}

export function ReviewTableHeader(props: ReviewTableHeaderProps) {
  const { metadataColumns, sportProfileId, isCrossGame, isEmptyState } = props;
  const visibleIds = props.visibleSelectableClipIds;
  const allVisibleTicked = visibleIds.length > 0 && visibleIds.every((id) => props.manualSelectedClipIds.has(id));
  // Some but not all visible clips ticked: the header's box shows it as partly ticked.
  const someVisibleTicked = !allVisibleTicked && visibleIds.some((id) => props.manualSelectedClipIds.has(id));
  return (
    <tr aria-rowindex={1}>
      <th scope="col" className="review-control-column" aria-label="Favorite" title="Favorite">
        ☆
      </th>
      {isCrossGame ? null : (
        <th scope="col" className="manual-select-column">
          <input
            type="checkbox"
            checked={allVisibleTicked}
            ref={(box) => {
              if (box) box.indeterminate = someVisibleTicked;
            }}
            disabled={visibleIds.length === 0}
            aria-label={allVisibleTicked ? "Clear visible selected clips" : "Select visible clips"}
            title={allVisibleTicked ? "Clear visible selected clips" : "Select visible clips"}
            onChange={(event) => props.onToggleVisibleManualSelection(visibleIds, event.target.checked)}
          />
        </th>
      )}
      <th scope="col">Clip #</th>
      <th scope="col">Play #</th>
      {isCrossGame ? <th scope="col">Source Zizi</th> : null}
      {metadataColumns.map((column) => (
        <th key={column} scope="col" className={isColumnFiltered(column, sportProfileId, props.quickFilters) ? "filtered-column" : undefined}>
          <ColumnFilterHeader
            column={column}
            sportProfileId={sportProfileId}
            quickFilters={props.quickFilters}
            isPlain={isCrossGame || isEmptyState}
            onToggleQuickFilter={props.onToggleQuickFilter}
          />
        </th>
      ))}
      <th scope="col" className="review-control-column review-actions-column">
        Actions
      </th>
    </tr>
  );
}
