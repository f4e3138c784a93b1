// The Columns menu of the review toolbar: which of the open game's columns the table shows.
// "Clip #" and "Play #" always show, so they are listed ticked and locked and counted in.
import { columnNameKey } from "../breakdown/sportProfiles";
import { Button } from "../primitives/Button";
import { ToolbarMenu } from "./ToolbarMenu";

export interface ColumnsMenuProps {
  /** The game's column list, in table order. */
  columns: readonly string[];
  /** The columns the table shows. */
  visibleColumns: readonly string[];
  onToggleColumn: (column: string, visible: boolean) => void;
  onResetColumns: () => void;
}

const lockedColumns = ["Clip #", "Play #"] as const;

export function ColumnsMenu({ columns, visibleColumns, onToggleColumn, onResetColumns }: ColumnsMenuProps) {
  const shownKeys = new Set(visibleColumns.map(columnNameKey));
  const count = `${visibleColumns.length + lockedColumns.length}/${columns.length + lockedColumns.length}`;
  return (
    <ToolbarMenu
      className="columns-menu"
      panelClassName="columns-menu-panel ui-menu"
      title="Show or hide table columns"
      summary={
        <>
          <span>Columns</span> <span className="columns-menu-count">{count}</span>
        </>
      }
    >
      {() => (
        <>
          <ul className="columns-menu-list" aria-label="Table columns">
            {lockedColumns.map((column) => (
              <li key={column}>
                <label className="columns-menu-option locked">
                  <input type="checkbox" checked disabled readOnly />
                  <span>{column}</span>
                </label>
              </li>
            ))}
            <li className="columns-menu-divider" aria-hidden="true" />
            {columns.length === 0 ? (
              <li className="columns-menu-empty">No breakdown columns loaded.</li>
            ) : (
              columns.map((column) => {
                const isShown = shownKeys.has(columnNameKey(column));
                return (
                  <li key={column}>
                    <label className="columns-menu-option">
                      <input type="checkbox" checked={isShown} onChange={() => onToggleColumn(column, !isShown)} />
                      <span>{column}</span>
                    </label>
                  </li>
                );
              })
            )}
          </ul>
          <div className="columns-menu-footer">
            <Button variant="secondary" onClick={onResetColumns}>
              Reset columns
            </Button>
          </div>
        </>
      )}
    </ToolbarMenu>
  );
}
