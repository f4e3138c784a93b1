// The notice areas under the review toolbar: the import notices the coach can dismiss one by one,
// then one message each for the open game's saved data, the CSV export and per-game playlists.
import "./reviewToolbar.css";
import { useId } from "react";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { UiIcon } from "../primitives/UiIcon";
import type { StatusMessage } from "../records/statusMessage";

export interface ReviewNoticesProps {
  /** The import notices of the open game, in display order. */
  importNotices: readonly StatusMessage[];
  dismissedNoticeKeys: readonly string[];
  onDismissImportNotice: (key: string) => void;
  /** The open game's saved data warning; empty for none. */
  overlayWarning: string;
  exportMessage: StatusMessage | null;
  playlistMessage: StatusMessage | null;
}

function SingleNotice({ label, message }: { label: string; message: StatusMessage }) {
  return (
    <section className="import-notices" aria-label={label}>
      <FeedbackNotice as="div" tone={message.tone} className={`import-notice ${message.tone}`} role="status">
        {message.message}
      </FeedbackNotice>
    </section>
  );
}

export function ReviewNotices({
  importNotices,
  dismissedNoticeKeys,
  onDismissImportNotice,
  overlayWarning,
  exportMessage,
  playlistMessage,
}: ReviewNoticesProps) {
  const idPrefix = useId();
  const shown = importNotices.filter((notice) => !dismissedNoticeKeys.includes(notice.key));
  return (
    <>
      {shown.length > 0 && (
        <section className="import-notices" aria-label="Import messages">
          {shown.map((notice) => (
            <FeedbackNotice key={notice.key} as="div" tone={notice.tone} className={`import-notice ${notice.tone}`}>
              <span className="import-notice-text" id={`${idPrefix}-${notice.key}`}>
                {notice.message}
              </span>
              <button
                type="button"
                className="notice-dismiss-button"
                aria-label="Dismiss import message"
                title="Dismiss"
                aria-describedby={`${idPrefix}-${notice.key}`}
                onClick={() => onDismissImportNotice(notice.key)}
              >
                <UiIcon name="close" />
              </button>
            </FeedbackNotice>
          ))}
        </section>
      )}
      {overlayWarning !== "" && (
        <SingleNotice label="Saved clip data messages" message={{ key: "overlay-warning", tone: "warning", message: overlayWarning }} />
      )}
      {exportMessage !== null && <SingleNotice label="Export messages" message={exportMessage} />}
      {playlistMessage !== null && <SingleNotice label="Playlist messages" message={playlistMessage} />}
    </>
  );
}
