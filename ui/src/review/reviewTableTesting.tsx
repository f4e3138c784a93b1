// A stateful stand-in for the root component around the review table, for the page tests.
import { useState, type RefObject } from "react";
import { createEmptyQuickFilters, type QuickFilterState } from "../breakdown/footballFilters";
import { setOwn } from "../records/json";
import type { ReviewRow } from "../records/reviewRow";
import { clipSequenceByRowId, isPlayableRow } from "./playableRows";
import { ReviewTable, type ReviewTableProps } from "./ReviewTable";

export interface PendingSave {
  row: ReviewRow;
  column: string;
  value: string;
  resolve: (stored: boolean) => void;
}

/** A cell writer whose answers the test gives, one by one. */
export function deferredSaves() {
  const pending: PendingSave[] = [];
  const save = (row: ReviewRow, column: string, value: string) =>
    new Promise<boolean>((resolve) => pending.push({ row, column, value, resolve }));
  return { pending, save };
}

export interface TableHarnessProps {
  rows: readonly ReviewRow[];
  columns: readonly string[];
  save: (row: ReviewRow, column: string, value: string) => Promise<boolean>;
  /** Which stored rows show (a search); all by default. */
  shows?: (row: ReviewRow) => boolean;
  editMode?: boolean;
  quickFilters?: QuickFilterState;
  tableWrapRef?: RefObject<HTMLElement | null>;
  overrides?: Partial<ReviewTableProps>;
}

/** Holds rows, selection and ticks like the root component; a stored cell value shows at once. */
export function TableHarness({ rows: initialRows, columns, save, shows, editMode = true, quickFilters, tableWrapRef, overrides }: TableHarnessProps) {
  const [rows, setRows] = useState(initialRows);
  const [selectedRowId, setSelectedRowId] = useState("");
  const [ticked, setTicked] = useState<readonly string[]>([]);
  const shown = shows ? rows.filter(shows) : rows;
  return (
    <ReviewTable
      filteredRows={shown}
      metadataColumns={columns}
      selectedRowId={selectedRowId}
      tableWrapRef={tableWrapRef}
      clipSequenceByRowId={clipSequenceByRowId(rows)}
      reviewRowCount={rows.length}
      quickFilters={quickFilters ?? createEmptyQuickFilters()}
      sportProfileId="football"
      manualSelectedClipIds={new Set(ticked)}
      visibleSelectableClipIds={shown.filter(isPlayableRow).map((row) => row.id)}
      isEditDataModeEnabled={editMode}
      onToggleQuickFilter={() => {}}
      onToggleManualSelection={(row, on) => setTicked((ids) => (on ? [...ids, row.id] : ids.filter((id) => id !== row.id)))}
      onToggleVisibleManualSelection={(ids, on) =>
        setTicked((current) => (on ? [...current, ...ids.filter((id) => !current.includes(id))] : current.filter((id) => !ids.includes(id))))
      }
      onRowClick={(row) => setSelectedRowId(row.id)}
      onRowDoubleClick={() => {}}
      onFavoriteChange={() => {}}
      onNotesSave={() => true}
      onRemoveRow={() => {}}
      onSaveCell={async (row, column, value) => {
        const stored = await save(row, column, value);
        if (stored) {
          setRows((current) =>
            current.map((candidate) => {
              if (candidate.id !== row.id) return candidate;
              const values = { ...candidate.values };
              setOwn(values, column, value.trim());
              return { ...candidate, values };
            }),
          );
        }
        return stored;
      }}
      {...overrides}
    />
  );
}
