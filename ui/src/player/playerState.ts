// The player's shared state: what the panel shows, the review and the playlist cursor as the
// player reaches them, the panel's elements, and the selection derived from them. Each part of
// the player (the media element, key holds, navigation, the navigation mode, virtual clip marks)
// reads and changes its own fields through this one cell, so the panel sees one snapshot.
import { createSubscribers } from "../primitives/subscribers";
import type { ClipFile } from "../records/clipFile";
import type { GameOverlay, NavigationMode } from "../records/gameData";
import type { ReviewRow } from "../records/reviewRow";
import type { ReviewRowSets, ReviewState } from "../review/reviewController";
import { clipForAngle, enabledAngleSet } from "./angles";
import type { Direction, SeekPosition } from "./navigation";
import { virtualClipRange, type VirtualRange } from "./playerTime";
import { loadLoopCurrentClip, loadPlayerMuted } from "./preferences";
import { videoSource } from "./videoSource";

/** What the panel shows; replaced (never changed) on every change. */
export interface PlayerState {
  selectedAngle: string;
  enabledAngles: string[];
  isAngleChecklistOpen: boolean;
  isPlaying: boolean;
  playbackStatus: string;
  videoError: string;
  videoCurrentTime: number;
  videoDuration: number;
  isMuted: boolean;
  isLoopCurrentClipEnabled: boolean;
  navigationMode: NavigationMode;
  virtualClipMarkIn: number | null;
  virtualClipMarkOut: number | null;
  virtualClipStatus: string;
}

/** The start of a move to a row: its first or its last enabled angle. */
export type AngleStart = "first" | "last";

/** What a move asks of the playlist cursor of Favorites or saved-playlist playback. */
export type PlaylistMoveOptions = { allAnglesStart: AngleStart } | { timeSeek: { seconds: number; position: SeekPosition } };

/** Favorites or saved-playlist playback, as far as moving between its items goes. */
export interface PlaylistPlayback {
  /** True while Favorites or a saved playlist is being played. */
  isActive(): boolean;
  /** Opens the item in that direction; false when there is none. */
  navigate(direction: Direction, wrap: boolean, options: PlaylistMoveOptions): boolean;
  /** True while an item of the playlist is current (only asked while active). */
  hasCurrentItem(): boolean;
  /** Tells of every change of the playback (started, ended, moved to another item). */
  subscribe(callback: () => void): () => void;
}

/** No playlist playback: never active. */
export const inactivePlaylistPlayback: PlaylistPlayback = {
  isActive: () => false,
  navigate: () => false,
  hasCurrentItem: () => false,
  subscribe: () => () => undefined,
};

/** The review as the player reaches it. */
export interface PlayerReview {
  /** The review state; null while the review is not loaded. */
  state(): ReviewState | null;
  /** Tells of every change of the review state (and of the review's loading). */
  subscribe(callback: () => void): () => void;
  /** Changes whenever a game opens or closes (see the review controller's `gameSession`). */
  gameSession(): number;
  rowSets(): ReviewRowSets | null;
  /** The row click of the review table: the row selected with its first enabled angle. */
  selectRow(row: ReviewRow): void;
  /** Selects a row whose angle the player has already set; `scroll` marks it as a navigation target. */
  selectRowForPlayback(rowId: string, scroll: boolean): void;
  /** Shows a changed record of the open game (with other review changes) at once. */
  showOverlay(change: { gameOverlay?: GameOverlay; overlayWarning?: string; activePlaylistId?: string }): void;
  /** Writes the open game's record through the one write queue; answers the saved record. */
  writeOverlay(overlay: GameOverlay): Promise<GameOverlay>;
}

