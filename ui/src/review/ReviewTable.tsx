import { observeElementRect, useVirtualizer } from "@tanstack/react-virtual";
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from "react";
import "./review.css";
import type { QuickFilterKey, QuickFilterState } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { isEditMoveKey, nextEditCell, type EditedCell, type EditMoveKey } from "./cellNavigation";
import { ColumnFilterHeader, isColumnFiltered } from "./ColumnFilterHeader";
import { editableColumnsOf } from "./editableColumns";
import { isPlayableRow } from "./playableRows";
import { ReviewTableRow, type RowHandlers } from "./ReviewTableRow";
import { windowSlots } from "./rowWindow";
import { scrollRowIntoView } from "./scrollRowIntoView";
import { reviewRowHeight } from "./scrollTarget";
import { cellValue, type CrossGameRow, type PlaylistAction, type RowAction, type RowActionRequest } from "./tableCells";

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

interface EditingState extends EditedCell {
  draftValue: string;
}

/** Rows drawn above and below the view while scrolling. */
const overscanRows = 12;
/** The view's height assumed before the table has been laid out. */
const unmeasuredViewportHeight = 600;

const observeRectOrAssume: typeof observeElementRect = (instance, callback) =>
  observeElementRect(instance, (rect) => callback(rect.height > 0 ? rect : { ...rect, height: unmeasuredViewportHeight }));

const cellKey = (rowId: string, column: string) => JSON.stringify([rowId, column]);

/** The same list as last time while its names are the same, so that rows given it need not render again. */
function useSameList(list: readonly string[]): readonly string[] {
  const kept = useRef(list);
  const previous = kept.current;
  if (previous !== list && (previous.length !== list.length || previous.some((name, index) => name !== list[index]))) kept.current = list;
  return kept.current;
}

/**
 * The review table: a controlled, windowed table of review rows. It keeps only its editing state;
 * everything else comes in through its inputs, and every change goes out through its callbacks.
 */
