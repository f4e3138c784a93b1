// Where a key pressed in the inline cell editor moves the editor, like a spreadsheet: Tab and the
// side arrows stay in the row, Enter and the vertical arrows go to the previous or next shown
// playable row. Nothing wraps past either end.

export type EditMoveKey = "Tab" | "Enter" | "ArrowRight" | "ArrowLeft" | "ArrowDown" | "ArrowUp";

const editMoveKeys: readonly string[] = ["Tab", "Enter", "ArrowRight", "ArrowLeft", "ArrowDown", "ArrowUp"];

export function isEditMoveKey(key: string): key is EditMoveKey {
  return editMoveKeys.includes(key);
}

export interface EditedCell {
  rowId: string;
  column: string;
  /** The column where editing began with a click; Enter returns to it in the next row. */
  entryStartColumn: string;
}

export interface CellTarget {
  rowId: string;
  column: string;
}

/**
 * The next cell for a key, or null when there is none.
 * @param editableColumns the shown columns that Edit Data mode may change, in table order
 * @param rowIds the ids of the shown playable rows, in table order
 */
export function nextEditCell(
  cell: EditedCell,
  key: EditMoveKey,
  shiftKey: boolean,
  editableColumns: readonly string[],
  rowIds: readonly string[],
): CellTarget | null {
  const step = (list: readonly string[], current: string, offset: 1 | -1): string | null => {
    const index = list.indexOf(current);
    if (index < 0) return null;
    return list[index + offset] ?? null;
  };
  switch (key) {
    case "Tab":
    case "ArrowRight":
    case "ArrowLeft": {
      const offset = key === "ArrowLeft" || (key === "Tab" && shiftKey) ? -1 : 1;
      const column = step(editableColumns, cell.column, offset);
      return column === null ? null : { rowId: cell.rowId, column };
    }
    case "Enter":
    case "ArrowDown":
    case "ArrowUp": {
      const offset = key === "ArrowUp" || (key === "Enter" && shiftKey) ? -1 : 1;
      const rowId = step(rowIds, cell.rowId, offset);
      if (rowId === null) return null;
      if (key !== "Enter") return { rowId, column: cell.column };
      if (editableColumns.includes(cell.entryStartColumn)) return { rowId, column: cell.entryStartColumn };
      if (editableColumns.includes(cell.column)) return { rowId, column: cell.column };
      const first = editableColumns[0];
      return first === undefined ? null : { rowId, column: first };
    }
    default: {
      const unknownKey: never = key;
      return unknownKey;
    }
  }
}
