// The move to an item of the Favorites or a saved playlist: a clip of the open game is selected
// in place, a clip of another game opens that game in the background for playback.
import type { OpenTimeSeek } from "../records/openGame";
import { samePath } from "../primitives/paths";
import type { ClipReference } from "../records/savedPlaylist";
import type { OverlaySaveQueue } from "../review/overlaySaveQueue";
import { isPlayableRow } from "../review/playableRows";
import { playlistClipUnavailableText, type ReviewController } from "../review/reviewController";
import type { ReviewPlayback } from "../review/reviewPlayback";
import type { ScrollMode } from "../review/scrollTarget";
import type { CrossGameClipIndex } from "./crossGameClipIndex";
import type { PlaylistMoveOptions } from "./playlistCursor";

/** What a move asks of the player besides the review's angle calls. */
export interface PlaylistPlayerControls {
  /** That row's clip starts at this jump once loaded. */
  setPendingTimeSeek(seek: { rowId: string } & OpenTimeSeek): void;
  /** Plays the selected clip again from its start. */
  restartClip(): void;
}

export interface GoToPlaylistItemDependencies {
  review: ReviewController;
  queue: Pick<OverlaySaveQueue, "whenIdle">;
  index: Pick<CrossGameClipIndex, "removeItem">;
  playback: Pick<ReviewPlayback, "firstAngleOfRow" | "lastAngleOfRow" | "enabledAngles" | "setSelectedAngle">;
  player: PlaylistPlayerControls;
  setScrollMode(mode: ScrollMode): void;
}

/** Answers true when the item's clip is now the selected one and the move still counts. */
export async function goToPlaylistItem(
  dependencies: GoToPlaylistItemDependencies,
  item: ClipReference,
  options: PlaylistMoveOptions,
  isCurrent: () => boolean,
): Promise<boolean> {
  const { review, playback } = dependencies;
  await dependencies.queue.whenIdle();
  if (!isCurrent()) return false;
  dependencies.setScrollMode(options.scrollMode ?? "navigation");

  const state = review.getSnapshot();
  if (state.gameOverlay && samePath(state.loadedGame.gameFolder, item.gamePath)) {
    const row = review.rowSets().rows.find((candidate) => candidate.id === item.clipId && isPlayableRow(candidate));
    if (!row) {
      dependencies.index.removeItem(item);
      review.setErrorMessage(playlistClipUnavailableText);
      return false;
    }
    const wasSelected = state.selectedRowId === row.id;
    review.setActivePlaylistId("");
    review.clearTableFilters();
    review.setErrorMessage("");
    if (options.timeSeek) dependencies.player.setPendingTimeSeek({ rowId: row.id, position: options.timeSeek.position, seconds: options.timeSeek.seconds });
    review.selectRowById(row.id);
    const angles = playback.enabledAngles();
    playback.setSelectedAngle(options.allAnglesStart === "last" ? playback.lastAngleOfRow(row, angles) : playback.firstAngleOfRow(row, angles));
    if (wasSelected) dependencies.player.restartClip();
    return true;
  }

  const opened = await review.openGame(item.gamePath, {
    preferredRowId: item.clipId,
    sourcePlayback: {
      isCurrent,
      options: {
        ...(options.allAnglesStart ? { allAnglesStart: options.allAnglesStart } : {}),
        ...(options.timeSeek ? { timeSeek: options.timeSeek } : {}),
      },
    },
  });
  return opened && isCurrent();
}