export function ReviewTable(props: ReviewTableProps) {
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

  // ---- Editing state ----------------------------------------------------------------------
  const [editing, setEditingState] = useState<EditingState | null>(null);
  const editingRef = useRef<EditingState | null>(null);
  const movedFromRef = useRef<string | null>(null);
  const movePendingRef = useRef(false);
  const updateEditing = useCallback((next: EditingState | null) => {
    editingRef.current = next;
    setEditingState(next);
  }, []);

  const latestRow = useCallback((rowId: string): ReviewRow | undefined => {
    const index = indexByKeyRef.current.get(rowId);
    return index === undefined ? undefined : latest.current.filteredRows[index];
  }, []);

  /** Saves a cell's value: false for a row that cannot be played, true without a write when nothing changed. */
  const saveValue = useCallback(
    async (rowId: string, column: string, value: string): Promise<boolean> => {
      const row = latestRow(rowId);
      if (!row || !isPlayableRow(row)) return false;
      if (value === cellValue(row, column)) return true;
      try {
        return (await latest.current.onSaveCell(row, column, value)) === true;
      } catch {
        return false;
      }
    },
    [latestRow],
  );

  const moveEditor = useCallback(
    async (key: EditMoveKey, shiftKey: boolean) => {
      const current = editingRef.current;
      if (!current || movePendingRef.current) return;
      const { filteredRows: rows, metadataColumns: columns, sportProfileId: sport } = latest.current;
      const target = nextEditCell(
        current,
        key,
        shiftKey,
        editableColumnsOf(columns, sport),
        rows.filter(isPlayableRow).map((row) => row.id),
      );
      // The editor that took the key; the move is given up when the focus leaves it while the
      // value is written (the user pressed something else, such as a row's actions), so that the
      // next editor never takes the focus from what the user went to.
      const editorElement = document.activeElement;
      movePendingRef.current = true;
      let saved: boolean;
      try {
        saved = await saveValue(current.rowId, current.column, current.draftValue);
      } finally {
        movePendingRef.current = false;
      }
      const now = editingRef.current;
      if (!saved || !target || now?.rowId !== current.rowId || now.column !== current.column || now.draftValue !== current.draftValue) return;
      if (document.activeElement !== editorElement) return;
      const nextRow = latestRow(target.rowId);
      if (!nextRow || !isPlayableRow(nextRow)) return;
      if (target.rowId !== current.rowId) {
        // Reveal the row before its editor takes the focus; an unmounted row is found by its index.
        const index = indexByKeyRef.current.get(target.rowId)!;
        const container = sectionRef.current;
        const element = container?.querySelector<HTMLElement>(`tr[aria-rowindex="${index + 2}"]`);
        scrollRowIntoView(container, element ?? index, "reveal");
      }
      latest.current.onRowClick(nextRow);
      movedFromRef.current = cellKey(current.rowId, current.column);
      updateEditing({
        rowId: target.rowId,
        column: target.column,
        entryStartColumn: current.entryStartColumn,
        draftValue: cellValue(nextRow, target.column),
      });
    },
    [latestRow, saveValue, updateEditing],
  );

  // The blur of the editor a keyboard move left behind has been ignored (or never came).
  useLayoutEffect(() => {
    movedFromRef.current = null;
  }, [editing?.rowId, editing?.column]);

  // Editing ends without saving when its row or column no longer qualifies; switching Edit Data
  // mode off saves the typed value first.
  useLayoutEffect(() => {
    const current = editingRef.current;
    if (!current) return;
    const row = latestRow(current.rowId);
    const qualifies = row !== undefined && isPlayableRow(row) && editableColumnsOf(metadataColumns, sportProfileId).includes(current.column);
    if (qualifies && isEditDataModeEnabled && !isCrossGame) return;
    if (qualifies) void saveValue(current.rowId, current.column, current.draftValue);
    updateEditing(null);
  }, [filteredRows, metadataColumns, sportProfileId, isEditDataModeEnabled, isCrossGame, latestRow, saveValue, updateEditing]);

  const handlers = useMemo<RowHandlers>(
    () => ({
      rowClick: (row) => latest.current.onRowClick(row),
      rowDoubleClick: (row) => latest.current.onRowDoubleClick(row),
      favoriteChange: (row, favorite) => latest.current.onFavoriteChange(row, favorite),
      toggleManualSelection: (row, ticked) => latest.current.onToggleManualSelection(row, ticked),
      notesSave: (row, text) => latest.current.onNotesSave(row, text),
      removeRow: (row) => latest.current.onRemoveRow(row),
      requestAction: (row, action) => latest.current.onRequestRowAction?.(row, action),
      playlistActionsFor: (row) => latest.current.playlistActions?.(row) ?? [],
      selectedRowElement: (element) => {
        const ref = latest.current.selectedRowRef;
        if (ref) ref.current = element;
      },
      startEditing: (row, column) => {
        latest.current.onRowClick(row);
        updateEditing({ rowId: row.id, column, entryStartColumn: column, draftValue: cellValue(row, column) });
      },
      changeDraft: (value) => {
        const current = editingRef.current;
        if (current) updateEditing({ ...current, draftValue: value });
      },
      editorKeyDown: (event: KeyboardEvent<HTMLElement>, rowId: string, column: string) => {
        const current = editingRef.current;
        if (!current || current.rowId !== rowId || current.column !== column) return;
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          updateEditing(null);
          return;
        }
        if (!isEditMoveKey(event.key) || event.nativeEvent.isComposing) return;
        event.preventDefault();
        event.stopPropagation();
        void moveEditor(event.key, event.shiftKey);
      },
      editorBlur: (event: FocusEvent<HTMLElement>, rowId: string, column: string) => {
        if (!event.currentTarget.isConnected) return;
        if (movedFromRef.current === cellKey(rowId, column)) {
          movedFromRef.current = null;
          return;
        }
        const current = editingRef.current;
        if (!current || current.rowId !== rowId || current.column !== column) return;
        const value = current.draftValue;
        void saveValue(rowId, column, value).then((saved) => {
          const now = editingRef.current;
          if (saved && now?.rowId === rowId && now.column === column && now.draftValue === value) updateEditing(null);
        });
      },
    }),
    [moveEditor, saveValue, updateEditing],
  );

  // ---- Windowing --------------------------------------------------------------------------
  const headerRef = useRef<HTMLTableSectionElement>(null);
  const [headerHeight, setHeaderHeight] = useState(0);
  useLayoutEffect(() => {
    const header = headerRef.current;
    if (!header) return;
    const measure = () => setHeaderHeight(header.getBoundingClientRect().height);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(header);
    return () => observer.disconnect();
  }, []);

  const virtualizer = useVirtualizer({
    count: filteredRows.length,
    getScrollElement: () => sectionRef.current,
    estimateSize: () => reviewRowHeight,
    overscan: overscanRows,
    paddingStart: headerHeight,
    getItemKey: rowKeyAt,
    observeElementRect: observeRectOrAssume,
    initialRect: { width: 0, height: unmeasuredViewportHeight },
  });
  const virtualItems = virtualizer.getVirtualItems();
  const range = virtualItems.length > 0 ? { start: virtualItems[0]!.index, end: virtualItems[virtualItems.length - 1]!.index } : null;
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

  // ---- Header -----------------------------------------------------------------------------
  const visibleIds = props.visibleSelectableClipIds;
  const allVisibleTicked = visibleIds.length > 0 && visibleIds.every((id) => props.manualSelectedClipIds.has(id));
  // Some but not all visible clips ticked: the header's box shows it as partly ticked.
  const someVisibleTicked = !allVisibleTicked && visibleIds.some((id) => props.manualSelectedClipIds.has(id));
  const header = (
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
    <section ref={attachSection} className={isEmptyState ? "table-wrap empty-review-table" : "table-wrap"} aria-label={tableLabel}>
      <table className="review-table" aria-rowcount={Math.max(filteredRows.length, 1) + 1}>
        <thead ref={headerRef}>{header}</thead>
        <tbody>{body}</tbody>
      </table>
    </section>
  );
}
