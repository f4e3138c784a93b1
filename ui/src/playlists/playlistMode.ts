// The playlist modes as a framework-free store: which saved playlist is shown (none for the
// Favorites), the cursor that plays the Favorites or a saved playlist across games, and leaving
// both modes. It is made with the application's services, so the review and the player reach it
// from the start; the playlists' part of the root component, whose code loads after the first
// paint, gives it the move to an item and the cross-game clip index once it runs. Until then no
// playlist mode is on and the review's calls about the index change nothing.
import { createSubscribers } from "../primitives/subscribers";
import type { NavigationMode } from "../records/gameData";
import type { ClipReference } from "../records/savedPlaylist";
import type { PlaylistReviewPlayback } from "../review/reviewPlayback";
import { createPlaylistCursor, type GoToItem, type PlaylistCursorStore, type PlaylistMoveOptions } from "./playlistCursor";

/** The review as leaving the modes needs it: the open game's saved navigation mode, and superseding an opening under way. */
export interface PlaylistModeReview {
  supersedeOpen(): void;
  getSnapshot(): { gameOverlay: { settings: { playbackNavigationMode?: NavigationMode } } | null };
}

export interface PlaylistModeDependencies {
  /** The review once its code has loaded, else null. */
  review(): PlaylistModeReview | null;
  /** Sets the player's navigation mode (nothing before the player has loaded). */
  setNavigationMode(mode: NavigationMode, fixed: boolean): void;
}

/** The cross-game clip index as far as the review changes it. */
export interface PlaylistModeIndex {
  removeItem(reference: ClipReference): unknown;
  markUnavailable(gamePath: string): void;
}

export interface PlaylistMode {
  /** The cursor of the Favorites or saved-playlist playback. */
  cursor: PlaylistCursorStore;
  /** Tells of every change of the shown playlist and of the cursor. */
  subscribe(callback: () => void): () => void;
  /** The shown saved playlist's id; "" for none (the Favorites or the game). */
  activeGlobalPlaylistId(): string;
  setActiveGlobalPlaylistId(id: string): void;
  /** True while the Favorites or a saved playlist is being played. */
  isActive(): boolean;
  /** True while an item of the playing list is current. */
  hasCurrentItem(): boolean;
  /** Opens the item in that direction; false when there is none. */
  navigate(direction: 1 | -1, wrap: boolean, options: PlaylistMoveOptions): boolean;
  /** Leaves the Favorites and saved-playlist modes (and restores the game's navigation mode). */
  leavePlaylistModes(): void;
  /** The playlists' move to an item, given once their code runs. */
  setGoToItem(goToItem: GoToItem): void;
  /** The cross-game clip index while the playlists run, else null. */
  setIndex(index: PlaylistModeIndex | null): void;
  /** The playlist modes' part of the review's playback interface (the per-game playlists' rows come with the review's code). */
  reviewPlayback: Omit<PlaylistReviewPlayback, "gamePlaylistRows">;
}

const noMove: GoToItem = async () => false;

export function createPlaylistMode(dependencies: PlaylistModeDependencies): PlaylistMode {
  const subscribers = createSubscribers();
  let goToItem = noMove;
  let index: PlaylistModeIndex | null = null;
  let activeId = "";
  const cursor = createPlaylistCursor(() => goToItem, { id: "", name: "", items: [] });
  cursor.subscribe(subscribers.notify);

  const isActive = () => cursor.getSnapshot().context.kind === "playlist";

  function setActiveGlobalPlaylistId(id: string): void {
    if (id === activeId) return;
    activeId = id;
    subscribers.notify();
  }

  function leavePlaylistModes(): void {
    const review = dependencies.review();
    const wasActive = isActive();
    setActiveGlobalPlaylistId("");
    review?.supersedeOpen();
    cursor.exit();
    if (wasActive) {
      const stored = review?.getSnapshot().gameOverlay?.settings.playbackNavigationMode;
      dependencies.setNavigationMode(stored ?? "clips", stored !== undefined);
    }
  }

  return {
    cursor,
    subscribe: subscribers.subscribe,
    activeGlobalPlaylistId: () => activeId,
    setActiveGlobalPlaylistId,
    isActive,
    hasCurrentItem() {
      const { context } = cursor.getSnapshot();
      return context.kind === "playlist" && context.cursor !== null;
    },
    navigate: (direction, wrap, options) => cursor.navigate(direction, wrap, options),
    leavePlaylistModes,
    setGoToItem(next) {
      goToItem = next;
    },
    setIndex(next) {
      index = next;
    },
    reviewPlayback: {
      leavePlaylistModes,
      isInPlaylistMode: isActive,
      removeCrossGameItem: (reference) => void index?.removeItem(reference),
      markGameUnavailable: (gamePath) => index?.markUnavailable(gamePath),
    },
  };
}
