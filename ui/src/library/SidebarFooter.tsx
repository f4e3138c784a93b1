// The lower part of the library sidebar: the first-run guidance, the library status line with
// the error line, and the footer with Add Game(s) and Settings.
import { Button } from "../primitives/Button";

export function FirstRunGuidance() {
  return (
    <div className="library-guidance">
      <strong>Start with your film folder.</strong>
      <p>Choose one film folder with clips, or a folder that contains seasons and film.</p>
      <p>Clips-only folders are okay.</p>
    </div>
  );
}

export interface LibraryStatusProps {
  libraryRootCount: number;
  isScanning: boolean;
  libraryStatus: string;
  libraryError: string;
}

export function LibraryStatus({ libraryRootCount, isScanning, libraryStatus, libraryError }: LibraryStatusProps) {
  return (
    <div className="library-status" role="status">
      <p>
        {libraryRootCount > 0
          ? isScanning
            ? "Scanning film folders..."
            : libraryStatus
          : "Add a film folder, or add a folder that contains seasons and film."}
      </p>
      {libraryError && <p className="library-error">{libraryError}</p>}
    </div>
  );
}

export interface SidebarFooterProps {
  isScanning: boolean;
  onAddGameOrLibrary?: () => void;
  onOpenWorkspaceSettings?: () => void;
}

export function SidebarFooter({ isScanning, onAddGameOrLibrary, onOpenWorkspaceSettings }: SidebarFooterProps) {
  return (
    <footer className="library-sidebar-footer">
      <Button
        variant="primary"
        aria-label="Add film from a folder"
        title="Choose a film folder, video-only folder, or parent folder containing film."
        data-tour-id="sidebar-add-games"
        disabled={isScanning || !onAddGameOrLibrary}
        onClick={onAddGameOrLibrary}
      >
        Add Game(s)
      </Button>
      <Button
        variant="secondary"
        aria-label="Open Workspace Settings"
        title="Workspace Settings"
        data-tour-id="sidebar-settings"
        disabled={!onOpenWorkspaceSettings}
        onClick={onOpenWorkspaceSettings}
      >
        Settings
      </Button>
    </footer>
  );
}
