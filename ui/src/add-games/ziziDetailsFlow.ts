// The Edit Zizi Details dialog's state and its save, as a framework-free store. The save writes
// the film's game data file through the overlay save queue: for a film that is not open the
// read, the change and the write are one queued step behind every earlier write, so an older
// queued write of the same file can never land after it and erase the details.
import { errorMessageText } from "../primitives/errors";
import { samePath } from "../primitives/paths";
import { createSubscribers } from "../primitives/subscribers";
import { updateOverlaySettings, type GameOverlay } from "../records/gameData";
import { applyGameMetadataPatch } from "../records/gameMetadata";
import type { SnapshotReason } from "../records/snapshotReason";
import { warningMessage, type StatusMessage } from "../records/statusMessage";
import { isSportProfileId } from "../records/sportProfileId";
import { navigationModeFrom } from "./reviewEdits";
import { metadataFromZiziDetailsForm, type ZiziDetailsFilm, type ZiziDetailsForm } from "./ziziDetailsForm";

export const detailsSavedText = "Zizi details saved. Source files were not changed.";
export const detailsSavedWithoutSnapshotText =
  "Zizi details saved. Automatic recovery snapshot could not be created; source files were not changed.";
export const detailsSaveFailedText = "Velic Zizi could not save these film details. Source files were not changed.";

export interface ZiziDetailsState {
  film: ZiziDetailsFilm | null;
  isSaving: boolean;
  message: StatusMessage | null;
}

export interface ZiziDetailsFlowDependencies {
  takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean>;
  loadGameOverlay(path: string): Promise<GameOverlay>;
  saveGameOverlay(record: GameOverlay): Promise<GameOverlay>;
  /** The review's one write queue of game data files. */
  queue: { enqueueOverlayWrite(gameFolderPath: string, write: () => Promise<GameOverlay>): Promise<GameOverlay> };
  /** The open film's record and the way a written record of it comes back (absent without the review). */
  openFilm?: { current(): GameOverlay | null; accept(issued: GameOverlay, saved: GameOverlay): void };
  /** Told the film's written data, so the sidebar moves the film at once. */
  onGameSaved?(overlay: GameOverlay): void;
  /** Sets the library's status line. */
  setStatus(text: string): void;
}

export interface ZiziDetailsFlow {
  getSnapshot(): ZiziDetailsState;
  subscribe(callback: () => void): () => void;
  openZiziDetails(film: ZiziDetailsFilm): void;
  closeZiziDetails(): void;
  saveZiziDetails(form: ZiziDetailsForm): Promise<void>;
}

const closed: ZiziDetailsState = { film: null, isSaving: false, message: null };

/** The film's data with the form's details, sport and navigation mode. */
export function overlayWithDetails(data: GameOverlay, film: ZiziDetailsFilm, form: ZiziDetailsForm): GameOverlay {
  const withDetails = applyGameMetadataPatch(data, metadataFromZiziDetailsForm(data.gameMetadata, film, form));
  return updateOverlaySettings(withDetails, (settings) => {
    const next: Record<string, unknown> = { ...settings, sportProfileId: isSportProfileId(form.sportProfileId) ? form.sportProfileId : "football" };
    const mode = navigationModeFrom(form.playbackNavigationMode);
    if (mode) next.playbackNavigationMode = mode;
    else delete next.playbackNavigationMode;
    return next;
  });
}

export function createZiziDetailsFlow(dependencies: ZiziDetailsFlowDependencies): ZiziDetailsFlow {
  let state: ZiziDetailsState = closed;
  const subscribers = createSubscribers();
  const update = (next: ZiziDetailsState) => {
    state = next;
    subscribers.notify();
  };

  async function saveZiziDetails(form: ZiziDetailsForm): Promise<void> {
    const film = state.film;
    if (!film || state.isSaving) return;
    update({ film, isSaving: true, message: null });
    const snapshotWritten = await dependencies.takeAutomaticSnapshot("beforeMetadataChange").catch(() => false);
    const issued: { record: GameOverlay | null } = { record: null };
    try {
      const saved = await dependencies.queue.enqueueOverlayWrite(film.path, async () => {
        const open = dependencies.openFilm?.current() ?? null;
        issued.record = open && samePath(open.gameFolderPath, film.path) ? open : null;
        const data = issued.record ?? (await dependencies.loadGameOverlay(film.path));
        return dependencies.saveGameOverlay(overlayWithDetails(data, film, form));
      });
      dependencies.onGameSaved?.(saved);
      if (issued.record) dependencies.openFilm?.accept(issued.record, saved);
      update(closed);
      dependencies.setStatus(snapshotWritten ? detailsSavedText : detailsSavedWithoutSnapshotText);
    } catch (error) {
      console.warn("Zizi details save error", { gameFolder: film.path, message: errorMessageText(error) });
      update({ film, isSaving: false, message: warningMessage("zizi-details-save-failed", detailsSaveFailedText) });
    }
  }

  return {
    getSnapshot: () => state,
    subscribe: subscribers.subscribe,
    openZiziDetails: (film) => update({ film, isSaving: false, message: null }),
    closeZiziDetails: () => {
      if (!state.isSaving) update(closed);
    },
    saveZiziDetails,
  };
}
