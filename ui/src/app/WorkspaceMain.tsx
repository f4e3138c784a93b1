// The workspace beside the library sidebar: the update notice, the data folder warning, the header,
// the review's error and the review or playlists view, with the empty workspace before any game.
import { Suspense, type ComponentProps, type CSSProperties, type ReactNode } from "react";
import type { CsvExportPreset } from "../breakdown/sportProfiles";
import type { LibraryController } from "../library/useLibraryController";
import type { PlaylistSidebar } from "../playlists/PlaylistsRoot";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { pathBaseName } from "../primitives/paths";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { DataFolderWarning } from "./DataFolderWarning";
import { AppUpdates, PlaylistsRoot } from "./lazyViews";
import { useReviewStateBesideSaveStatus } from "./appReview";
import type { AppServices } from "./services";
import type { usePlaybackArea } from "./usePlaybackArea";
import type { WorkspaceSettingsControls } from "./useWorkspaceSettings";
import { WorkspaceErrorBoundary } from "./WorkspaceErrorBoundary";
import { WorkspaceHeader } from "./WorkspaceHeader";
import type { useAppLibrary } from "./workspaceHooks";

export interface WorkspaceMainProps {
  services: AppServices;
  /** The open game's folder, "" when none, and the review's error and season as the header shows them. */
  gameFolder: string;
  workspaceError: string;
  seasonLabel: string | undefined;
  className: string;
  style: CSSProperties | undefined;
  /** Whether the update notice shows, and whether it is hidden behind a dialog or the tour. */
  updatesShown: boolean;
  isAppShellReady: boolean;
  isUpdateNoticeHidden: boolean;
  settings: Pick<WorkspaceSettingsControls, "openWorkspaceSettings" | "setWorkspaceSettings">;
  workspaceSettings: WorkspaceSettings | null;
  library: LibraryController;
  appLibrary: Pick<ReturnType<typeof useAppLibrary>, "sidebarGamePaths" | "playlistsByGamePath">;
  isVideoExportAvailable: boolean;
  playback: ReturnType<typeof usePlaybackArea>;
  emptyWorkspace: ReactNode;
  closeGameAndForget: () => void;
  setPlaylistSidebar: (sidebar: PlaylistSidebar | null) => void;
  hasExportSource: boolean;
  exportCsv: (preset: CsvExportPreset) => void;
  openExport: (sourceId: string | null) => void;
}

export function WorkspaceMain(props: WorkspaceMainProps) {
  const { services, gameFolder, settings, library, appLibrary, playback } = props;
  const { review } = services;
  const isGameOpen = gameFolder !== "";
  const gameBaseName = isGameOpen ? pathBaseName(gameFolder) : "";
  const { workspaceError } = props;
  return (
    <main className={props.className} style={props.style}>
      {props.updatesShown ? (
        <Suspense fallback={null}>
          <AppUpdates
            checksEnabled={props.isAppShellReady}
            hidden={props.isUpdateNoticeHidden}
            onUpdateNow={() => void settings.openWorkspaceSettings("help")}
          />
        </Suspense>
      ) : null}
      <DataFolderWarning />
      <WorkspaceHeader
        title={isGameOpen ? gameBaseName : "Zizi Review"}
        titleTooltip={isGameOpen ? gameBaseName : undefined}
        seasonLabel={props.seasonLabel}
        onCloseGame={isGameOpen ? props.closeGameAndForget : undefined}
      />
      {workspaceError ? (
        <FeedbackNotice className="error" tone="error" role="alert">
          {workspaceError}
        </FeedbackNotice>
      ) : null}
      <WorkspaceErrorBoundary resetKey={gameFolder}>
        <Suspense
          fallback={
            isGameOpen ? null : (
              <>
                {playback.playbackArea}
                {props.emptyWorkspace}
              </>
            )
          }
        >
          <ReviewPlaylistsRoot
            playlistMode={services.playlistMode}
            review={review}
            loadedPlayer={services.player.loaded}
            gameData={services.gameData}
            scanZiziFolder={(folder) => services.libraryScan.scanZiziFolder(folder)}
            updateWorkspaceSettings={services.settingsFile.updateWorkspaceSettings}
            takeAutomaticSnapshot={services.takeAutomaticSnapshot}
            workspaceSettings={props.workspaceSettings}
            setWorkspaceSettings={settings.setWorkspaceSettings}
            gamePaths={appLibrary.sidebarGamePaths}
            libraryGames={library.games}
            playlistsByGamePath={appLibrary.playlistsByGamePath}
            isVideoExportAvailable={props.isVideoExportAvailable}
            openLibraryGame={(game) => review.openGame(game.path, { rememberRecentGame: true, rootPath: game.rootPath })}
            rememberRecentGame={(game) => library.rememberOpenedGame(game.path)}
            openExportSettings={() => void settings.openWorkspaceSettings("export")}
            onSidebarChange={props.setPlaylistSidebar}
            emptyWorkspace={props.emptyWorkspace}
            player={playback.playbackArea}
            {...(playback.player ? { onRowDoubleClick: playback.player.playRowOnDoubleClick } : {})}
            hasExportSource={props.hasExportSource}
            onExportZizi={() => props.openExport("current")}
            onExportCsv={props.exportCsv}
            openExport={props.openExport}
          />
        </Suspense>
      </WorkspaceErrorBoundary>
    </main>
  );
}

type ReviewPlaylistsRootProps = Omit<ComponentProps<typeof PlaylistsRoot>, "reviewState" | "review"> & { review: AppServices["review"] };

/**
 * The review and playlists views over the review they follow: a review change renders them, not
 * the root. The save status they leave to the review toolbar's own status element.
 */
function ReviewPlaylistsRoot(props: ReviewPlaylistsRootProps) {
  const reviewState = useReviewStateBesideSaveStatus(props.review);
  return <PlaylistsRoot {...props} reviewState={reviewState} />;
}