/** The selection as the player derives it from the review and its own state. */
export interface PlayerSelection {
  gameFolder: string;
  selectedRowId: string;
  selectedRow: ReviewRow | null;
  selectedClip: ClipFile | null;
  selectedClipPath: string;
  /** The clip's asset URL; "" without a clip or when the path cannot be converted. */
  selectedClipUrl: string;
  /** Why the clip's path gave no URL; "" otherwise. */
  sourceError: string;
  range: VirtualRange | null;
  isPlayerActive: boolean;
  /** The URL while the player is active, else "". */
  url: string;
  enabledSet: ReadonlySet<string>;
  navigationRows: ReviewRow[];
}

/** The panel's elements; each getter answers null while the panel is not mounted. */
export interface PlayerElements {
  video: () => HTMLVideoElement | null;
  frame: () => HTMLElement | null;
}

/** The state cell every part of the player works through. */
export interface PlayerCell {
  review: PlayerReview;
  storage: Storage | null | undefined;
  state(): PlayerState;
  update(change: Partial<PlayerState>): void;
  subscribe(callback: () => void): () => void;
  video(): HTMLVideoElement | null;
  frame(): HTMLElement | null;
  setElements(elements: PlayerElements): void;
  playlist(): PlaylistPlayback;
  selection(): PlayerSelection;
}

export interface PlayerCellOptions {
  review: PlayerReview;
  playlist?: PlaylistPlayback | undefined;
  /** Converts a clip path to its asset URL (throws when it cannot). */
  convertFileSrc?: ((path: string) => string) | undefined;
  storage?: Storage | null | undefined;
}

export function createPlayerCell(options: PlayerCellOptions): PlayerCell {
  const { review, storage } = options;
  const playlistCursor = options.playlist ?? inactivePlaylistPlayback;
  const subscribers = createSubscribers();
  let state: PlayerState = {
    selectedAngle: "",
    enabledAngles: [],
    isAngleChecklistOpen: false,
    isPlaying: false,
    playbackStatus: "Paused",
    videoError: "",
    videoCurrentTime: 0,
    videoDuration: 0,
    isMuted: loadPlayerMuted(storage),
    isLoopCurrentClipEnabled: loadLoopCurrentClip(storage),
    navigationMode: "clips",
    virtualClipMarkIn: null,
    virtualClipMarkOut: null,
    virtualClipStatus: "",
  };
  let elements: PlayerElements = { video: () => null, frame: () => null };

  function update(change: Partial<PlayerState>): void {
    let changed = false;
    for (const key of Object.keys(change) as (keyof PlayerState)[]) {
      if (!Object.is(change[key], state[key])) changed = true;
    }
    if (!changed) return;
    state = { ...state, ...change };
    subscribers.notify();
  }

  function selection(): PlayerSelection {
    const reviewState = review.state();
    const sets = review.rowSets();
    const gameFolder = reviewState?.loadedGame.gameFolder ?? "";
    const selectedRowId = reviewState?.selectedRowId ?? "";
    const selectedRow = (selectedRowId && sets?.rows.find((row) => row.id === selectedRowId)) || null;
    const enabledSet = enabledAngleSet(state.enabledAngles);
    const selectedClip = selectedRow ? clipForAngle(selectedRow, state.selectedAngle, enabledSet) : null;
    const selectedClipPath = selectedClip?.path ?? "";
    const source = videoSource(selectedClipPath, options.convertFileSrc);
    const isPlayerActive = gameFolder !== "" && (!playlistCursor.isActive() || playlistCursor.hasCurrentItem());
    return {
      gameFolder,
      selectedRowId,
      selectedRow,
      selectedClip,
      selectedClipPath,
      selectedClipUrl: source.url,
      sourceError: source.error,
      range: virtualClipRange(selectedRow),
      isPlayerActive,
      url: isPlayerActive ? source.url : "",
      enabledSet,
      navigationRows: sets?.navigationRows ?? [],
    };
  }

  return {
    review,
    storage,
    state: () => state,
    update,
    subscribe: subscribers.subscribe,
    video: () => elements.video(),
    frame: () => elements.frame(),
    setElements(next) {
      elements = next;
    },
    playlist: () => playlistCursor,
    selection,
  };
}
