// The dialogs the root component opens over the workspace, each loaded on its first opening,
// in the order they stack: the library's, Export Zizi, Workspace Settings, Add Game(s) and the tour.
import { Suspense, type Dispatch, type SetStateAction } from "react";
import type { AppearancePreference } from "../appearance/appearance";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import type { GameMetadataSummary } from "../library/gameSummaryLookup";
import type { LibraryController } from "../library/useLibraryController";
import type { StatusMessage } from "../records/statusMessage";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { chooseSettingsDirectory } from "./chooseSettingsDirectory";
import type { BlockingDialogs } from "./keyboard";
import {
  AddGamesReviewDialog,
  CreateGameFolderDialog,
  EditZiziDetailsDialog,
  GuidedTour,
  WorkspaceSettingsDialog,
  type lazyExportZiziDialog,
} from "./lazyViews";
import { videoExportStatusLabel, type AppServices, type VideoExportStatus } from "./services";
import type { useAddGamesFlows } from "./useAddGamesFlows";
import type { GuidedTourState } from "./useGuidedTourState";
import type { WorkspaceSettingsControls } from "./useWorkspaceSettings";
import type { useExportZiziSource } from "./workspaceHooks";

type FilmFlowsControls = ReturnType<typeof useAddGamesFlows>;

interface LibraryDialogsProps {
  library: LibraryController;
  films: FilmFlowsControls;
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
  workspaceSettings: WorkspaceSettings | null;
}

/** Create Game Folder and the film's details. */
function LibraryDialogs({ library, films, gameMetadataByPath, workspaceSettings }: LibraryDialogsProps) {
  const { ziziDetailsState } = films;
  return (
    <>
      {library.createDialog.isOpen ? (
        <Suspense fallback={null}>
          <CreateGameFolderDialog
            isOpen
            libraryRoots={library.sortedRoots}
            form={library.createDialog}
            seasonSuggestions={library.seasonSuggestions}
            notice={library.createDialog.notice}
            isCreating={library.createDialog.isCreating}
            onChange={library.updateCreateGameFolderForm}
            onCancel={library.closeCreateGameFolder}
            onSubmit={(event) => void library.submitCreateGameFolder(event)}
          />
        </Suspense>
      ) : null}
      {ziziDetailsState.film ? (
        <Suspense fallback={null}>
          <EditZiziDetailsDialog
            game={ziziDetailsState.film}
            gameMetadataByPath={gameMetadataByPath}
            organizationContext={{
              defaultOurTeam: workspaceSettings?.defaults.teamName,
              defaultOrganizationName: workspaceSettings?.workspace.organizationName,
            }}
            isSaving={ziziDetailsState.isSaving}
            message={ziziDetailsState.message}
            onCancel={films.ziziDetails.closeZiziDetails}
            onSave={(form) => void films.ziziDetails.saveZiziDetails(form)}
          />
        </Suspense>
      ) : null}
    </>
  );
}

interface ExportZiziSlotProps {
  ExportZiziDialog: ReturnType<typeof lazyExportZiziDialog>;
  exportZizi: ReturnType<typeof useExportZiziSource>;
  videoExportStatus: VideoExportStatus;
  exportCsv: (preset: CsvExportPreset) => void;
  openWorkspaceSettings: WorkspaceSettingsControls["openWorkspaceSettings"];
}

function ExportZiziSlot({ ExportZiziDialog, exportZizi, videoExportStatus, exportCsv, openWorkspaceSettings }: ExportZiziSlotProps) {
  const { exportZiziSourceId, setExportZiziSourceId, exportChoices, exportSource } = exportZizi;
  if (exportZiziSourceId === null) return null;
  return (
    <Suspense fallback={null}>
      <ExportZiziDialog
        source={exportSource}
        playlists={exportChoices?.playlists ?? []}
        initialSourceId={exportZiziSourceId}
        initialFormat={exportZiziSourceId === "current" ? "clips" : "video"}
        ffmpegReady={videoExportStatus.status === "available"}
        canExportHudlCsv={exportChoices?.isFootball ?? false}
        onClose={() => setExportZiziSourceId(null)}
        onSettings={() => {
          setExportZiziSourceId(null);
          void openWorkspaceSettings("export");
        }}
        onCsv={(preset) => {
          setExportZiziSourceId(null);
          exportCsv(preset);
        }}
        onExport={async (job, folderName, onProgress, destination) =>
          (await import("../packages/packageCalls")).exportPortableZizi(job, destination, folderName, onProgress)
        }
      />
    </Suspense>
  );
}

