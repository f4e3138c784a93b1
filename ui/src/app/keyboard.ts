// When the window's keys belong to a dialog or a text field rather than to playback. The playback
// keys are those of the player's key table.
import { playbackKeyOf } from "../player/keyTable";

/** The seven dialogs that the root component opens over the workspace. */
export interface BlockingDialogs {
  workspaceSettings: boolean;
  exportZizi: boolean;
  addGamesReview: boolean;
  createGameFolder: boolean;
  editZiziDetails: boolean;
  namePlaylist: boolean;
  savedPlaylist: boolean;
}

export function isBlockingDialogOpen(dialogs: BlockingDialogs): boolean {
  return Object.values(dialogs).some(Boolean);
}

/** True when a key goes to a text field: an input other than a range slider, a select, a text area or editable content. */
export function isTextEntryTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLInputElement) return target.type !== "range";
  if (target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement) return true;
  return target.isContentEditable || target.closest("[contenteditable]:not([contenteditable='false'])") !== null;
}

/** True when the key is one of the player's (Space, R, the arrows). */
export function isPlaybackKey(event: Pick<KeyboardEvent, "key" | "code">): boolean {
  return playbackKeyOf(event) !== null;
}

/**
 * The playback keys (Space, R, the arrows) neither act nor suppress the key's own effect while
 * the tour or a blocking dialog is open, or while the key goes to a text field.
 */
export function arePlaybackKeysBlocked(
  event: Pick<KeyboardEvent, "target">,
  state: { isTutorialOpen: boolean; isBlockingDialogOpen: boolean },
): boolean {
  return state.isTutorialOpen || state.isBlockingDialogOpen || isTextEntryTarget(event.target);
}

/** True when a key does not go to the player: not one of its keys, or its keys are blocked. */
export function isKeyKeptFromPlayer(
  event: Pick<KeyboardEvent, "target" | "key" | "code">,
  state: { isTutorialOpen: boolean; isBlockingDialogOpen: boolean },
): boolean {
  return !isPlaybackKey(event) || arePlaybackKeysBlocked(event, state);
}

/** The update notice hides behind every blocking dialog but Export Zizi, and behind the tour. */
export function isUpdateNoticeHidden(dialogs: BlockingDialogs, isTutorialOpen: boolean): boolean {
  const { exportZizi: _exportZizi, ...hidingDialogs } = dialogs;
  return isTutorialOpen || Object.values(hidingDialogs).some(Boolean);
}
