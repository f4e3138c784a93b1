import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from "react";
import "./review.css";
import { ReviewTableHeader } from "./ReviewTableHeader";
import { ReviewTableRow } from "./ReviewTableRow";
import type { ReviewTableProps } from "./reviewTableProps";
import { windowSlots } from "./rowWindow";
import { useCellEditing } from "./useCellEditing";
import { useRowWindow } from "./useRowWindow";

export type { ReviewTableProps, TableRowActionRequest } from "./reviewTableProps";

/** The same list as last time while its names are the same, so that rows given it need not render again. */
function useSameList(list: readonly string[]): readonly string[] {
  const kept = useRef(list);
  const previous = kept.current;
  if (previous !== list && (previous.length !== list.length || previous.some((name, index) => name !== list[index]))) kept.current = list;
  return kept.current;
}

/** The element's height, measured again whenever it changes size. */
function useElementHeight(ref: RefObject<HTMLElement | null>): number {
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => setHeight(element.getBoundingClientRect().height);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return height;
}

/**
 * The review table: a controlled, windowed table of review rows. It keeps only its editing state;
 * everything else comes in through its inputs, and every change goes out through its callbacks.
 */
function ReviewTableView(props: ReviewTableProps) {
  const { filteredRows, crossGameRows, selectedRowId, isEditDataModeEnabled, sportProfileId } = props;
  const isCrossGame = crossGameRows !== undefined;
  const isEmptyState = props.isEmptyState === true;
  const tableLabel = props.tableLabel ?? (isCrossGame ? "Favorite clips" : "Import review table");
  const metadataColumns = useSameList(props.metadataColumns);
  const latest = useRef(props);
  latest.current = props;

  const sectionRef = useRef<HTMLElement | null>(null);
  const { tableWrapRef } = props;
  const attachSection = useCallback(
    (element: HTMLElement | null) => {
      sectionRef.current = element;
      if (tableWrapRef) tableWrapRef.current = element;
    },
    [tableWrapRef],
  );

  const rowKeyAt = useCallback((index: number) => crossGameRows?.[index]?.key ?? filteredRows[index]?.id ?? "", [crossGameRows, filteredRows]);
  // The keys in order: the same list while an edit changes rows' data and not which rows show.
  const rowKeys = useSameList(useMemo(() => filteredRows.map((_row, index) => rowKeyAt(index)), [filteredRows, rowKeyAt]));
  const indexByKey = useMemo(() => {
    const indices = new Map<string, number>();
    rowKeys.forEach((key, index) => indices.set(key, index));
    return indices;
  }, [rowKeys]);
  const indexByKeyRef = useRef(indexByKey);
  indexByKeyRef.current = indexByKey;


  const { editing, handlers } = useCellEditing({
    latest,
    indexByKeyRef,
    sectionRef,
    filteredRows,
    metadataColumns,
    sportProfileId,
    isEditDataModeEnabled,
    isCrossGame,
  });

  // ---- Windowing --------------------------------------------------------------------------
  const headerRef = useRef<HTMLTableSectionElement>(null);
  const headerHeight = useElementHeight(headerRef);

  const range = useRowWindow(sectionRef, filteredRows.length, headerHeight, rowKeys);
  const selectedIndex = indexByKey.get(selectedRowId);
  const editingIndex = editing ? indexByKey.get(editing.rowId) : undefined;
  const slots = windowSlots(
    filteredRows.length,
    range,
    [selectedIndex, editingIndex].filter((index): index is number => index !== undefined),
  );

  const rowEditing = useMemo(() => (editing ? { column: editing.column, draftValue: editing.draftValue } : null), [editing]);
  const requested = props.requestedRowAction ?? null;
  const columnCount = metadataColumns.length + 5;

  const header = (
    <ReviewTableHeader
      metadataColumns={metadataColumns}
      sportProfileId={sportProfileId}
      quickFilters={props.quickFilters}
      isCrossGame={isCrossGame}
      isEmptyState={isEmptyState}
      visibleSelectableClipIds={props.visibleSelectableClipIds}
      manualSelectedClipIds={props.manualSelectedClipIds}
      onToggleQuickFilter={props.onToggleQuickFilter}
      onToggleVisibleManualSelection={props.onToggleVisibleManualSelection}
    />
  );

  // ---- Body -------------------------------------------------------------------------------
  let body: ReactNode;
  if (filteredRows.length === 0) {
    const message =
      props.reviewRowCount > 0 ? "No rows match the current filters." : props.emptyStateMessage || "This game has no review rows yet.";
    body = (
      <tr aria-rowindex={2}>
        <td className="empty-state" colSpan={columnCount}>
          {message}
        </td>
      </tr>
    );
  } else {
    body = slots.map((slot) => {
      if (slot.kind === "spacer") {
        return (
          <tr key={slot.key} className="review-spacer-row" aria-hidden="true">
            <td colSpan={columnCount} style={{ height: slot.height }} />
          </tr>
        );
      }
      const row = filteredRows[slot.index]!;
      const key = rowKeyAt(slot.index);
      return (
        <ReviewTableRow
          key={key}
          row={row}
          ariaRowIndex={slot.index + 2}
          crossGame={crossGameRows?.[slot.index]}
          clipSequence={props.clipSequenceByRowId.get(row.id)}
          isSelected={key === selectedRowId}
          isTicked={props.manualSelectedClipIds.has(row.id)}
          metadataColumns={metadataColumns}
          sportProfileId={sportProfileId}
          isEditDataModeEnabled={isEditDataModeEnabled}
          editing={editing?.rowId === row.id ? rowEditing : null}
          requestedAction={requested?.rowId === key ? requested : null}
          offersPlaylistActions={props.playlistActions !== undefined}
          handlers={handlers}
        />
      );
    });
  }

  return (
    <div className="table-frame">
      <section ref={attachSection} className={isEmptyState ? "table-wrap empty-review-table" : "table-wrap"} aria-label={tableLabel}>
        <table className="review-table" aria-rowcount={Math.max(filteredRows.length, 1) + 1}>
          <thead ref={headerRef}>{header}</thead>
          <tbody>{body}</tbody>
        </table>
      </section>
    </div>
  );
}

/** The review table; it renders again only when one of its inputs changes. */
export const ReviewTable = memo(ReviewTableView);
