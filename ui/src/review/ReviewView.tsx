// The review of the open game as the workspace shows it: the review toolbar, the per-game playlist
// bar, the notices and the review table, all read from the review controller. The playlist bar
// belongs to its own subsystem and comes in as an element; the player stands above this view.
import { useCallback, useLayoutEffect, useMemo, useRef, type ReactNode } from "react";
import { useStableCallbacks } from "../primitives/useStableCallbacks";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import { gameSportProfileId } from "../data/clipUserData";
import type { ReviewRow } from "../records/reviewRow";
import { reviewColumnList } from "./columnList";
import { visibleColumns } from "./columnVisibility";
import { hiddenClipEntries } from "./hiddenClips";
import { importNotices } from "./importNotices";
import { clipSequenceByRowId, isPlayableRow } from "./playableRows";
import type { ReviewController } from "./reviewController";
import { ReviewNotices } from "./ReviewNotices";
import { ReviewTable, type ReviewTableProps } from "./ReviewTable";
import type { RowAction } from "./tableCells";
import { ReviewToolbar } from "./ReviewToolbar";
import { scrollRowIntoView } from "./scrollRowIntoView";
import { useReviewStateBesideSaveStatus, useRowSaveStatus } from "./useReviewController";
import { useSameRowOrder } from "./useSameRowOrder";

export interface ReviewViewProps {
  controller: ReviewController;
  /** The per-game playlist bar, between the toolbar and the notices. */
  playlistBar?: ReactNode;
  /** Whether the open game offers an Export Zizi source. */
  hasExportSource: boolean;
  onExportZizi: () => void;
  onExportCsv: (preset: CsvExportPreset) => void;
  /** Saves the ticked or the shown clips as a per-game playlist; the buttons are disabled without them. */
  onSaveSelected?: () => void;
  onSaveVisible?: () => void;
  /** The player's double-click; without it a double-click selects a playable row. */
  onRowDoubleClick?: (row: ReviewRow) => void;
  /** What the playlists add to the table's rows. */
  tableProps?: Pick<ReviewTableProps, "playlistActions" | "requestedRowAction" | "onRequestRowAction">;
}

