// What the review asks of the player and of the playlists while it opens, closes and edits a
// game. The review controller is given one such interface, whole: the player's part and the
// playlists' part are joined where the application's services are composed.
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { GameOverlay, GamePlaylist } from "../records/gameData";
import type { OpenTimeSeek } from "../records/openGame";
import type { ReviewRow } from "../records/reviewRow";

/** The player's state an opening sets, all in the same step as the review's. */
export interface PlaybackOnOpen {
  gameFolder: string;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  overlay: GameOverlay;
  enabledAngles: string[];
  selectedAngle: string;
  /** The selected row and the jump to apply in it, or null. */
  pendingTimeSeek: ({ rowId: string } & OpenTimeSeek) | null;
  /** False for playback across games, which keeps its own navigation mode. */
  resolveNavigationMode: boolean;
}

/** The members the playlists answer; every other member is the player's. */
export type PlaylistReviewMembers = "leavePlaylistModes" | "isInPlaylistMode" | "removeCrossGameItem" | "markGameUnavailable" | "gamePlaylistRows";

/** The playlists' part of the review's playback interface. */
export type PlaylistReviewPlayback = Pick<ReviewPlayback, PlaylistReviewMembers>;

/** The player's part of the review's playback interface. */
export type PlayerReviewPlayback = Omit<ReviewPlayback, PlaylistReviewMembers>;

export interface ReviewPlayback {
  /** Leaves the Favorites and saved-playlist modes (and restores the game's navigation mode). */
  leavePlaylistModes(): void;
  /** True while the Favorites or a saved playlist is shown. */
  isInPlaylistMode(): boolean;
  /** Removes a clip reference from the cross-game clip index. */
  removeCrossGameItem(reference: { gamePath: string; clipId: string }): void;
  /** Marks a game unavailable in the cross-game clip index. */
  markGameUnavailable(gamePath: string): void;
  enabledAnglesForGame(gameFolder: string, clips: readonly ClipFile[]): string[];
  firstAngleOfRow(row: ReviewRow, enabledAngles: readonly string[]): string;
  lastAngleOfRow(row: ReviewRow, enabledAngles: readonly string[]): string;
  /** The open game's enabled angles as the player holds them. */
  enabledAngles(): string[];
  selectedAngle(): string;
  setSelectedAngle(angle: string): void;
  /** Lets the video element go of its file. */
  unloadVideo(): void;
  /** No row left to play: paused, times 0. */
  stopPlayback(): void;
  clearVirtualClipMarks(): void;
  /** The player's part of an opening (arrow keys cancelled, angles, time jump, navigation mode). */
  commitOpen(state: PlaybackOnOpen): void;
  /** The player's part of a close (every player state back to its start). */
  resetOnClose(): void;
  /** The rows of a per-game playlist, in playlist order. */
  gamePlaylistRows(playlist: GamePlaylist, rows: readonly ReviewRow[]): ReviewRow[];
}
