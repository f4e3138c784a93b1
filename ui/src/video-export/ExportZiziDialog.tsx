// The Export Zizi dialog: what to export (the open film or a playlist), how (Individual
// Clips, Single Video, Velic Zizi Package) and where; progress, cancel, result, reveal.
import { useEffect, useMemo, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import "./exportZiziDialog.css";
import { exportPhaseLabel, ensureMp4Extension, folderOutputLine } from "./exportDialogText";
import type { ExportProgress, PackageExportJob } from "../packages/exportRecords";
import { safeFileName } from "../packages/hudlClipFolder";
import { buildZiziPackageExport } from "../packages/manifest";
import { Button } from "../primitives/Button";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { errorMessageText } from "../primitives/errors";
import { exportServices, type ExportServices } from "./exportServices";
import { clipExportForSource, ziziHighlightJob } from "./highlightJobs";
import type { ExportPlaylistOption, HighlightExportJob, Quality, ZiziExportSource } from "./types";

export type ExportFormat = "clips" | "video" | "velic";

export interface ExportZiziDialogProps {
  source: ZiziExportSource | null;
  playlists?: ExportPlaylistOption[];
  initialSourceId?: string;
  initialFormat?: ExportFormat;
  services?: ExportServices;
  ffmpegReady?: boolean;
  canExportHudlCsv?: boolean;
  onClose(): void;
  onSettings(): void;
  onCsv?(preset: "tessa" | "hudl-football"): void;
  onExport?(
    job: PackageExportJob & { jobId: string },
    folderName: string,
    onProgress: (progress: ExportProgress) => void,
    destination: string,
  ): Promise<{ outputPath: string }>;
}

interface PreparedJob {
  packageJob: PackageExportJob | null;
  highlightJob: HighlightExportJob | null;
  error: string;
}

const formatChoices: Array<{ value: ExportFormat; title: string; description: string }> = [
  { value: "clips", title: "Individual Clips", description: "Save each play as a separate MP4." },
  {
    value: "video",
    title: "Single Video (MP4)",
    description: "Combine plays into one continuous video for YouTube, messages or presentations.",
  },
  {
    value: "velic",
    title: "Velic Zizi Package",
    description:
      "Move film to another Velic Zizi installation, preserving original video structure and breakdown information.",
  },
];

const packageForPlaylistText = "Velic Zizi Package is available for an individual film.";
const clipsForCrossGameText =
  "Individual Clips for cross-game playlists is not available. Choose Single Video (MP4), or export an individual film.";

function prepareJob(
  source: ZiziExportSource | null,
  sourceId: string,
  option: ExportPlaylistOption | undefined,
  format: ExportFormat,
  includeBreakdown: boolean,
): PreparedJob {
  const none = { packageJob: null, highlightJob: null };
  if (sourceId !== "current" && !option) return { ...none, error: "This saved playlist is no longer available." };
  if (format === "velic" && option) return { ...none, error: packageForPlaylistText };
  if (format === "video" && option?.kind === "global") return { ...none, error: "" };
  if (!source) return { ...none, error: "Open an individual film to use this format." };
  try {
    switch (format) {
      case "video":
        return { ...none, highlightJob: ziziHighlightJob(source, option), error: "" };
      case "velic":
        return { ...none, packageJob: buildZiziPackageExport(source), error: "" };
      case "clips":
        return { ...none, packageJob: clipExportForSource(source, includeBreakdown, option), error: "" };
      default: {
        const unknownFormat: never = format;
        return unknownFormat;
      }
    }
  } catch (error) {
    return { ...none, error: errorMessageText(error) };
  }
}

function folderNameFor(option: ExportPlaylistOption | undefined, source: ZiziExportSource | null) {
  return safeFileName(option?.name || source?.name || "Zizi");
}

function randomJobId(): string {
  return globalThis.crypto.randomUUID();
}

const focusableSelector = "button, input, select, textarea, summary";

export function ExportZiziDialog({
  source,
  playlists = [],
  initialSourceId = "current",
  initialFormat = "clips",
  services = exportServices,
  ffmpegReady = false,
  canExportHudlCsv = false,
  onClose,
  onSettings,
  onCsv,
  onExport,
}: ExportZiziDialogProps) {
  const [sourceId, setSourceId] = useState(initialSourceId);
  const [format, setFormat] = useState<ExportFormat>(initialFormat);
  const [includeBreakdown, setIncludeBreakdown] = useState(true);
  const [quality, setQuality] = useState<Quality>("standard");
  const option = sourceId === "current" ? undefined : playlists.find((candidate) => candidate.id === sourceId);
  const [folderName, setFolderName] = useState(() => folderNameFor(option, source));
  const [destination, setDestination] = useState("");
  const [exporting, setExporting] = useState(false);
  const [videoReady, setVideoReady] = useState(ffmpegReady);
  const [checking, setChecking] = useState(false);
  const [progress, setProgress] = useState<ExportProgress | null>(null);
  const [result, setResult] = useState<{ outputPath: string } | null>(null);
  const [error, setError] = useState("");
  const jobIdRef = useRef("");
  const cancelRequestedRef = useRef(false);
  const callStartedRef = useRef(false);
  const dialogRef = useRef<HTMLDivElement>(null);
  const setupCheckRef = useRef(0);
  const openRef = useRef(true);

  const prepared = useMemo(
    () => prepareJob(source, sourceId, option, format, includeBreakdown),
    [source, sourceId, option, format, includeBreakdown],
  );
  const needsVideo =
    format === "video" || (prepared.packageJob?.files.some((file) => file.startSeconds !== undefined) ?? false);
  const isFolderFormat = format !== "video";

  useEffect(() => {
    openRef.current = true;
    const previous = document.activeElement as HTMLElement | null;
    dialogRef.current?.focus();
    return () => {
      openRef.current = false;
      previous?.focus?.();
    };
  }, []);

  useEffect(() => {
    const check = ++setupCheckRef.current;
    if (!needsVideo) {
      setChecking(false);
      return;
    }
    setChecking(true);
    services
      .status()
      .then(
        (status) => status.status === "available",
        () => false,
      )
      .then((ready) => {
        if (!openRef.current || check !== setupCheckRef.current) return;
        setVideoReady(ready);
        setChecking(false);
      });
  }, [needsVideo, services]);

  const clearOutcome = () => {
    setDestination("");
    setError("");
    setResult(null);
    setProgress(null);
  };

  const chooseSource = (id: string) => {
    const next = id === "current" ? undefined : playlists.find((candidate) => candidate.id === id);
    setSourceId(id);
    if (next?.kind === "global") setFormat("video");
    else if (next?.kind === "game" && format === "velic") setFormat("clips");
    clearOutcome();
    setFolderName(folderNameFor(next, source));
  };

  const chooseFormat = (next: ExportFormat) => {
    setFormat(next);
    clearOutcome();
  };

  const chooseDestination = async () => {
    setError("");
    try {
      const chosen =
        format === "video"
          ? await services.chooseVideo(option?.name || source?.name || "Unavailable film")
          : await services.chooseFolder();
      if (!chosen) return;
      setDestination(format === "video" ? ensureMp4Extension(chosen) : chosen);
      setResult(null);
    } catch {
      setError("Could not choose a destination. Try again.");
    }
  };

  const canExport =
    !exporting &&
    !checking &&
    destination !== "" &&
    !prepared.error &&
    !(needsVideo && !videoReady) &&
    !(isFolderFormat && folderName.trim() === "");

  const runExport = async () => {
    if (exporting || !destination || prepared.error || (needsVideo && !videoReady)) return;
    setExporting(true);
    setError("");
    setResult(null);
    cancelRequestedRef.current = false;
    const jobId = randomJobId();
    jobIdRef.current = jobId;
    const total =
      prepared.packageJob?.files.length ??
      prepared.highlightJob?.entries.length ??
      (option?.kind === "global" ? option.playlist.items.length : 0);
    setProgress({ phase: "preparing", completed: 0, total });
    try {
      if (needsVideo) {
        const status = await services.status();
        if (status.status !== "available") {
          setVideoReady(false);
          throw new Error("Set up video export in Settings > Export before exporting.");
        }
      }
      if (format === "video") {
        const job = option?.kind === "global" ? await services.resolve(option.id) : prepared.highlightJob;
        if (!job) throw new Error("No clips are available for this source.");
        if (cancelRequestedRef.current) throw new Error("Export cancelled.");
        callStartedRef.current = true;
        const answer = await services.render({ ...job, quality }, destination, jobId, (message) => {
          setProgress(message);
          if (cancelRequestedRef.current) services.cancelVideo(jobId).catch(() => undefined);
        });
        setResult(answer);
      } else {
        if (!prepared.packageJob) throw new Error("No clips are available for this source.");
        if (cancelRequestedRef.current) throw new Error("Export cancelled.");
        callStartedRef.current = true;
        const job = { ...prepared.packageJob, jobId };
        const onProgress = (message: ExportProgress) => {
          setProgress(message);
          if (cancelRequestedRef.current) services.cancelPackage(jobId).catch(() => undefined);
        };
        const name = folderName.trim();
        const answer = onExport
          ? await onExport(job, name, onProgress, destination)
          : await services.package(job, destination, name, onProgress);
        setResult(answer);
      }
    } catch (failure) {
      setError(errorMessageText(failure));
    } finally {
      callStartedRef.current = false;
      setExporting(false);
      setProgress(null);
    }
  };

  const cancelExport = () => {
    cancelRequestedRef.current = true;
    if (!callStartedRef.current) return;
    const cancel = format === "video" ? services.cancelVideo : services.cancelPackage;
    cancel(jobIdRef.current).catch(() =>
      setError("Cancellation could not be requested. Keep the app open until the export finishes."),
    );
  };

  const openFolder = async () => {
    if (!result) return;
    try {
      await services.reveal(result.outputPath);
    } catch {
      setError("Could not open the folder. The saved location is shown above.");
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      if (!exporting) onClose();
      return;
    }
    if (event.key !== "Tab" || !dialogRef.current) return;
    const focusable = Array.from(dialogRef.current.querySelectorAll<HTMLElement>(focusableSelector)).filter((element) => {
      if ((element as HTMLButtonElement).disabled) return false;
      const closedDetails = element.closest("details:not([open])");
      if (closedDetails && !(element.tagName === "SUMMARY" && element.parentElement === closedDetails)) return false;
      return element.style.display !== "none";
    });
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === dialogRef.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || active === dialogRef.current)) {
      event.preventDefault();
      first.focus();
    }
  };

  const outputLine = !destination
    ? "No destination selected."
    : format === "video"
      ? destination
      : folderOutputLine(destination, folderName);

  return (
    <div className="app-info-backdrop" role="presentation">
      <div
        ref={dialogRef}
        className="zizi-export-dialog ui-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="zizi-export-title"
        tabIndex={-1}
        onKeyDown={onKeyDown}
        onKeyUp={(event) => event.stopPropagation()}
      >
        <header>
          <h2 id="zizi-export-title">Export Zizi</h2>
          <Button variant="tertiary" disabled={exporting} onClick={onClose}>
            Close
          </Button>
        </header>
        <p>Choose how you want to save or share your film.</p>
        <div className="zizi-export-scroll">
          <label className="zizi-export-name">
            Export source
            <select value={sourceId} disabled={exporting} onChange={(event) => chooseSource(event.target.value)}>
              {source ? <option value="current">{`Current Zizi — ${source.name}`}</option> : null}
              {playlists.map((candidate) => (
                <option key={candidate.id} value={candidate.id}>
                  {`Saved Playlist — ${candidate.name}${candidate.kind === "game" ? " (current film)" : ""}`}
                </option>
              ))}
            </select>
          </label>
          <p className="zizi-export-help">
            {option
              ? "Every saved playlist entry, in saved order. Filters, checkboxes and Favorites do not change this export."
              : "All plays in film order, including hidden plays. Filters, checkboxes and Favorites do not change this export. Source recordings are combined only through their defined clips."}
          </p>
          <fieldset disabled={exporting}>
            <legend>Save as</legend>
            {formatChoices.map((choice) => {
              const note =
                choice.value === "velic" && option
                  ? packageForPlaylistText
                  : choice.value === "clips" && option?.kind === "global"
                    ? clipsForCrossGameText
                    : "";
              return (
                <label key={choice.value} className={`zizi-export-choice${format === choice.value ? " selected" : ""}`}>
                  <input
                    type="radio"
                    name="zizi-export-format"
                    value={choice.value}
                    checked={format === choice.value}
                    disabled={note !== ""}
                    onChange={() => chooseFormat(choice.value)}
                  />
                  <span>
                    <strong>{choice.title}</strong>
                    <span>{choice.description}</span>
                    {note ? <span>{note}</span> : null}
                  </span>
                </label>
              );
            })}
          </fieldset>
          {format === "clips" ? (
            <>
              <label className="zizi-export-checkbox">
                <input
                  type="checkbox"
                  checked={includeBreakdown}
                  disabled={exporting}
                  onChange={(event) => {
                    setIncludeBreakdown(event.target.checked);
                    setResult(null);
                  }}
                />
                Include breakdown CSV
              </label>
              <p className="zizi-export-help">
                {includeBreakdown
                  ? "Includes play information such as down, distance, play type and result. Videos and matching breakdown.csv are saved together in one folder. Uses a Hudl-compatible breakdown format where supported."
                  : "Only the MP4 clips will be saved."}
              </p>
            </>
          ) : null}
          {format === "video" ? (
            <>
              <fieldset disabled={exporting}>
                <legend>Video quality</legend>
                {(
                  [
                    ["standard", "Standard", "Smaller file, easier to share."],
                    ["high", "High Quality", "Higher video quality, better for YouTube or presentations."],
                  ] as const
                ).map(([value, title, description]) => (
                  <label key={value} className={`zizi-export-choice${quality === value ? " selected" : ""}`}>
                    <input
                      type="radio"
                      name="video-quality"
                      value={value}
                      checked={quality === value}
                      onChange={() => {
                        setQuality(value);
                        setResult(null);
                      }}
                    />
                    <span>
                      <strong>{title}</strong>
                      <span>{description}</span>
                    </span>
                  </label>
                ))}
              </fieldset>
              <p className="zizi-export-help">
                Direct cuts, no text or overlays. One playback angle per play: Wide, Sideline, other named angles, Endzone,
                then Tight. The current player angle does not change this export.
              </p>
            </>
          ) : null}
          {format === "velic" ? (
            <p className="zizi-export-help">
              Required clip and breakdown metadata is always included. Original videos are copied unchanged; virtual clips
              remain references. No video conversion.
            </p>
          ) : null}
          {isFolderFormat ? (
            <label className="zizi-export-name">
              New folder name
              <input
                type="text"
                value={folderName}
                disabled={exporting}
                onChange={(event) => {
                  setFolderName(event.target.value);
                  setResult(null);
                }}
              />
            </label>
          ) : null}
          <p className="zizi-export-help">
            Choose a destination outside the source film folders. Existing files and folders are never overwritten.
            Favorites, coach notes and playlists are excluded from media packages.
          </p>
          {prepared.error ? (
            <FeedbackNotice className="import-notice warning" tone="warning" role="status">
              {prepared.error}
            </FeedbackNotice>
          ) : null}
          {needsVideo && !videoReady && !checking ? (
            <div className="import-notice warning">
              <p>Video-export setup is required for this format.</p>
              <Button variant="secondary" disabled={exporting} onClick={onSettings}>
                Settings → Export
              </Button>
            </div>
          ) : null}
          {checking ? <p role="status">Checking video-export setup…</p> : null}
          <Button variant="secondary" disabled={exporting || prepared.error !== ""} onClick={chooseDestination}>
            Choose Destination
          </Button>
          <p className="highlight-output-path">{outputLine}</p>
          {source && onCsv ? (
            <details className="zizi-export-data">
              <summary>Export data only</summary>
              <p className="zizi-export-help">
                Current Zizi breakdown only, without video. These CSV exports include Favorites and coach notes. Playlist
                export is not used for data-only export.
              </p>
              <Button variant="secondary" disabled={exporting} onClick={() => onCsv("tessa")}>
                Velic Zizi CSV
              </Button>
              {canExportHudlCsv ? (
                <Button variant="secondary" disabled={exporting} onClick={() => onCsv("hudl-football")}>
                  Hudl-compatible Football CSV
                </Button>
              ) : null}
            </details>
          ) : null}
        </div>
        <footer>
          <div className="zizi-export-status" aria-live="polite">
            {error ? (
              <FeedbackNotice className="import-notice warning" tone="error" role="alert">
                {error}
              </FeedbackNotice>
            ) : null}
            {progress ? (
              <p>{`${exportPhaseLabel(progress.phase)} · ${progress.completed} / ${progress.total}`}</p>
            ) : null}
            {result ? (
              <p>
                Saved to <strong>{result.outputPath}</strong>{" "}
                <Button variant="secondary" onClick={openFolder}>
                  Open Folder
                </Button>
              </p>
            ) : null}
            {exporting ? <p>Keep Velic Zizi open until the export finishes.</p> : null}
          </div>
          <div className="zizi-export-actions">
            {exporting ? (
              <Button variant="secondary" onClick={cancelExport}>
                Cancel Export
              </Button>
            ) : null}
            <button type="button" disabled={!canExport} onClick={runExport}>
              {exporting ? "Exporting…" : "Export"}
            </button>
          </div>
        </footer>
      </div>
    </div>
  );
}