export function ReviewView(props: ReviewViewProps) {
  const { controller, onRowDoubleClick } = props;
  // The save status is drawn by its own element, so "Saving..." and "Saved" render only that.
  const state = useReviewStateBesideSaveStatus(controller);
  const sets = controller.rowSets();
  const { loadedGame, gameOverlay } = state;
  const sport = gameSportProfileId(gameOverlay?.settings);

  const columns = useMemo(() => reviewColumnList(loadedGame, gameOverlay, sport), [loadedGame, gameOverlay, sport]);
  const shownColumns = useMemo(() => visibleColumns(columns, state.columnVisibility, sport), [columns, state.columnVisibility, sport]);
  const notices = useMemo(
    () => importNotices(loadedGame, sets.summary, state.breakdownReadWarning),
    [loadedGame, sets.summary, state.breakdownReadWarning],
  );
  const hiddenClipIds = gameOverlay?.settings.hiddenClipIds;
  const hiddenClips = useMemo(() => hiddenClipEntries(hiddenClipIds ?? [], sets.reviewRows), [hiddenClipIds, sets.reviewRows]);
  // Derived from the order of the rows only, so an edit of one row's data leaves them as they are.
  const rowOrder = useSameRowOrder(sets.rows);
  const shownOrder = useSameRowOrder(sets.shownRows);
  const playableOrder = useSameRowOrder(sets.playableRows);
  const clipSequence = useMemo(() => clipSequenceByRowId(rowOrder), [rowOrder]);
  const shownPlayableIds = useMemo(() => shownOrder.filter(isPlayableRow).map((row) => row.id), [shownOrder]);
  const ticked = useMemo(() => new Set(state.manualSelectedClipIds), [state.manualSelectedClipIds]);
  const playableIds = useMemo(() => new Set(playableOrder.map((row) => row.id)), [playableOrder]);
  const activePlaylist = state.activePlaylistId ? gameOverlay?.playlists.find((playlist) => playlist.id === state.activePlaylistId) : undefined;

  // ---- Scrolling the selected row into view ----
  const tableWrapRef = useRef<HTMLElement | null>(null);
  const selectedRowRef = useRef<HTMLTableRowElement | null>(null);
  const selectedElement = (): HTMLElement | number | null => {
    const element = selectedRowRef.current;
    if (element?.isConnected && element.getAttribute("aria-current") === "true") return element;
    const index = sets.shownRows.findIndex((row) => row.id === state.selectedRowId);
    return index >= 0 ? index : null;
  };
  useLayoutEffect(() => {
    if (state.selectedRowId !== "") {
      scrollRowIntoView(tableWrapRef.current, selectedElement(), state.navigationScrollTarget === state.selectedRowId ? "navigation" : "reveal");
    }
    controller.clearNavigationScrollTarget();
    // The scroll follows a change of the selection or of which rows are shown in what order, not
    // every render: an edit of a row's data leaves the table where the coach scrolled it.
  }, [controller, state.selectedRowId, shownOrder]);

  const onRowClick = useCallback(
    (row: ReviewRow) => {
      // No change of selection follows, so the scroll above would not run.
      if (row.id === controller.getSnapshot().selectedRowId) scrollRowIntoView(tableWrapRef.current, selectedRowRef.current, "reveal");
      controller.selectRow(row);
    },
    [controller],
  );
  // The table's callbacks stay the same while the parts around the review render again (the
  // playlists, the sidebar's counts), so the table renders only when what it shows changes.
  const tableCallbacks = useStableCallbacks({
    onRowDoubleClick: (row: ReviewRow) => {
      if (onRowDoubleClick) onRowDoubleClick(row);
      else if (isPlayableRow(row)) controller.selectRow(row);
    },
    onFavoriteChange: (row: ReviewRow, favorite: boolean) => void controller.setRowFavorite(row, favorite),
    onRemoveRow: (row: ReviewRow) => void controller.removeReviewRow(row),
    playlistActions: (row: ReviewRow) => props.tableProps?.playlistActions?.(row) ?? [],
    onRequestRowAction: (row: ReviewRow, action: RowAction) => props.tableProps?.onRequestRowAction?.(row, action),
  });
  const { tableProps } = props;
  const toolbarCallbacks = useStableCallbacks({
    onRestoreHiddenClip: (id: string) => void controller.restoreHiddenClip(id),
    onRestoreAllHiddenClips: () => void controller.restoreAllHiddenClips(),
    onChangeSport: (next: string) => void controller.changeGameSport(next),
    onSaveSelected: () => props.onSaveSelected?.(),
    onSaveVisible: () => props.onSaveVisible?.(),
    onExportZizi: () => props.onExportZizi(),
    onExportCsv: (preset: CsvExportPreset) => props.onExportCsv(preset),
  });
  // The same element while the controller stays, so that the toolbar need not render for it.
  const saveStatus = useMemo(() => <RowSaveStatus controller={controller} />, [controller]);

  return (
    <>
      <ReviewToolbar
        shownClipCount={shownPlayableIds.length}
        totalClipCount={sets.playlistRows?.length ?? sets.playableRows.length}
        summary={sets.summary}
        playNumberColumn={loadedGame.playNumberColumn}
        activePlaylistName={activePlaylist ? activePlaylist.name : null}
        selectedCount={state.manualSelectedClipIds.length}
        hasPlayableSelection={state.manualSelectedClipIds.some((id) => playableIds.has(id))}
        hiddenClips={hiddenClips}
        onRestoreHiddenClip={toolbarCallbacks.onRestoreHiddenClip}
        onRestoreAllHiddenClips={toolbarCallbacks.onRestoreAllHiddenClips}
        onSaveSelected={props.onSaveSelected ? toolbarCallbacks.onSaveSelected : undefined}
        onSaveVisible={props.onSaveVisible ? toolbarCallbacks.onSaveVisible : undefined}
        onClearSelected={controller.clearManualSelection}
        searchText={state.searchText}
        quickFilters={state.quickFilters}
        onSearchTextChange={controller.setSearchText}
        onClearFilters={controller.clearTableFilters}
        sportProfileId={sport}
        onChangeSport={toolbarCallbacks.onChangeSport}
        columns={columns}
        visibleColumns={shownColumns}
        onToggleColumn={controller.toggleColumnVisibility}
        onResetColumns={controller.resetColumns}
        hasRows={sets.rows.length > 0}
        isEditDataModeEnabled={state.isEditDataModeEnabled}
        onToggleEditDataMode={controller.toggleEditDataMode}
        hasExportSource={props.hasExportSource}
        onExportZizi={toolbarCallbacks.onExportZizi}
        onExportCsv={toolbarCallbacks.onExportCsv}
        rowSaveStatus={saveStatus}
      />
      {props.playlistBar}
      <ReviewNotices
        importNotices={notices}
        dismissedNoticeKeys={state.dismissedNoticeKeys}
        onDismissImportNotice={controller.dismissImportNotice}
        overlayWarning={state.overlayWarning}
        exportMessage={state.exportMessage}
        playlistMessage={state.playlistMessage}
      />
      <ReviewTable
        filteredRows={sets.shownRows}
        metadataColumns={shownColumns}
        selectedRowId={state.selectedRowId}
        selectedRowRef={selectedRowRef}
        tableWrapRef={tableWrapRef}
        clipSequenceByRowId={clipSequence}
        reviewRowCount={sets.rows.length}
        quickFilters={state.quickFilters}
        sportProfileId={sport}
        manualSelectedClipIds={ticked}
        visibleSelectableClipIds={shownPlayableIds}
        isEditDataModeEnabled={state.isEditDataModeEnabled}
        onToggleQuickFilter={controller.toggleQuickFilterValue}
        onToggleManualSelection={controller.toggleManualSelection}
        onToggleVisibleManualSelection={controller.toggleVisibleManualSelection}
        onRowClick={onRowClick}
        onRowDoubleClick={tableCallbacks.onRowDoubleClick}
        onFavoriteChange={tableCallbacks.onFavoriteChange}
        onNotesSave={controller.setRowNotes}
        onRemoveRow={tableCallbacks.onRemoveRow}
        onSaveCell={controller.saveCellEdit}
        {...(tableProps?.playlistActions ? { playlistActions: tableCallbacks.playlistActions } : {})}
        {...(tableProps && "requestedRowAction" in tableProps ? { requestedRowAction: tableProps.requestedRowAction } : {})}
        {...(tableProps?.onRequestRowAction ? { onRequestRowAction: tableCallbacks.onRequestRowAction } : {})}
      />
    </>
  );
}

/** The progress of the latest row operation, the one part of the view that follows it. */
function RowSaveStatus({ controller }: { controller: ReviewController }) {
  return useRowSaveStatus(controller);
}
