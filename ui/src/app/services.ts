// What the root component uses of the page's other subsystems, gathered in one place.
//
// The data stores, the video export status store and the sport profiles come from their own
// modules (the root component takes the library straight from its modules). A subsystem that is
// not part of this build yet (the game review, the guided tour, the player) has an entry typed as
// the root component uses it that does no work of its own: it is null, and the root component
// leaves that subsystem's part of the page empty. Wiring a module in means replacing its entry
// below with the module's own export.

import type { BreakdownFile, ClipFile, SourceVideo } from "../records/clipFile";
import type { OpenGameOptions } from "../records/openGame";


// ---- Game and workspace data stores ---------------------------------------

export { loadWorkspaceSettings, saveEditedWorkspaceSettings, updateWorkspaceSettings } from "../data/workspaceSettings";
export { type Organization, type Season, type Team, type WorkspaceSettings } from "../records/workspaceSettings";
export { reconcileAllGameSeasons } from "../data/organizations";
export { createMetadataSnapshot, exportDataBackup, isSnapshotDue, type MetadataSnapshotResult } from "../data/backups";
export type { ClipReference, SavedPlaylist } from "../records/savedPlaylist";

// ---- Breakdown data -----------------------------------------------------------

export { defaultSportProfileId } from "../records/sportProfileId";
export { sportProfiles, type SportProfile } from "../breakdown/sportProfiles";

// ---- Video export status ------------------------------------------------------

export { setFfmpegPathPersister, videoExportStatusStore } from "../ffmpeg-setup/appVideoExportStatusStore";
export { videoExportStatusLabel, type VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";

// ---- Game review (the open game) ----------------------------------------------------

export interface LoadedGame {
  gameFolder: string;
  breakdownFile: string;
  breakdownFiles: BreakdownFile[];
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  rows: unknown[];
  columns: string[];
  playNumberColumn: string | null;
  packageRows?: unknown[];
}

export interface ReviewServices {
  /** Opens a game folder into the review; true when it opened, false otherwise. */
  openGame(gameFolder: string, options: OpenGameOptions): Promise<boolean>;
}

/** The game review; null until it is part of this build (no game can be opened before). */
export const review: ReviewServices | null = null;

// ---- Guided tour and playback keys ---------------------------------------------------

export interface GuidedTourServices {
  hasHandledTutorial(): boolean;
  markTutorialHandled(): boolean;
  shouldAutoOpenTutorial(state: {
    isAppShellReady: boolean;
    hasAttemptedAutoOpen: boolean;
    hasHandledFirstRunTutorial: boolean;
    isTutorialOpen: boolean;
    hasBlockingDialogOpen: boolean;
  }): boolean;
  /** The number of steps of the tour. */
  stepCount: number;
}

/** The guided tour; null until it is part of this build (the tour then never opens). */
export const guidedTour: GuidedTourServices | null = null;

/** Ends any held arrow-key playback; null until the player is part of this build. */
export const stopHeldKeyPlayback: (() => void) | null = null;
