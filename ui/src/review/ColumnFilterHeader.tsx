import { quickFilterForColumn, quickFilterGroups, type QuickFilterKey, type QuickFilterState } from "../breakdown/footballFilters";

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
  const selected = quickFilters[key];
  return (
    <details className={selected.length > 0 ? "column-filter active" : "column-filter"}>
      <summary title={`Filter ${column}`}>
        <span className="column-filter-name">{column}</span>
        <span className="column-filter-arrow" aria-hidden="true">
          ▾
        </span>
        {selected.length > 0 ? <span className="column-filter-count">{selected.length}</span> : null}
      </summary>
      <div className="column-filter-menu ui-menu">
        {group.options.map((option) => (
          <label key={option.value}>
            <input type="checkbox" checked={selected.includes(option.value)} onChange={() => onToggleQuickFilter(key, option.value)} />
            {option.label}
          </label>
        ))}
      </div>
    </details>
  );
}

/** True when the column's quick filter has a selected value (its header is then tinted). */
export function isColumnFiltered(column: string, sportProfileId: string, quickFilters: QuickFilterState): boolean {
  const key = quickFilterForColumn(column, sportProfileId);
  return key !== null && quickFilters[key].length > 0;
}
