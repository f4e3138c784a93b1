import { useLayoutEffect, useMemo, useRef, type ReactNode } from "react";
import { dedupeColumnNames } from "../breakdown/sportProfiles";
import { createEmptyQuickFilters } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { clipReferenceKey } from "../records/savedPlaylist";
import type { CrossGameClip } from "./crossGameClips";
import { ReviewTable } from "./ReviewTable";
import { scrollRowIntoView } from "./scrollRowIntoView";
import type { ScrollMode } from "./scrollTarget";
import type { CrossGameRow, PlaylistAction, RowAction } from "./tableCells";

export interface FavoritesViewProps {
  items: readonly CrossGameClip[];
  /** The clip reference key of the selected item. */
  selectedKey: string;
  scrollMode: ScrollMode;
  className?: string;
  /** The view's accessible name. */
  label: string;
  title: string;
  isLoading: boolean;
  /** Extra elements for the heading. */
  actions?: ReactNode;
  onOpenSource?: () => void;
  emptyTitle: string;
  emptyHint: string;
  onSelect: (item: CrossGameClip) => void;
  onFavoriteChange: (item: CrossGameClip, favorite: boolean) => void;
  onSourceAction: (item: CrossGameClip, action: RowAction) => void;
  playlistActions?: (item: CrossGameClip) => readonly PlaylistAction[];
}

const noSequence: ReadonlyMap<string, number> = new Map();
const noTicks: ReadonlySet<string> = new Set();
const noIds: readonly string[] = [];
const noQuickFilters = createEmptyQuickFilters();
const doNothing = () => {};
const storesNothing = () => true;
const savesNoCell = async () => false;

/** Clips of many games (the favourites, a saved playlist) with a heading, in the review table's cross-game mode. */
export function FavoritesView(props: FavoritesViewProps) {
  const { items, selectedKey, isLoading } = props;
  const tableWrapRef = useRef<HTMLElement | null>(null);
  const selectedRowRef = useRef<HTMLTableRowElement | null>(null);
  const latest = useRef(props);
  latest.current = props;

  const { rows, crossGameRows, columns, itemByRow } = useMemo(() => {
    const byRow = new Map<ReviewRow, CrossGameClip>();
    for (const item of items) byRow.set(item.row, item);
    return {
      rows: items.map((item) => item.row),
      crossGameRows: items.map(
        (item): CrossGameRow => ({
          key: clipReferenceKey({ gamePath: item.gamePath, clipId: item.clipId }),
          gameName: item.gameName,
          gamePath: item.gamePath,
          clipSequence: item.clipSequence,
          sportProfileId: item.sportProfileId,
          unavailable: item.unavailable,
        }),
      ),
      columns: dedupeColumnNames(items.flatMap((item) => item.columns)),
      itemByRow: byRow,
    };
  }, [items]);

  const callbacks = useMemo(() => {
    const withItem = (row: ReviewRow, act: (item: CrossGameClip) => void) => {
      const item = itemByRow.get(row);
      if (item) act(item);
    };
    return {
      onRowClick: (row: ReviewRow) => withItem(row, (item) => latest.current.onSelect(item)),
      onFavoriteChange: (row: ReviewRow, favorite: boolean) => withItem(row, (item) => latest.current.onFavoriteChange(item, favorite)),
      onRequestRowAction: (row: ReviewRow, action: RowAction) => withItem(row, (item) => latest.current.onSourceAction(item, action)),
      playlistActions: (row: ReviewRow) => {
        const item = itemByRow.get(row);
        return item && latest.current.playlistActions ? latest.current.playlistActions(item) : [];
      },
    };
  }, [itemByRow]);

  // The selected item's row is scrolled into view once the view is laid out.
  const { scrollMode } = props;
  useLayoutEffect(() => {
    scrollRowIntoView(tableWrapRef.current, selectedRowRef.current, scrollMode);
  }, [selectedKey]);

  const unavailableCount = items.filter((item) => item.unavailable).length;
  const className = props.className ? `favorites-view ${props.className}` : "favorites-view";
  return (
    <section className={className} aria-label={props.label} aria-busy={isLoading || undefined}>
      <div className="favorites-view-heading">
        <h2 title={props.title}>{props.title}</h2>
        <span>{items.length === 1 ? "1 clip" : `${items.length} clips`}</span>
        {isLoading ? (
          <span role="status">Loading...</span>
        ) : unavailableCount > 0 ? (
          <span role="status">{`${unavailableCount} unavailable`}</span>
        ) : null}
        {props.actions}
        {props.onOpenSource ? (
          <button type="button" className="secondary-button" onClick={props.onOpenSource}>
            Open Source Zizi
          </button>
        ) : null}
      </div>
      {items.length > 0 ? (
        <ReviewTable
          tableLabel={props.label === "All Favorites" ? "Favorite clips" : "Playlist clips"}
          filteredRows={rows}
          metadataColumns={columns}
          crossGameRows={crossGameRows}
          selectedRowId={selectedKey}
          selectedRowRef={selectedRowRef}
          tableWrapRef={tableWrapRef}
          clipSequenceByRowId={noSequence}
          reviewRowCount={items.length}
          quickFilters={noQuickFilters}
          sportProfileId="football"
          manualSelectedClipIds={noTicks}
          visibleSelectableClipIds={noIds}
          isEditDataModeEnabled={false}
          playlistActions={props.playlistActions ? callbacks.playlistActions : undefined}
          onRequestRowAction={callbacks.onRequestRowAction}
          onToggleQuickFilter={doNothing}
          onToggleManualSelection={doNothing}
          onToggleVisibleManualSelection={doNothing}
          onRowClick={callbacks.onRowClick}
          onRowDoubleClick={doNothing}
          onFavoriteChange={callbacks.onFavoriteChange}
          onNotesSave={storesNothing}
          onRemoveRow={doNothing}
          onSaveCell={savesNoCell}
        />
      ) : (
        <div className="favorites-empty" role="status">
          {isLoading ? (
            "Loading clips..."
          ) : (
            <>
              <h3>{props.emptyTitle}</h3>
              <p>{props.emptyHint}</p>
            </>
          )}
        </div>
      )}
    </section>
  );
}
