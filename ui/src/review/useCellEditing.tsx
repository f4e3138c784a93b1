// Editing a cell of the review table in Edit Data mode: the editor's draft, the keyboard moves
// between editable cells, and the row handlers the table gives every row.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { ReviewRow } from "../records/reviewRow";
import { isEditMoveKey, nextEditCell, type EditedCell, type EditMoveKey } from "./cellNavigation";
import { editableColumnsOf } from "./editableColumns";
import { isPlayableRow } from "./playableRows";
import type { RowHandlers } from "./ReviewTableRow";
import type { ReviewTableProps } from "./reviewTableProps";
import { scrollRowIntoView } from "./scrollRowIntoView";
import { cellValue } from "./tableCells";

export interface EditingState extends EditedCell {
  draftValue: string;
}

const cellKey = (rowId: string, column: string) => JSON.stringify([rowId, column]);

export interface CellEditingInputs {
  /** The table's latest inputs, read when a handler runs. */
  latest: RefObject<ReviewTableProps>;
  /** Each shown row's index by its key, as last rendered. */
  indexByKeyRef: RefObject<ReadonlyMap<string, number>>;
  /** The scrolling table area. */
  sectionRef: RefObject<HTMLElement | null>;
  filteredRows: readonly ReviewRow[];
  metadataColumns: readonly string[];
  sportProfileId: string;
  isEditDataModeEnabled: boolean;
  isCrossGame: boolean;
}

/** The cell being edited and the handlers of every row. */
export function useCellEditing(inputs: CellEditingInputs): { editing: EditingState | null; handlers: RowHandlers } {
  const { latest, indexByKeyRef, sectionRef, filteredRows, metadataColumns, sportProfileId, isEditDataModeEnabled, isCrossGame } = inputs;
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

  const moveEditor = useEditorMove({ latest, indexByKeyRef, sectionRef, editingRef, movePendingRef, movedFromRef, latestRow, saveValue, updateEditing });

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

  const handlers = useRowHandlers({ latest, editingRef, movedFromRef, moveEditor, saveValue, updateEditing });
  return { editing, handlers };
}

interface EditorMoveInputs {
  latest: RefObject<ReviewTableProps>;
  indexByKeyRef: RefObject<ReadonlyMap<string, number>>;
  sectionRef: RefObject<HTMLElement | null>;
  editingRef: RefObject<EditingState | null>;
  movePendingRef: RefObject<boolean>;
  movedFromRef: RefObject<string | null>;
  latestRow: (rowId: string) => ReviewRow | undefined;
  saveValue: (rowId: string, column: string, value: string) => Promise<boolean>;
  updateEditing: (next: EditingState | null) => void;
}

/** Saves the edited cell and moves the editor to the cell a key names. */
function useEditorMove(inputs: EditorMoveInputs): (key: EditMoveKey, shiftKey: boolean) => Promise<void> {
  const { latest, indexByKeyRef, sectionRef, editingRef, movePendingRef, movedFromRef, latestRow, saveValue, updateEditing } = inputs;
  return useCallback(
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
      // The next row's selection and its editor are drawn in one pass, so that no frame shows
      // the one without the other.
      flushSync(() => {
        latest.current.onRowClick(nextRow);
        movedFromRef.current = cellKey(current.rowId, current.column);
        updateEditing({
          rowId: target.rowId,
          column: target.column,
          entryStartColumn: current.entryStartColumn,
          draftValue: cellValue(nextRow, target.column),
        });
      });
    },
    [latestRow, saveValue, updateEditing],
  );
}

interface RowHandlerInputs {
  latest: RefObject<ReviewTableProps>;
  editingRef: RefObject<EditingState | null>;
  movedFromRef: RefObject<string | null>;
  moveEditor: (key: EditMoveKey, shiftKey: boolean) => Promise<void>;
  saveValue: (rowId: string, column: string, value: string) => Promise<boolean>;
  updateEditing: (next: EditingState | null) => void;
}

/** The handlers every row gets, the same for the table's life while the editing's functions stay. */
function useRowHandlers({ latest, editingRef, movedFromRef, moveEditor, saveValue, updateEditing }: RowHandlerInputs): RowHandlers {
  return useMemo<RowHandlers>(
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
}
