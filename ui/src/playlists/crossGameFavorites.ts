// Favourite marks set from the cross-game views. The index shows the change at once; the open
// game changes through the review's row edit, any other game as a load-change-save inside the
// review's save queue, so an opening that waits for the queue always reads the new mark. A data
// file that cannot be read is never replaced: the change fails and is undone.
import { clipUserDataForRow, updateClipUserData } from "../data/clipUserData";
import type { GameDataStore } from "../data/gameDataStore";
import { errorMessageText } from "../primitives/errors";
import { samePath } from "../primitives/paths";
import { clipReferenceKey, type ClipReference } from "../records/savedPlaylist";
import type { OverlaySaveQueue } from "../review/overlaySaveQueue";
import { isPlayableRow } from "../review/playableRows";
import type { ReviewController } from "../review/reviewController";
import type { CrossGameClipIndex } from "./crossGameClipIndex";

export const favoriteSaveFailedText = "Velic Zizi could not save this favorite change. Try again.";

export interface CrossGameFavoriteDependencies {
  index: CrossGameClipIndex;
  review: ReviewController;
  queue: OverlaySaveQueue;
  gameData: Pick<GameDataStore, "loadGameOverlay" | "saveGameOverlay">;
  setErrorMessage(text: string): void;
}

/** Sets or clears a clip's favourite mark in any game; answers whether it was saved. */
export async function setCrossGameFavorite(
  dependencies: CrossGameFavoriteDependencies,
  item: ClipReference,
  favorite: boolean,
): Promise<boolean> {
  const { index, review } = dependencies;
  const indexed = index.getSnapshot().resolvedClips.get(clipReferenceKey(item));
  const clipNumber = indexed?.row.clipNumber ?? 1;
  const undo = index.updateFavorite(item, favorite);
  const fail = () => {
    undo();
    dependencies.setErrorMessage(favoriteSaveFailedText);
    return false;
  };

  const state = review.getSnapshot();
  const openRow =
    state.gameOverlay && samePath(state.loadedGame.gameFolder, item.gamePath)
      ? review.rowSets().rows.find((row) => row.id === item.clipId && isPlayableRow(row))
      : undefined;
  if (openRow) return (await review.setRowFavorite(openRow, favorite)) ? true : fail();

  try {
    await dependencies.queue.enqueueOverlayWrite(item.gamePath, async () => {
      const overlay = await dependencies.gameData.loadGameOverlay(item.gamePath);
      const stored = clipUserDataForRow(overlay, item.clipId);
      const changed = updateClipUserData(overlay, item.clipId, stored?.clipNumber ?? clipNumber, (entry) => {
        const { favorite: _previous, ...rest } = entry;
        return favorite ? { ...rest, favorite: true } : rest;
      });
      return dependencies.gameData.saveGameOverlay(changed);
    });
    return true;
  } catch (error) {
    console.error("Favorite save error", { gamePath: item.gamePath, clipId: item.clipId, message: errorMessageText(error) });
    return fail();
  }
}
