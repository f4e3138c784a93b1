// A sheet as the spreadsheet reader gives it, and its rows as records. Plain data without the
// reader itself, so the page can work with a read sheet without loading the reader.

/**
 * A sheet as text: `columns` are the named header cells from left to right, each row has one
 * cell per column. A sheet without data rows has no columns.
 */
export interface SheetTable {
  columns: string[];
  rows: string[][];
}

/**
 * A record from column name to cell text. "__proto__" is defined as an own property, so every
 * header text is an ordinary name; the other names are assigned in column order, which keeps the
 * records of one sheet alike and fast to build.
 */
export function recordOfCells(columns: readonly string[], cells: readonly string[]): Record<string, string> {
  const values: Record<string, string> = {};
  for (let index = 0; index < columns.length; index += 1) {
    const column = columns[index] as string;
    const cell = cells[index] ?? "";
    if (column === "__proto__") {
      Object.defineProperty(values, column, { value: cell, writable: true, enumerable: true, configurable: true });
    } else {
      values[column] = cell;
    }
  }
  return values;
}

/** The rows of a table as records from column name to cell text, each column an own property. */
export function sheetRecords(table: SheetTable): Record<string, string>[] {
  return table.rows.map((row) => recordOfCells(table.columns, row));
}
