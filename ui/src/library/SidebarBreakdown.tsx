// The Breakdown File section of the library sidebar: which breakdown the open game uses, and the
// choice among several.
import { Button } from "../primitives/Button";
import { pathBaseName, samePath } from "../primitives/paths";
import type { BreakdownFile } from "../records/clipFile";

export interface BreakdownSectionProps {
  breakdownFiles: BreakdownFile[];
  selectedBreakdownFile: string;
  breakdownReadWarning: string;
  onSelectBreakdownFile?: () => void;
  onSelectDetectedBreakdown?: (path: string) => void;
}

export function BreakdownSection(props: BreakdownSectionProps) {
  return (
    <section className="library-section library-breakdown">
      <h3>Breakdown File</h3>
      {props.selectedBreakdownFile ? (
        <p>
          Using <span title={props.selectedBreakdownFile}>{pathBaseName(props.selectedBreakdownFile)}</span>
        </p>
      ) : (
        <p>
          Review mode <span>Video only</span>
        </p>
      )}
      {props.breakdownFiles.length === 0 && <p>Video can still be reviewed. Select a breakdown file to add table details.</p>}
      {props.breakdownFiles.length > 1 && (
        <>
          <p>This folder has more than one breakdown file. Choose the one that matches this game.</p>
          <label>
            <span>Choose breakdown</span>
            <select
              aria-label="Choose breakdown file"
              value={props.breakdownFiles.some((file) => samePath(file.path, props.selectedBreakdownFile)) ? props.selectedBreakdownFile : ""}
              onChange={(event) => props.onSelectDetectedBreakdown?.(event.target.value)}
            >
              <option value="">Review without breakdown</option>
              {props.breakdownFiles.map((file) => (
                <option key={file.path} value={file.path}>
                  {file.name}
                </option>
              ))}
            </select>
          </label>
          <p>If you are not sure, try the newest or most specific file name.</p>
        </>
      )}
      {props.breakdownReadWarning && <p className="import-notice warning">{props.breakdownReadWarning}</p>}
      <Button variant="secondary" onClick={props.onSelectBreakdownFile}>
        Select Breakdown File
      </Button>
    </section>
  );
}
