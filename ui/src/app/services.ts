// What the root component uses of the page's other subsystems, gathered in one place.
//
// The data stores, the library, the video export status store and the breakdown profiles are
// built in their own modules. Until a module is part of this build, its entry here is typed as
// the root component uses it and does no work of its own:
// - an asynchronous data-store call rejects with `notInThisBuild` (callers report the failure as
//   they would any other), a synchronous one throws it;
// - a subsystem group is null, and the root component leaves that subsystem's part of the page empty.
// Wiring a module in means replacing its entry below with the module's own export.

import type { SnapshotReason } from "./snapshotReasons";

export function notInThisBuild(name: string): Error {
  return new Error(`${name} is not available in this build of Velic Zizi.`);
}

// ---- Game and workspace data stores ---------------------------------------

export interface Organization {
  localOrganizationId: string;
  displayName: string;
  aliases?: string[];
}

export interface Team {
  localTeamId: string;
  localOrganizationId?: string;
  displayName: string;
  archived?: boolean;
  currentSeasonLabel?: string;
  sportProfileId?: string;
  level?: string;
}

export interface Season {
  localSeasonId: string;
  [member: string]: unknown;
}

export interface ClipReference {
  gamePath: string;
  clipId: string;
}

export interface SavedPlaylist {
  id: string;
  name: string;
  items: ClipReference[];
}

export interface WorkspaceSettings {
  globalPlaylists: SavedPlaylist[];
  teams: Team[];
  organizations: Organization[];
  seasons: Season[];
  defaults?: { teamName?: string };
  workspace?: { defaultTeamName?: string; defaultProgramName?: string; organizationName?: string };
  library?: { defaultLibraryRootPath?: string; defaultNewFolderRootPath?: string };
  export?: { customFfmpegPath?: string };
  updatedAt?: string;
}

export interface MetadataSnapshotResult {
  fileName: string;
  path: string;
  snapshot: { createdAt: string };
  removedFileNames: string[];
}

/** The settings file read and normalised; the defaults when it is missing or unreadable. */
export const loadWorkspaceSettings = (): Promise<WorkspaceSettings> =>
  Promise.reject(notInThisBuild("loadWorkspaceSettings"));

/** Merges the seasons named in the games' saved details into the settings; answers the settings. */
export const reconcileAllGameSeasons = (): Promise<WorkspaceSettings> =>
  Promise.reject(notInThisBuild("reconcileAllGameSeasons"));

/** Saves the settings as edited in the Settings dialog over the stored file; answers the saved settings. */
export const saveEditedWorkspaceSettings = (_settings: WorkspaceSettings): Promise<WorkspaceSettings> =>
  Promise.reject(notInThisBuild("saveEditedWorkspaceSettings"));

/** Writes a recovery snapshot of all saved data; null when nothing is saved yet. */
export const createMetadataSnapshot = (_reason: SnapshotReason, _time?: Date): Promise<MetadataSnapshotResult | null> =>
  Promise.reject(notInThisBuild("createMetadataSnapshot"));

/** True when no time is given, it cannot be read, or at least 15 minutes have passed since it. */
export const isSnapshotDue = (_time: string | null | undefined, _now?: Date): boolean => {
  throw notInThisBuild("isSnapshotDue");
};

// ---- Breakdown data -----------------------------------------------------------

export interface SportProfileSummary {
  id: string;
  label: string;
}

/** The sport profiles in table order (the review toolbar's Sport choices); empty until wired. */
export const sportProfiles: readonly SportProfileSummary[] = [];
export const defaultSportProfileId = "football";

// ---- Library ----------------------------------------------------------------------

export interface RecentGame {
  path: string;
  name: string;
  rootPath?: string;
  lastOpenedAt: string;
}

export interface LibraryState {
  version: number;
  libraryRoots: string[];
  collapsedLibraryRoots: string[];
  sidebarCollapsed: boolean;
  recentGames: RecentGame[];
  lastOpenedGamePath: string;
}

export interface LibraryGame {
  path: string;
  name: string;
}

export interface UnavailableRoot {
  path: string;
  name: string;
  message: string;
  detail: string;
}

export interface LibraryScanResult {
  games: LibraryGame[];
  unavailableRoots: UnavailableRoot[];
}

export interface LibraryServices {
  loadLibraryState(): LibraryState;
  saveLibraryState(state: LibraryState): void;
  clearLastOpenedGame(state: LibraryState): LibraryState;
  scanLibraryRoots(roots: string[]): Promise<LibraryScanResult>;
  libraryScanStatusText(games: LibraryGame[], rootCount: number, unavailableCount?: number): string;
  unavailableLibraryFoldersText(unavailableCount: number, rootCount: number): string;
  sortLibraryRoots(roots: string[]): string[];
  folderOpenErrorText(error: unknown, kind: "library" | "game"): string;
  pathBaseName(path: string): string;
}

/** The library modules; null until they are part of this build. */
export const library: LibraryServices | null = null;

// ---- Video export status ------------------------------------------------------

export type VideoExportStatusKind = "available" | "unavailable" | "not_configured" | "not_checked" | "checking";

export interface VideoExportStatus {
  status: VideoExportStatusKind;
  message: string;
  ffmpegPath?: string | null;
}

export interface VideoExportStatusStore {
  getSnapshot(): VideoExportStatus;
  subscribe(callback: () => void): () => void;
  check(): Promise<VideoExportStatus>;
  choose(): Promise<VideoExportStatus>;
}

/** The application's one video export status store; null until the FFmpeg set-up module is part of this build. */
export const videoExportStatusStore: VideoExportStatusStore | null = null;

/** The short label of a video export status ("Ready", "Checking", ...); null until the FFmpeg set-up module is part of this build. */
export const videoExportStatusLabel: ((status: VideoExportStatus) => string) | null = null;

// ---- Game review (the open game) ----------------------------------------------------

export interface LoadedGame {
  gameFolder: string;
  breakdownFile: string;
  breakdownFiles: unknown[];
  clips: unknown[];
  sourceVideos: unknown[];
  rows: unknown[];
  columns: string[];
  playNumberColumn: string | null;
  packageRows?: unknown[];
}

export interface OpenGameOptions {
  rememberRecentGame?: boolean;
  rootPath?: string;
  preferredBreakdownFile?: string;
  preferredRowId?: string;
  suppressError?: boolean;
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
