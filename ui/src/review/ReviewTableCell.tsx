import type { FocusEvent, KeyboardEvent, MouseEvent } from "react";
import type { ReviewRow } from "../records/reviewRow";
import type { EditableColumn } from "./editableColumns";
import { InlineCellEditor } from "./InlineCellEditor";

/** What the cell being edited reports to the table, which owns the editing state. */
export interface CellEditorHandlers {
  startEditing: (row: ReviewRow, column: string) => void;
  changeDraft: (value: string) => void;
  editorKeyDown: (event: KeyboardEvent<HTMLElement>, rowId: string, column: string) => void;
  editorBlur: (event: FocusEvent<HTMLElement>, rowId: string, column: string) => void;
}

export interface ReviewTableCellProps {
  row: ReviewRow;
  column: string;
  value: string;
  /** The column's editable field when Edit Data mode may change this cell now, else null. */
  editable: EditableColumn | null;
  isLocallyEdited: boolean;
  /** The editor's text while this cell is being edited, else null. */
  draftValue: string | null;
  handlers: CellEditorHandlers;
}

const stopClick = (event: MouseEvent) => event.stopPropagation();

/** One breakdown cell: its value, a click target that starts editing, or the editor itself. */
export function ReviewTableCell({ row, column, value, editable, isLocallyEdited, draftValue, handlers }: ReviewTableCellProps) {
  const isEditing = draftValue !== null && editable !== null;
  const className = [editable ? "editable-table-cell" : "", isEditing ? "editing" : "", isLocallyEdited ? "locally-edited" : ""]
    .filter(Boolean)
    .join(" ");
  if (isEditing) {
    return (
      <td className={className} onClick={stopClick} onDoubleClick={stopClick}>
        <InlineCellEditor
          column={column}
          editable={editable}
          value={draftValue}
          onChange={handlers.changeDraft}
          onKeyDown={(event) => handlers.editorKeyDown(event, row.id, column)}
          onBlur={(event) => handlers.editorBlur(event, row.id, column)}
        />
      </td>
    );
  }
  if (editable) {
    return (
      <td
        className={className}
        title={isLocallyEdited ? "Velic Zizi edit" : "Click to edit"}
        onClick={(event) => {
          event.stopPropagation();
          handlers.startEditing(row, column);
        }}
      >
        <span className="editable-cell-value">{value}</span>
      </td>
    );
  }
  return (
    <td className={className || undefined} title={isLocallyEdited ? "Velic Zizi edit" : undefined}>
      {value}
    </td>
  );
}
