// The table's own state in the review: search, quick filters, ticks, Edit Data mode, the selected
// row, notices, messages and column choices.
import { createEmptyQuickFilters, quickFilterForColumn, toggleQuickFilter, type QuickFilterKey } from "../breakdown/footballFilters";
import { gameSportProfileId } from "../data/clipUserData";
import type { ReviewRow } from "../records/reviewRow";
import type { StatusMessage } from "../records/statusMessage";
import { resetColumnVisibility, saveColumnVisibility, setColumnVisible } from "./columnVisibility";
import { isPlayableRow } from "./playableRows";
import type { ReviewState } from "./reviewState";

export interface ReviewTableActionsDependencies {
  getState: () => ReviewState;
  update: (change: Partial<ReviewState>) => void;
  selectRowById: (id: string, change?: Partial<ReviewState>) => void;
}

function withoutId(ids: readonly string[], id: string): string[] {
  return ids.includes(id) ? ids.filter((entry) => entry !== id) : (ids as string[]);
}

export function createReviewTableActions({ getState, update, selectRowById }: ReviewTableActionsDependencies) {
  return {
    setSearchText: (text: string) => update({ searchText: text }),
    toggleQuickFilterValue: (key: QuickFilterKey, value: string) => update({ quickFilters: toggleQuickFilter(getState().quickFilters, key, value) }),
    clearTableFilters: () => update({ searchText: "", quickFilters: createEmptyQuickFilters() }),
    clearManualSelection: () => update({ manualSelectedClipIds: [] }),
    toggleEditDataMode: () => update({ isEditDataModeEnabled: !getState().isEditDataModeEnabled }),
    selectRow(row: ReviewRow) {
      selectRowById(row.id, { navigationScrollTarget: null });
    },
    toggleManualSelection(row: ReviewRow, ticked: boolean) {
      if (!isPlayableRow(row)) return;
      const ids = getState().manualSelectedClipIds;
      if (ticked && !ids.includes(row.id)) update({ manualSelectedClipIds: [...ids, row.id] });
      else if (!ticked && ids.includes(row.id)) update({ manualSelectedClipIds: withoutId(ids, row.id) });
    },
    toggleVisibleManualSelection(ids: readonly string[], ticked: boolean) {
      if (ids.length === 0) return;
      const current = getState().manualSelectedClipIds;
      if (ticked) update({ manualSelectedClipIds: [...current, ...ids.filter((id, index) => !current.includes(id) && ids.indexOf(id) === index)] });
      else update({ manualSelectedClipIds: current.filter((id) => !ids.includes(id)) });
    },
    dismissImportNotice(key: string) {
      const state = getState();
      if (!state.dismissedNoticeKeys.includes(key)) update({ dismissedNoticeKeys: [...state.dismissedNoticeKeys, key] });
    },
    setActivePlaylistId: (id: string) => update({ activePlaylistId: id }),
    setExportMessage: (message: StatusMessage | null) => update({ exportMessage: message }),
    setPlaylistMessage: (message: StatusMessage | null) => update({ playlistMessage: message }),
    setErrorMessage: (text: string) => update({ errorMessage: text }),
    clearNavigationScrollTarget: () => {
      if (getState().navigationScrollTarget !== null) update({ navigationScrollTarget: null });
    },
    toggleColumnVisibility(column: string, visible: boolean) {
      const state = getState();
      const sport = gameSportProfileId(state.gameOverlay?.settings);
      const columnVisibility = setColumnVisible(state.columnVisibility, column, visible, sport);
      saveColumnVisibility(columnVisibility);
      const filter = visible ? null : quickFilterForColumn(column, sport);
      update(filter && state.quickFilters[filter].length > 0 ? { columnVisibility, quickFilters: { ...state.quickFilters, [filter]: [] } } : { columnVisibility });
    },
    resetColumns: () => update({ columnVisibility: resetColumnVisibility() }),
    selectRowForPlayback: (id: string, scroll: boolean) => update({ selectedRowId: id, navigationScrollTarget: scroll ? id : null }),
    showPlayerChange: (change: Partial<Pick<ReviewState, "gameOverlay" | "overlayWarning" | "activePlaylistId">>) => update(change),
  };
}
