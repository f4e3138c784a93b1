// When the window's keys belong to a dialog or a text field rather than to playback. Which keys
// are the player's is the player's own key table's to tell, which loads with the player.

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

/** The update notice hides behind every blocking dialog but Export Zizi, and behind the tour. */
export function isUpdateNoticeHidden(dialogs: BlockingDialogs, isTutorialOpen: boolean): boolean {
  const { exportZizi: _exportZizi, ...hidingDialogs } = dialogs;
  return isTutorialOpen || Object.values(hidingDialogs).some(Boolean);
}
