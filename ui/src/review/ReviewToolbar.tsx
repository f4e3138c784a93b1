// The review toolbar above the table: what the table offers (status chips, hidden clips), then
// clip selection, filters, chart editing and export. Everything it shows comes in as props and
// every action goes out as a callback; the root component holds the state.
import { memo, type ReactNode } from "react";
import "./reviewToolbar.css";
import type { ReviewSummary } from "../breakdown/breakdownImport";
import { shownClipsText, type QuickFilterState } from "../breakdown/footballFilters";
import { sportProfiles, type CsvExportPreset } from "../breakdown/sportProfiles";
import { Button } from "../primitives/Button";
import { isSportProfileId, type SportProfileId } from "../records/sportProfileId";
import { ColumnsMenu } from "./ColumnsMenu";
import { HiddenClipsMenu, type HiddenClipMenuEntry } from "./HiddenClipsMenu";
import { filteredClipCountText, reviewStatusText } from "./importNotices";
import { isTableFilterActive } from "./tableRows";
import { ToolbarMenu } from "./ToolbarMenu";

export interface ReviewToolbarProps {
  /** Playable rows among the rows the table shows after search and quick filters. */
  shownClipCount: number;
  /** Rows of the active per-game playlist, else the game's playable rows. */
  totalClipCount: number;
  /** The import summary before the saved data are merged. */
  summary: ReviewSummary;
  playNumberColumn: string | null;
  /** Name of the active per-game playlist; null while none is active. */
  activePlaylistName: string | null;
  /** Number of ticked rows. */
  selectedCount: number;
  /** Whether a ticked row is a playable row of the game. */
  hasPlayableSelection: boolean;
  /** The hidden clips menu's entries (`hiddenClipEntries`); the menu shows while there is one. */
  hiddenClips: readonly HiddenClipMenuEntry[];
  onRestoreHiddenClip: (id: string) => void;
  onRestoreAllHiddenClips: () => void;

  /** Save the ticked clips as a per-game playlist; the button is disabled without it. */
  onSaveSelected?: () => void;
  /** Save the shown playable rows as a per-game playlist; the button is disabled without it. */
  onSaveVisible?: () => void;
  onClearSelected: () => void;

  searchText: string;
  quickFilters: QuickFilterState;
  onSearchTextChange: (text: string) => void;
  onClearFilters: () => void;

  sportProfileId: SportProfileId;
  onChangeSport: (sport: SportProfileId) => void;
  /** The game's column list and the columns the table shows. */
  columns: readonly string[];
  visibleColumns: readonly string[];
  onToggleColumn: (column: string, visible: boolean) => void;
  onResetColumns: () => void;
  /** Whether the game has any review row; editing and the CSV export need one. */
  hasRows: boolean;
  isEditDataModeEnabled: boolean;
  onToggleEditDataMode: () => void;

  /** Whether the open game offers an Export Zizi source (its saved data are loaded). */
  hasExportSource: boolean;
  onExportZizi: () => void;
  onExportCsv: (flavour: CsvExportPreset) => void;

  /** Progress of the latest row operation, announced but not shown: its text, or an element that draws it. */
  rowSaveStatus: ReactNode;
}

interface CsvFlavourOption {
  flavour: CsvExportPreset;
  label: string;
  title?: string;
  footballOnly: boolean;
}

const csvFlavourOptions: readonly CsvFlavourOption[] = [
  { flavour: "tessa", label: "Velic Zizi CSV", footballOnly: false },
  {
    flavour: "hudl-football",
    label: "Hudl-compatible Football CSV",
    title: "Exports football headers using Hudl-compatible labels. Not affiliated with Hudl.",
    footballOnly: true,
  },
];

