// The "Video export" section of the Settings dialog's Export category.
import { useId, useState } from "react";
import { openFfmpegDownloadPage, openFfmpegRecommendedPage } from "./ffmpegCommands";
import { FFMPEG_DOWNLOAD_PAGE, FFMPEG_RECOMMENDED_PAGE, addressWithoutSection } from "./ffmpegPages";
import "./VideoExportSetupSection.css";

export interface VideoExportSetupSectionProps {
  isReady: boolean;
  isChecking: boolean;
  isSaving: boolean;
  onChoose: () => void;
  onCheck: () => void;
  openDownloadPage?: () => Promise<unknown>;
  openRecommendedPage?: () => Promise<unknown>;
}

const BUTTON_CLASS = "secondary-button app-info-compact-button";
const SETUP_PANEL_ID = "video-export-setup";

export function VideoExportSetupSection({
  isReady,
  isChecking,
  isSaving,
  onChoose,
  onCheck,
  openDownloadPage = openFfmpegDownloadPage,
  openRecommendedPage = openFfmpegRecommendedPage,
}: VideoExportSetupSectionProps) {
  const headingId = useId();
  const [isSetupOpen, setSetupOpen] = useState(false);
  const [isOpeningPage, setOpeningPage] = useState(false);
  const [message, setMessage] = useState("");
  const isBusy = isChecking || isSaving;

  async function openPage(open: () => Promise<unknown>, failureMessage: string) {
    setMessage("");
    setOpeningPage(true);
    try {
      await open();
    } catch (error) {
      console.error(error);
      setMessage(failureMessage);
    } finally {
      setOpeningPage(false);
    }
  }

  return (
    <section className="workspace-settings-section ffmpeg-setup-section" aria-labelledby={headingId}>
      <div className="workspace-settings-section-heading">
        <h3 id={headingId}>Video export</h3>
        <p>Create video clips and playlist videos. Zizi review, playback and CSV export do not require setup.</p>
      </div>
      <dl className="workspace-settings-status-grid export-status-grid">
        <dt>Status</dt>
        <dd aria-live="polite">{isChecking ? "Checking…" : isReady ? "Ready" : "Setup required"}</dd>
      </dl>
      <p className="workspace-settings-muted">
        Video export uses FFmpeg, a third-party tool. FFmpeg is open-source software and is not distributed by Velic
        Zizi.
      </p>
      <div className="workspace-settings-actions">
        <button
          type="button"
          className={BUTTON_CLASS}
          aria-expanded={isSetupOpen}
          aria-controls={SETUP_PANEL_ID}
          onClick={() => setSetupOpen((open) => !open)}
        >
          {isReady ? "Video Export Setup" : "Set Up Video Export"}
        </button>
        <button type="button" className={BUTTON_CLASS} disabled={isBusy} onClick={onCheck}>
          {isChecking ? "Checking…" : "Check Again"}
        </button>
      </div>
      <div id={SETUP_PANEL_ID} className="workspace-settings-detail-body" hidden={!isSetupOpen}>
        <p className="workspace-settings-muted">
          {"For Linux, we recommend FFmpeg from your system's packages (for example sudo apt install ffmpeg). Or choose an ffmpeg program with Choose FFmpeg, with ffprobe in the same folder. Velic Zizi checks compatibility before saving your choice."}
        </p>
        <div className="workspace-settings-actions">
          <button
            type="button"
            className={BUTTON_CLASS}
            title={FFMPEG_RECOMMENDED_PAGE}
            disabled={isOpeningPage}
            onClick={() =>
              void openPage(openRecommendedPage, `Could not open ${addressWithoutSection(FFMPEG_RECOMMENDED_PAGE)}.`)
            }
          >
            Recommended Linux Build
          </button>
          <button
            type="button"
            className={BUTTON_CLASS}
            title={FFMPEG_DOWNLOAD_PAGE}
            disabled={isOpeningPage}
            onClick={() =>
              void openPage(
                openDownloadPage,
                `Could not open the page. Try again, or visit ${FFMPEG_DOWNLOAD_PAGE} in your browser.`,
              )
            }
          >
            Get FFmpeg
          </button>
          <button type="button" className={BUTTON_CLASS} disabled={isBusy} onClick={onChoose}>
            Choose FFmpeg
          </button>
        </div>
        <p className="workspace-settings-muted">
          {"Your verified choice is saved immediately on this computer. If setup needs attention, see Advanced > Video export details."}
        </p>
      </div>
      {message ? (
        <p role="alert" className="import-notice warning">
          {message}
        </p>
      ) : null}
    </section>
  );
}
