import { quickFilterForColumn, quickFilterGroups, type QuickFilterGroup, type QuickFilterKey, type QuickFilterState } from "../breakdown/footballFilters";
import { MenuPanel, useMenu } from "../primitives/Menu";

export interface ColumnFilterHeaderProps {
  column: string;
  sportProfileId: string;
  quickFilters: QuickFilterState;
  /** The plain column name, without a filter menu (cross-game lists, the empty table). */
  isPlain: boolean;
  onToggleQuickFilter: (key: QuickFilterKey, value: string) => void;
}

/** The header of one breakdown column: its name, or a disclosure with the column's quick filter. */
export function ColumnFilterHeader({ column, sportProfileId, quickFilters, isPlain, onToggleQuickFilter }: ColumnFilterHeaderProps) {
  const key = isPlain ? null : quickFilterForColumn(column, sportProfileId);
  const group = key === null ? undefined : quickFilterGroups.find((candidate) => candidate.key === key);
  if (key === null || group === undefined) return <>{column}</>;
  return <QuickFilterMenu column={column} filterKey={key} group={group} selected={quickFilters[key]} onToggleQuickFilter={onToggleQuickFilter} />;
}

interface QuickFilterMenuProps {
  column: string;
  filterKey: QuickFilterKey;
  group: QuickFilterGroup;
  selected: readonly string[];
  onToggleQuickFilter: (key: QuickFilterKey, value: string) => void;
}

function QuickFilterMenu({ column, filterKey, group, selected, onToggleQuickFilter }: QuickFilterMenuProps) {
  const menu = useMenu();
  return (
    <details className={selected.length > 0 ? "column-filter active" : "column-filter"} open={menu.isOpen}>
      <summary ref={menu.buttonRef} title={`Filter ${column}`} {...menu.buttonProps}>
        <span className="column-filter-name">{column}</span>
        <span className="column-filter-arrow" aria-hidden="true">
          ▾
        </span>
        {selected.length > 0 ? <span className="column-filter-count">{selected.length}</span> : null}
      </summary>
      <MenuPanel menu={menu} className="column-filter-menu ui-menu" role="group" aria-label={`Filter ${column}`}>
        {group.options.map((option) => (
          <label key={option.value}>
            <input type="checkbox" checked={selected.includes(option.value)} onChange={() => onToggleQuickFilter(filterKey, option.value)} />
            {option.label}
          </label>
        ))}
      </MenuPanel>
    </details>
  );
}

/** True when the column's quick filter has a selected value (its header is then tinted). */
export function isColumnFiltered(column: string, sportProfileId: string, quickFilters: QuickFilterState): boolean {
  const key = quickFilterForColumn(column, sportProfileId);
  return key !== null && quickFilters[key].length > 0;
}
