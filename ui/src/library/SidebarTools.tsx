// The library tools of the sidebar: New Folder, Refresh, and More holding Reset Libraries.
import { Button } from "../primitives/Button";
import { DisclosureMenu } from "./SidebarMenu";

export interface SidebarToolsProps {
  libraryRootCount: number;
  isScanning: boolean;
  onCreateGameFolder: () => void;
  onRefresh: () => void;
  onReset: () => void;
}

export function SidebarTools(props: SidebarToolsProps) {
  return (
    <div className="library-tools">
      <Button
        variant="secondary"
        title={
          props.libraryRootCount === 0
            ? "Add a library folder before creating a game folder."
            : "Create an empty season/game folder under a saved library."
        }
        disabled={props.isScanning}
        onClick={props.onCreateGameFolder}
      >
        New Folder
      </Button>
      <Button variant="secondary" disabled={props.isScanning} onClick={props.onRefresh}>
        Refresh
      </Button>
      <DisclosureMenu label="More library tools" title="More library tools" summary="More" className="secondary-button">
        {(close) => (
          <button
            type="button"
            onClick={() => {
              close();
              props.onReset();
            }}
          >
            Reset Libraries
          </button>
        )}
      </DisclosureMenu>
    </div>
  );
}
