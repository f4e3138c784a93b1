// The page fetches the dialogs' code ahead once the review is ready. A test that draws the root
// component loads it first, so none of it is still arriving when the test file ends (its
// environment is gone by then, and the late load fails the run).
import { loadCreateGameFolderDialog, loadFilmDialogs, loadFilmFlows, loadWorkspaceSettingsDialog } from "./lazyViews";

export const dialogCodeTimeoutMs = 120_000;

export async function preloadDialogCode(): Promise<void> {
  await Promise.all([loadFilmFlows(), loadFilmDialogs(), loadCreateGameFolderDialog(), loadWorkspaceSettingsDialog()]);
}
