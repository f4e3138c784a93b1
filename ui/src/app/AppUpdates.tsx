// The updates as the main area holds them: the notice that an automatic check found a new
// version, and the automatic checks while the root component enables them. The root loads this
// once the workspace is first ready, so the updater's code is not part of the first paint; no
// check runs, and so no notice shows, before that.
import { UpdateNotice, type UpdateNoticeProps } from "../updates/UpdateNotice";
import { useAutomaticUpdateChecks } from "../updates/useUpdateController";

export interface AppUpdatesProps extends UpdateNoticeProps {
  /** While true the automatic checks run; the due time carries over pauses. */
  checksEnabled: boolean;
}

export function AppUpdates({ checksEnabled, ...notice }: AppUpdatesProps) {
  useAutomaticUpdateChecks(checksEnabled);
  return <UpdateNotice {...notice} />;
}