function ReviewToolbarView(props: ReviewToolbarProps) {
  const { shownClipCount, totalClipCount, selectedCount, activePlaylistName, hasRows, isEditDataModeEnabled } = props;
  const statusLine = filteredClipCountText(shownClipCount, totalClipCount);
  const statusTooltip = reviewStatusText(shownClipsText(shownClipCount, totalClipCount), props.summary, props.playNumberColumn);
  const isFilterActive = isTableFilterActive(props.searchText, props.quickFilters);
  const isFootball = props.sportProfileId === "football";
  const csvOptions = csvFlavourOptions.filter((option) => isFootball || !option.footballOnly);

  return (
    <section className="review-tools" data-tour-id="review-toolbar" aria-label="Breakdown toolbar">
      <div className="review-tools-summary">
        <div className="review-status-chips" role="group" aria-label={`Review status: ${statusLine}`} title={statusTooltip}>
          <span className="review-status-line">{statusLine}</span>
          {activePlaylistName !== null && (
            <span className="review-chip playlist-mode-status" title={`Playlist: ${activePlaylistName}`}>
              Playlist: {activePlaylistName}
            </span>
          )}
          {selectedCount > 0 && <span className="review-chip manual-selection-status">{selectedCount} selected</span>}
        </div>
        {props.hiddenClips.length > 0 && (
          <HiddenClipsMenu entries={props.hiddenClips} onRestore={props.onRestoreHiddenClip} onRestoreAll={props.onRestoreAllHiddenClips} />
        )}
      </div>

      <div className="review-tool-actions">
        <div className="review-action-group" role="group" aria-label="Clip selection">
          <Button
            variant="secondary"
            className="playlist-toolbar-button"
            title="Save manually selected clips as a playlist"
            disabled={!props.onSaveSelected || !props.hasPlayableSelection}
            onClick={props.onSaveSelected}
          >
            Save selected
          </Button>
          <Button
            variant="secondary"
            className="playlist-toolbar-button"
            title="Save currently visible clips as a playlist"
            disabled={!props.onSaveVisible || shownClipCount === 0}
            onClick={props.onSaveVisible}
          >
            Save visible
          </Button>
          <Button
            variant="secondary"
            className="playlist-toolbar-button"
            title="Clear manually selected clips"
            disabled={selectedCount === 0}
            onClick={props.onClearSelected}
          >
            Clear selected
          </Button>
        </div>

        <div className="review-action-group" role="group" aria-label="Filters">
          <label className="search-control">
            <input
              type="search"
              aria-label="Search rows"
              placeholder="Search rows"
              value={props.searchText}
              onChange={(event) => props.onSearchTextChange(event.target.value)}
            />
          </label>
          <Button variant="secondary" className="clear-table-filters" disabled={!isFilterActive} onClick={props.onClearFilters}>
            Clear filters
          </Button>
        </div>

        <div className="review-action-group" role="group" aria-label="Chart editing">
          <label className="sport-profile-control">
            <span>Sport</span>
            <select
              aria-label="Sport profile"
              value={props.sportProfileId}
              onChange={(event) => {
                const sport = event.target.value;
                if (isSportProfileId(sport)) props.onChangeSport(sport);
              }}
            >
              {sportProfiles.map((profile) => (
                <option key={profile.id} value={profile.id}>
                  {profile.label}
                </option>
              ))}
            </select>
          </label>
          <ColumnsMenu
            columns={props.columns}
            visibleColumns={props.visibleColumns}
            onToggleColumn={props.onToggleColumn}
            onResetColumns={props.onResetColumns}
          />
          <Button
            variant="secondary"
            className={isEditDataModeEnabled ? "toolbar-button active" : "toolbar-button"}
            aria-pressed={isEditDataModeEnabled}
            aria-label={isEditDataModeEnabled ? "Turn off Edit Data mode" : "Turn on Edit Data mode"}
            title={isEditDataModeEnabled ? "Done editing table data" : "Edit table data inline"}
            disabled={!hasRows}
            onClick={props.onToggleEditDataMode}
          >
            {isEditDataModeEnabled ? "Done Editing" : "Edit Data"}
          </Button>
        </div>

        <div className="review-action-group" role="group" aria-label="Export">
          <Button variant="secondary" className="toolbar-button" disabled={!props.hasExportSource} onClick={props.onExportZizi}>
            Export Zizi
          </Button>
          <ToolbarMenu
            className="export-csv-menu"
            tourId="export-csv"
            title={isFootball ? "Choose a CSV export format" : "Export current game breakdown as Velic Zizi CSV"}
            summaryLabel="Choose CSV export format"
            summary="Export CSV"
            disabled={!hasRows}
            panelClassName="export-csv-options ui-menu"
            panelRole="menu"
            panelLabel="CSV export options"
          >
            {(close) =>
              csvOptions.map((option) => (
                <button
                  key={option.flavour}
                  type="button"
                  role="menuitem"
                  className="secondary-button export-csv-option"
                  title={option.title}
                  disabled={!hasRows}
                  onClick={() => {
                    close();
                    props.onExportCsv(option.flavour);
                  }}
                >
                  {option.label}
                </button>
              ))
            }
          </ToolbarMenu>
        </div>
      </div>

      <span className="review-row-save-status" role="status">
        {props.rowSaveStatus}
      </span>
    </section>
  );
}

/** The review toolbar; it renders again only when one of its inputs changes. */
export const ReviewToolbar = memo(ReviewToolbarView);
