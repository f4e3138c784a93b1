// The one write queue of game data files: every write of a game's record (row edits, hiding,
// restoring, the sport choice, the season fix of an opening) runs here, one at a time in the
// order issued, so an older record can never land after a newer one.
import { normalizeGamePath, type GameOverlay } from "../records/gameData";
import { onCloseRequest } from "../shell/closeGuard";

/** Writes one record and answers it exactly as written (`saveGameOverlay` of data/gameDataStore). */
export type SaveOverlay = (overlay: GameOverlay) => Promise<GameOverlay>;

export interface OverlaySaveQueue {
  /** Appends a write; answers the saved record, or fails with the write's error. */
  enqueueOverlaySave(overlay: GameOverlay): Promise<GameOverlay>;
  /**
   * Appends a write that builds its record when its turn comes (a load-change-save of a game that
   * is not open); counts as a write of that game folder's record.
   */
  enqueueOverlayWrite(gameFolderPath: string, write: () => Promise<GameOverlay>): Promise<GameOverlay>;
  /** Settles once every write taken so far has settled; never fails. */
  whenIdle(): Promise<void>;
  /** A mark of the writes taken so far, for `writesTakenSince`. */
  mark(): number;
  /** How many writes of that game folder's record were taken after the mark. */
  writesTakenSince(mark: number, gameFolderPath: string): number;
}

export function createOverlaySaveQueue(save: SaveOverlay): OverlaySaveQueue {
  // The tail never fails: each write waits for the previous one to settle, whatever its outcome.
  let tail: Promise<void> = Promise.resolve();
  let taken = 0;
  /** The marks of the writes taken, per game folder. */
  const takenByGame = new Map<string, number[]>();

  function enqueueOverlayWrite(gameFolderPath: string, run: () => Promise<GameOverlay>): Promise<GameOverlay> {
    taken += 1;
    const key = normalizeGamePath(gameFolderPath);
    const marks = takenByGame.get(key);
    if (marks) marks.push(taken);
    else takenByGame.set(key, [taken]);
    const write = tail.then(run);
    tail = write.then(
      () => undefined,
      () => undefined,
    );
    return write;
  }

  return {
    enqueueOverlaySave: (overlay) => enqueueOverlayWrite(overlay.gameFolderPath, () => save(overlay)),
    enqueueOverlayWrite,
    whenIdle: () => tail,
    mark: () => taken,
    writesTakenSince(mark, gameFolderPath) {
      const marks = takenByGame.get(normalizeGamePath(gameFolderPath)) ?? [];
      let count = 0;
      for (let index = marks.length - 1; index >= 0 && (marks[index] as number) > mark; index -= 1) count += 1;
      return count;
    },
  };
}

/**
 * Makes closing the window wait until the queue is idle, including writes taken while it
 * waits (an editor saving on blur). Answers the function that removes the guard.
 */
export function guardCloseWithQueue(queue: OverlaySaveQueue): () => void {
  return onCloseRequest(async () => {
    let seen: number;
    do {
      seen = queue.mark();
      await queue.whenIdle();
    } while (queue.mark() !== seen);
  });
}
