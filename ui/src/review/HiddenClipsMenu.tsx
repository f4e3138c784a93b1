// The hidden clips menu of the review toolbar: the clips the coach hid from review, each with a
// way back, drawn in the warning colours so that hidden film is never forgotten.
import { useId } from "react";
import { Button } from "../primitives/Button";
import type { HiddenClipEntry } from "./hiddenClips";
import { ToolbarMenu } from "./ToolbarMenu";

/** What the menu shows of a hidden clip (`hiddenClipEntries`). */
export type HiddenClipMenuEntry = Pick<HiddenClipEntry, "id" | "label" | "detail">;

export interface HiddenClipsMenuProps {
  entries: readonly HiddenClipMenuEntry[];
  onRestore: (id: string) => void;
  onRestoreAll: () => void;
}

export function HiddenClipsMenu({ entries, onRestore, onRestoreAll }: HiddenClipsMenuProps) {
  const idPrefix = useId();
  return (
    <ToolbarMenu
      className="hidden-clips-menu"
      panelClassName="hidden-clips-panel ui-menu"
      align="start"
      title="Restore clips hidden from review"
      summary={
        <>
          <span>Hidden Clips</span> <span className="hidden-clips-count">{entries.length}</span>
        </>
      }
    >
      {() => (
        <>
          <ul className="hidden-clips-list" aria-label="Hidden clips">
            {entries.map((entry, index) => {
              const labelId = `${idPrefix}-${index}`;
              return (
                <li key={entry.id} className="hidden-clips-item">
                  <span className="hidden-clips-text">
                    <strong id={labelId}>{entry.label}</strong>
                    <span className="hidden-clips-detail">{entry.detail}</span>
                  </span>
                  <Button
                    variant="secondary"
                    className="hidden-clips-restore"
                    aria-describedby={labelId}
                    onClick={() => onRestore(entry.id)}
                  >
                    Restore
                  </Button>
                </li>
              );
            })}
          </ul>
          <div className="hidden-clips-footer">
            <Button
              variant="secondary"
              className="hidden-clips-restore-all"
              onClick={onRestoreAll}
            >
              Restore all
            </Button>
          </div>
        </>
      )}
    </ToolbarMenu>
  );
}