interface SettingsSlotProps {
  services: AppServices;
  settings: WorkspaceSettingsControls;
  library: LibraryController;
  appearancePreference: AppearancePreference;
  videoExportStatus: VideoExportStatus;
  backupMessage: StatusMessage | null;
  setBackupMessage: Dispatch<SetStateAction<StatusMessage | null>>;
  openTutorial: () => void;
}

function SettingsSlot(props: SettingsSlotProps) {
  const { services, settings, library, appearancePreference, videoExportStatus, backupMessage, setBackupMessage } = props;
  const { videoExportStatusStore } = services;
  if (!settings.isSettingsOpen) return null;
  return (
    <Suspense fallback={null}>
      <WorkspaceSettingsDialog
        initialCategory={settings.settingsCategory}
        settings={settings.workspaceSettings}
        appearancePreference={appearancePreference}
        message={settings.settingsMessage}
        isSaving={settings.isSettingsSaving}
        libraryRoots={library.libraryState.libraryRoots}
        videoExportStatusLabel={videoExportStatusLabel(videoExportStatus)}
        videoExportStatusDetail={videoExportStatus.message}
        videoExportFfmpegPath={videoExportStatus.status === "available" ? (videoExportStatus.ffmpegPath ?? "") : ""}
        isVideoExportAvailable={videoExportStatus.status === "available"}
        isCheckingVideoExport={videoExportStatus.status === "checking"}
        backupExportMessage={backupMessage}
        onCancel={settings.closeWorkspaceSettings}
        onSave={(edited, appearance) => void settings.saveWorkspaceSettings(edited, appearance)}
        onChooseDirectory={chooseSettingsDirectory}
        onChooseFfmpeg={() => void videoExportStatusStore.choose()}
        onRefreshVideoExportAvailability={() => void videoExportStatusStore.check()}
        onRefreshLibraries={() => void library.scanLibraries(library.libraryState)}
        onResetLibraries={() => void library.resetLibraries()}
        onExportDataBackup={() => void services.backups.exportDataBackup(setBackupMessage)}
        onOpenTutorial={props.openTutorial}
      />
    </Suspense>
  );
}

interface AddGamesAndTourProps {
  library: LibraryController;
  films: FilmFlowsControls;
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
  tour: GuidedTourState;
  blockingDialogs: BlockingDialogs;
}

/** The Add Game(s) review, then the tour's Add Game(s) preview and the guided tour. */
function AddGamesAndTour({ library, films, gameMetadataByPath, tour, blockingDialogs }: AddGamesAndTourProps) {
  const { addGamesReview } = films;
  return (
    <>
      {addGamesReview.isOpen ? (
        <Suspense fallback={null}>
          <AddGamesReviewDialog
            isOpen
            candidates={addGamesReview.cards}
            recentGames={library.libraryState.recentGames}
            gameMetadataByPath={gameMetadataByPath}
            existingLibraryRoots={library.sortedRoots}
            actionMessage={addGamesReview.notice}
            footerNote="Review detected film folders before adding. Source files stay where they are."
            isAdding={addGamesReview.isAdding}
            onClose={films.addGames.closeAddGamesReview}
            onAddReadyGames={(ready, all) => void films.addGames.addReadyGames(ready, all)}
          />
        </Suspense>
      ) : null}
      {tour.isTutorialOpen ? (
        <Suspense fallback={null}>
          <GuidedTour
            isAddGamesReviewOpen={blockingDialogs.addGamesReview}
            isOpen
            stepIndex={tour.tutorialStep}
            onClose={tour.closeTutorial}
            onPrevious={tour.showPreviousTutorialStep}
            onNext={tour.showNextTutorialStep}
            onFinish={tour.closeTutorial}
          />
        </Suspense>
      ) : null}
    </>
  );
}

export type AppDialogsProps = LibraryDialogsProps &
  Omit<ExportZiziSlotProps, "openWorkspaceSettings"> &
  Omit<SettingsSlotProps, "openTutorial"> &
  AddGamesAndTourProps;

/** The saved-playlist and Name playlist dialogs come with the playlists, inside the workspace. */
export function AppDialogs(props: AppDialogsProps) {
  const { settings, tour } = props;
  return (
    <>
      <LibraryDialogs {...props} />
      <ExportZiziSlot {...props} openWorkspaceSettings={settings.openWorkspaceSettings} />
      <SettingsSlot {...props} openTutorial={tour.openTutorial} />
      <AddGamesAndTour {...props} />
    </>
  );
}
