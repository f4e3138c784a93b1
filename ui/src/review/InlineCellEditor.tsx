import { useLayoutEffect, useRef, type FocusEvent, type KeyboardEvent } from "react";
import type { EditableColumn } from "./editableColumns";

export interface InlineCellEditorProps {
  /** The metadata column's name, for the accessible name "Edit <column>". */
  column: string;
  editable: EditableColumn;
  value: string;
  onChange: (value: string) => void;
  onKeyDown: (event: KeyboardEvent<HTMLInputElement | HTMLSelectElement>) => void;
  onBlur: (event: FocusEvent<HTMLInputElement | HTMLSelectElement>) => void;
}

/**
 * The editor of the cell being edited: a drop-down for a column with options ("-" first, for no
 * value), else a one-line text field. It takes the focus when it appears; a text field also
 * selects its whole text.
 */
export function InlineCellEditor({ column, editable, value, onChange, onKeyDown, onBlur }: InlineCellEditorProps) {
  const field = useRef<HTMLInputElement & HTMLSelectElement>(null);
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    if (element instanceof HTMLInputElement) element.select();
  }, []);
  const label = `Edit ${column}`;
  if (editable.type === "select") {
    return (
      <select
        ref={field}
        className="inline-cell-editor"
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={onBlur}
      >
        <option value="">-</option>
        {(editable.options ?? []).map((option) => (
          <option key={option} value={option}>
            {option}
          </option>
        ))}
      </select>
    );
  }
  return (
    <input
      ref={field}
      className="inline-cell-editor"
      type="text"
      aria-label={label}
      value={value}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    />
  );
}
