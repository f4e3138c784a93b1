// Settings > Help's Updates section: the only place where the user checks for, downloads and
// installs an update. The controller owns the work, so a download goes on while Settings is closed.
import { useId } from "react";
import { Button } from "../primitives/Button";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { isUpdateBusy, type UpdateController, type UpdateState } from "./updateController";
import { defaultUpdateController } from "./updaterAdapter";
import { useUpdateController } from "./useUpdateController";
import "./updates.css";

/** The status sentence of each phase. */
export function updatePhaseMessage(state: UpdateState): string {
  switch (state.phase) {
    case "idle":
      return "Check for a newer version when you're ready. Updates never install automatically.";
    case "checking":
      return "Checking for updates…";
    case "current":
      return "You're running the latest version of Velic Zizi.";
    case "available":
      return `Velic Zizi ${state.availableVersion ?? ""} is available.`;
    case "downloading":
      return "Downloading the update… You can close Settings and return later.";
    case "verifying":
      return "Verifying the downloaded update…";
    case "ready":
      return `Version ${state.availableVersion ?? ""} is verified and ready. Save your work before installing. Velic Zizi will close and reopen.`;
    case "installing":
      return "Starting the update installer… Velic Zizi will close and reopen after installation.";
    case "installed":
      return "Restart Velic Zizi to finish updating, then confirm the version shown here.";
    case "error":
      return state.message || "Unable to update. Please try again later.";
    default: {
      const unknownPhase: never = state.phase;
      return unknownPhase;
    }
  }
}

/** The whole percent of the download, at most 100; undefined without an announced size. */
export function downloadPercent(state: Pick<UpdateState, "downloaded" | "total">): number | undefined {
  if (state.total === undefined) return undefined;
  return Math.min(100, Math.floor((state.downloaded * 100) / state.total));
}

export interface UpdatesSectionProps {
  /** Set while the Settings dialog saves, holds unsaved changes or has an editor open. */
  installBlocked?: boolean;
  controller?: UpdateController;
}

export function UpdatesSection({ installBlocked = false, controller = defaultUpdateController }: UpdatesSectionProps) {
  const headingId = useId();
  const { state, check, download, install } = useUpdateController(controller);
  const isChecking = state.checkSource !== undefined;
  const isBusy = isUpdateBusy(state.phase);
  const percent = downloadPercent(state);
  return (
    <section className="workspace-settings-section app-updates-section" aria-labelledby={headingId}>
      <div className="app-updates-heading">
        <h3 id={headingId}>Velic Zizi Updates</h3>
        <p className="workspace-settings-muted">
          {"Current version: "}
          <span data-app-version>{state.currentVersion}</span>
        </p>
      </div>
      {state.phase === "error" ? (
        <FeedbackNotice tone="warning" className="import-notice warning app-updates-status" role="status" aria-live="polite" aria-atomic="true">
          {updatePhaseMessage(state)}
        </FeedbackNotice>
      ) : (
        <p className="workspace-settings-muted app-updates-status" role="status" aria-live="polite" aria-atomic="true">
          {updatePhaseMessage(state)}
        </p>
      )}
      {state.phase === "downloading" ? (
        <div className="app-updates-progress">
          <progress aria-label="Update download" max={100} {...(percent === undefined ? {} : { value: percent })} />
          <span>{percent === undefined ? "Downloading…" : `${percent}%`}</span>
        </div>
      ) : null}
      <div className="workspace-settings-actions">
        <Button
          variant="secondary"
          disabled={isBusy || isChecking || state.phase === "installed"}
          onClick={() => void check("manual")}
        >
          {isChecking ? "Checking…" : "Check for Updates"}
        </Button>
        {state.phase === "available" ? (
          <Button disabled={isChecking} onClick={() => void download()}>
            Download Update
          </Button>
        ) : null}
        {state.phase === "ready" ? (
          <Button disabled={installBlocked} onClick={() => void install()}>
            Install Update &amp; Restart
          </Button>
        ) : null}
      </div>
      {state.phase === "ready" && installBlocked ? (
        <p className="workspace-settings-muted">Save or cancel your Settings changes before installing the update.</p>
      ) : null}
    </section>
  );
}
