// The notice at the top of the main area that an automatic check found a new version.
import { Button } from "../primitives/Button";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { isUpdateBusy, type UpdateController } from "./updateController";
import { defaultUpdateController } from "./updaterAdapter";
import { useUpdateController } from "./useUpdateController";
import "./updates.css";

export interface UpdateNoticeProps {
  /** Set while the tour or a dialog that hides the notice is open. */
  hidden: boolean;
  /** Called after "Update Now" has started the download: opens Settings on Help. */
  onUpdateNow: () => void;
  controller?: UpdateController;
}

export function UpdateNotice({ hidden, onUpdateNow, controller = defaultUpdateController }: UpdateNoticeProps) {
  const { state, download, dismissNotice } = useUpdateController(controller);
  if (hidden || state.noticeVersion === undefined) return null;
  const isBusy = state.checkSource !== undefined || isUpdateBusy(state.phase);
  return (
    <FeedbackNotice as="section" tone="info" className="import-notice info app-update-notice" aria-label="Update available">
      <div className="app-update-notice-text">
        <p role="status" aria-live="polite">
          <strong>Update available</strong>
          {` — Velic Zizi ${state.noticeVersion} is ready.`}
        </p>
        <p className="app-update-notice-detail">You'll confirm installation in Settings before the app closes and restarts.</p>
      </div>
      <div className="app-update-notice-actions">
        <Button
          disabled={isBusy}
          onClick={() => {
            void download();
            onUpdateNow();
          }}
        >
          Update Now
        </Button>
        <Button variant="secondary" onClick={dismissNotice}>
          Later
        </Button>
      </div>
    </FeedbackNotice>
  );
}
