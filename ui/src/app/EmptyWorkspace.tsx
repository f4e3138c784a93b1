// What the workspace shows in review mode while no game is open. While the workspace is idle the
// style sheet hides everything but the getting-started section; while the guided tour runs, the
// disabled review tools show so that the tour can point at them.
import { lazy, Suspense } from "react";
import type { QuickFilterState } from "../breakdown/footballFilters";
import { Button } from "../primitives/Button";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import type { ColumnVisibilityPrefs } from "../review/columnVisibility";
import { defaultSportProfileId, isSportProfileId } from "../records/sportProfileId";
import type { SportProfile } from "./services";
import { afterPageFirstPaint } from "../primitives/afterFirstPaint";

// The empty review table comes with the review's code, after the first paint (while the workspace
// is idle the style sheet hides it anyway).
const EmptyReviewTable = lazy(() =>
  afterPageFirstPaint()
    .then(() => import("../review/EmptyReviewTable"))
    .then((module) => ({ default: module.EmptyReviewTable })),
);

export interface EmptyWorkspaceProps {
  sportProfiles: readonly Pick<SportProfile, "id" | "label">[];
  sportProfileId: string;
  hasLibraryRoots: boolean;
  /** The unavailable-library text, when some saved library folders cannot be read. */
  unavailableLibraryText?: string;
  /** Starts Add Game(s); the button is disabled without it. */
  onAddGames?: () => void;
  /** Opens Workspace Settings on Help; the button is disabled without it. */
  onOpenHelp?: () => void;
  /** The review's column choices and quick filters, once the review has loaded. */
  columnVisibility?: ColumnVisibilityPrefs;
  quickFilters?: QuickFilterState;
}

const noop = () => {};

export function EmptyWorkspace({
  sportProfiles,
  sportProfileId,
  hasLibraryRoots,
  unavailableLibraryText,
  onAddGames,
  onOpenHelp,
  columnVisibility,
  quickFilters,
}: EmptyWorkspaceProps) {
  // The video player with nothing to play comes before this, from the workspace around it.
  return (
    <>
      <div className="review-pane-resizer empty-review-pane-resizer">
        <button
          type="button"
          className="review-pane-resize-handle"
          aria-label="Review pane resize unavailable until film is loaded"
          title="Load film before resizing the review pane"
          disabled
        >
          <span className="review-pane-resize-grip" aria-hidden="true" />
          Review pane
        </button>
      </div>
      <section className="review-tools review-tools-empty" data-tour-id="review-toolbar" aria-label="Review toolbar">
        <div className="review-tools-summary">
          <div className="review-status-chips" aria-label="Review status: no film loaded">
            <p className="review-status-line">No film loaded. Add a game to review clips.</p>
          </div>
        </div>
        <div className="review-tool-actions">
          <button type="button" className="secondary-button playlist-toolbar-button" disabled>
            Save selected
          </button>
          <button type="button" className="secondary-button playlist-toolbar-button" disabled>
            Save visible
          </button>
          <button type="button" className="secondary-button playlist-toolbar-button" disabled>
            Clear selected
          </button>
          <label className="sport-profile-control">
            <span>Sport</span>
            <select aria-label="Sport profile" value={sportProfileId} onChange={noop} disabled>
              {sportProfiles.map((profile) => (
                <option key={profile.id} value={profile.id}>
                  {profile.label}
                </option>
              ))}
            </select>
          </label>
          <label className="search-control">
            <input type="search" aria-label="Search rows" placeholder="Search rows" value="" onChange={noop} disabled />
          </label>
          <button type="button" className="secondary-button clear-table-filters" disabled>
            Clear filters
          </button>
          <button type="button" className="secondary-button toolbar-button" disabled>
            Columns
          </button>
          <button type="button" className="secondary-button export-csv-button" data-tour-id="export-csv" disabled>
            Export CSV
          </button>
          <button type="button" className="secondary-button toolbar-button" disabled>
            Edit Data
          </button>
        </div>
      </section>
      {/* The per-game playlist bar mounts here, in its empty state, once it is part of this build. */}
      <Suspense fallback={null}>
        <EmptyReviewTable
          sportProfileId={isSportProfileId(sportProfileId) ? sportProfileId : defaultSportProfileId}
          columnVisibility={columnVisibility}
          quickFilters={quickFilters}
        />
      </Suspense>
      <section className="first-run-empty-state" aria-label="Getting started">
        <div className="first-run-copy">
          <h2>{hasLibraryRoots ? "Open a game from the Library" : "Add film to get started"}</h2>
          <p>Add a game folder or a folder containing multiple seasons. Velic Zizi keeps your source files in place.</p>
        </div>
        {unavailableLibraryText ? (
          <FeedbackNotice as="div" tone="warning" role="status" className="first-run-warning">
            <strong>{unavailableLibraryText}</strong>
            <span>
              Reconnect the drive, sign in to the network folder, or make sure the cloud folder is synced locally, then
              refresh libraries.
            </span>
          </FeedbackNotice>
        ) : null}
        <div className="first-run-actions">
          <button
            type="button"
            aria-label="Add film from a folder"
            title="Choose a film folder, video-only folder, or parent folder containing film."
            onClick={onAddGames}
            disabled={!onAddGames}
          >
            Add Game(s)
          </button>
          <Button variant="tertiary" onClick={onOpenHelp} disabled={!onOpenHelp}>
            Open Help
          </Button>
        </div>
        <div className="first-run-paths" aria-label="Folder examples">
          <div>
            <strong>Folder with seasons/zizi</strong>
            <span>Videos &gt; 2024 Game Zizi &gt; film folders</span>
          </div>
          <div>
            <strong>Game folder</strong>
            <span>One folder with supported .mp4 video. A breakdown file is optional.</span>
          </div>
        </div>
      </section>
    </>
  );
}
