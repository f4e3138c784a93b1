// The parts of the page that load on demand, and their loaders for fetching them ahead.
import { lazy, type ComponentType } from "react";
import type { ExportZiziDialogProps } from "../video-export/ExportZiziDialog";
import type { WorkspaceSettingsDialogProps } from "../settings/WorkspaceSettingsDialog";
import type { GuidedTourProps } from "../tour/GuidedTour";
import type { AppServices } from "./services";
import { afterPageFirstPaint } from "../primitives/afterFirstPaint";

// Dialogs load on first opening, so the first paint carries only what it shows.
export const loadCreateGameFolderDialog = () => import("../library/CreateGameFolderDialog");
export const CreateGameFolderDialog = lazy(() =>
  loadCreateGameFolderDialog().then((module) => ({ default: module.CreateGameFolderDialog })),
);
// The Add Game(s) and Edit Zizi Details dialogs, and their flows (card detection, team matching).
type FilmDialogsModule = typeof import("./FilmDialogs");
let filmDialogs: FilmDialogsModule | undefined;
export const loadFilmDialogs = () => import("./FilmDialogs").then((module) => (filmDialogs = module));
export const loadFilmFlows = () => import("./filmFlows");
/**
 * A dialog of the film dialogs' code. Once that code has loaded (it is fetched ahead after the
 * first paint), the first opening draws the dialog at once: a lazy view that waits for a promise,
 * even a settled one, first shows its empty fallback, and React then holds the dialog back for
 * up to 300 ms.
 */
function filmDialog<P extends object>(pick: (module: FilmDialogsModule) => ComponentType<P>) {
  return lazy(() => {
    const loaded = filmDialogs;
    if (!loaded) return loadFilmDialogs().then((module) => ({ default: pick(module) }));
    // A thenable that answers at once, so React takes the dialog without suspending.
    const now = { then: (take: (value: { default: ComponentType<P> }) => void) => take({ default: pick(loaded) }) };
    return now as unknown as Promise<{ default: ComponentType<P> }>;
  });
}
export const EditZiziDetailsDialog = filmDialog((module) => module.EditZiziDetails);
export const AddGamesReviewDialog = filmDialog((module) => module.AddGamesReview);
/** The Export Zizi dialog with the export services the application composed, both loaded on first opening. */
export function lazyExportZiziDialog(services: AppServices) {
  return lazy(async () => {
    const [module, exportServices] = await Promise.all([import("../video-export/ExportZiziDialog"), services.loadExportServices()]);
    const Dialog = (props: Omit<ExportZiziDialogProps, "services">) => <module.ExportZiziDialog services={exportServices} {...props} />;
    return { default: Dialog };
  });
}
// The player's view comes with the player's code, which loads with the review's.
export const PlaybackArea = lazy(() => import("../player/PlaybackArea").then((module) => ({ default: module.PlaybackArea })));
// Workspace Settings comes with its Help and About contents and its updates section.
export const loadWorkspaceSettingsDialog = () =>
  Promise.all([
    import("../settings/WorkspaceSettingsDialog"),
    import("../updates/UpdatesSection"),
    import("../help/HelpContent"),
    import("../help/AboutSection"),
  ]);
type SettingsDialogProps = Omit<WorkspaceSettingsDialogProps, "renderUpdatesSection" | "helpContent" | "aboutSection">;
export const WorkspaceSettingsDialog = lazy(async () => {
  const [dialog, updates, help, about] = await loadWorkspaceSettingsDialog();
  const renderUpdatesSection = (installBlocked: boolean) => <updates.UpdatesSection installBlocked={installBlocked} />;
  const Dialog = (props: SettingsDialogProps) => (
    <dialog.WorkspaceSettingsDialog
      {...props}
      renderUpdatesSection={renderUpdatesSection}
      helpContent={<help.HelpContent />}
      aboutSection={<about.AboutSection />}
    />
  );
  return { default: Dialog };
});
// The review view comes with the playlists (clip index, per-game and saved playlists, Favorites),
// whose code loads after the first paint, though the view is part of the first render.
export const loadPlaylistsRoot = () => import("../playlists/PlaylistsRoot");
export const PlaylistsRoot = lazy(() => afterPageFirstPaint().then(loadPlaylistsRoot));
// The update notice and the automatic checks load once the workspace is first ready.
export const AppUpdates = lazy(() => import("./AppUpdates").then((module) => ({ default: module.AppUpdates })));
// The guided tour, its steps and its Add Game(s) preview load together when the tour opens. The
// preview shows on the step about reviewing film, unless the real Add Game(s) review is open.
export const GuidedTour = lazy(async () => {
  const [tour, preview, { addGamesReviewStepIndex }] = await Promise.all([
    import("../tour/GuidedTour"),
    import("../tour/AddGamesReviewPreview"),
    import("../tour/tourSteps"),
  ]);
  const Tour = ({ isAddGamesReviewOpen, ...props }: GuidedTourProps & { isAddGamesReviewOpen: boolean }) => (
    <>
      {props.stepIndex === addGamesReviewStepIndex && !isAddGamesReviewOpen ? <preview.AddGamesReviewPreview /> : null}
      <tour.GuidedTour {...props} />
    </>
  );
  return { default: Tour };
});
