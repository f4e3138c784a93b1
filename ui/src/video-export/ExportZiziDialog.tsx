// The Export Zizi dialog: what to export (the open film or a playlist), how (Individual
// Clips, Single Video, Velic Zizi Package) and where; progress, cancel, result, reveal.
import { useEffect, useMemo, useRef, useState } from "react";
import "./exportZiziDialog.css";
import { exportPhaseLabel, folderOutputLine } from "./exportDialogText";
import type { ExportProgress, PackageExportJob } from "../packages/exportRecords";
import { safeFileName } from "../packages/hudlClipFolder";
import { buildZiziPackageExport } from "../packages/manifest";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { errorMessageText } from "../primitives/errors";
import { createExportRun, exportRunNotice, isExporting, type ExportServices } from "./exportRun";
import { useExportRun } from "./useExportRun";
import { clipExportForSource, ziziHighlightJob } from "./highlightJobs";
import type { ExportPlaylistOption, HighlightExportJob, Quality } from "./types";
import type { ZiziExportSource } from "../records/exportSource";

export type ExportFormat = "clips" | "video" | "velic";

export interface ExportZiziDialogProps {
  source: ZiziExportSource | null;
  playlists?: ExportPlaylistOption[];
  initialSourceId?: string;
  initialFormat?: ExportFormat;
  /** The export services the application composed (`AppServices.loadExportServices`). */
  services: ExportServices;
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

/** The services with the caller's own package export in place of the native one. */
function runServices(services: ExportServices, onExport: ExportZiziDialogProps["onExport"]): ExportServices {
  if (!onExport) return services;
  return {
    ...services,
    package: (job, destination, folderName, onProgress) => onExport(job, folderName, onProgress, destination),
  };
}

export function ExportZiziDialog({
  source,
  playlists = [],
  initialSourceId = "current",
  initialFormat = "clips",
  services,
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
  const [videoReady, setVideoReady] = useState(ffmpegReady);
  const [checking, setChecking] = useState(false);
  // The services and the package export given when the dialog opens serve its whole life.
  const [run] = useState(() => createExportRun(runServices(services, onExport)));
  const phase = useExportRun(run);
  const exporting = isExporting(phase);
  const progress = phase.kind === "running" || phase.kind === "cancelling" ? phase.progress : null;
  const result = phase.kind === "done" ? phase : null;
  const error = exportRunNotice(phase);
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
    return () => {
      openRef.current = false;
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
    run.reset();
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
    const chosen = await run.chooseDestination(
      format === "video" ? "video" : "folder",
      option?.name || source?.name || "Unavailable film",
    );
    if (chosen) setDestination(chosen);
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
    const total =
      prepared.packageJob?.files.length ??
      prepared.highlightJob?.entries.length ??
      (option?.kind === "global" ? option.playlist.items.length : 0);
    const common = { needsVideo, total, onVideoSetupMissing: () => setVideoReady(false) };
    await run.start(
      format === "video"
        ? {
            ...common,
            kind: "video",
            job: prepared.highlightJob,
            savedPlaylistId: option?.kind === "global" ? option.id : null,
            quality,
            outputPath: destination,
          }
        : { ...common, kind: "package", job: prepared.packageJob, destination, folderName },
    );
  };

  const outputLine = !destination
    ? "No destination selected."
    : format === "video"
      ? destination
      : folderOutputLine(destination, folderName);

  return (
    <Dialog titleId="zizi-export-title" className="zizi-export-dialog" isBusy={exporting} onClose={onClose}>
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
                  run.clearResult();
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
                      run.clearResult();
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
                run.clearResult();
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
              <Button variant="secondary" onClick={() => void run.reveal()}>
                Open Folder
              </Button>
            </p>
          ) : null}
          {exporting ? <p>Keep Velic Zizi open until the export finishes.</p> : null}
        </div>
        <div className="zizi-export-actions">
          {exporting ? (
            <Button variant="secondary" onClick={() => run.cancel()}>
              Cancel Export
            </Button>
          ) : null}
          <button type="button" disabled={!canExport} onClick={runExport}>
            {exporting ? "Exporting…" : "Export"}
          </button>
        </div>
      </footer>
    </Dialog>
  );
}
