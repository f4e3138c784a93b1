// The Export Zizi dialog: what to export (the open film or a playlist), how (Individual
// Clips, Single Video, Velic Zizi Package) and where; progress, cancel, result, reveal.
import { useEffect, useMemo, useRef, useState } from "react";
import "./exportZiziDialog.css";
import { folderOutputLine } from "./exportDialogText";
import type { ExportProgress, PackageExportJob } from "../packages/exportRecords";
import { safeFileName } from "../packages/hudlClipFolder";
import { buildZiziPackageExport } from "../packages/manifest";
import { Button } from "../primitives/Button";
import { Dialog } from "../primitives/Dialog";
import { errorMessageText } from "../primitives/errors";
import { createExportRun, isExporting, type ExportRun, type ExportRunRequest, type ExportServices } from "./exportRun";
import { useExportRun } from "./useExportRun";
import { clipExportForSource, ziziHighlightJob } from "./highlightJobs";
import type { ExportPlaylistOption, HighlightExportJob, Quality } from "./types";
import type { ZiziExportSource } from "../records/exportSource";
import {
  ClipsOptions,
  DataOnlyExport,
  ExportFooter,
  ExportFormatChoices,
  ExportReadiness,
  ExportSourcePicker,
  FolderNameField,
  VideoOptions,
  packageForPlaylistText,
  type ExportFormat,
} from "./ExportDialogSections";

export type { ExportFormat };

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

/** The request that runs the prepared job with the dialog's choices. */
function exportRequest(
  prepared: PreparedJob,
  option: ExportPlaylistOption | undefined,
  format: ExportFormat,
  choices: {
    needsVideo: boolean;
    quality: Quality;
    destination: string;
    folderName: string;
    onVideoSetupMissing(): void;
  },
): ExportRunRequest {
  const { needsVideo, quality, destination, folderName, onVideoSetupMissing } = choices;
  const total =
    prepared.packageJob?.files.length ??
    prepared.highlightJob?.entries.length ??
    (option?.kind === "global" ? option.playlist.items.length : 0);
  const common = { needsVideo, total, onVideoSetupMissing };
  return format === "video"
    ? {
        ...common,
        kind: "video",
        job: prepared.highlightJob,
        savedPlaylistId: option?.kind === "global" ? option.id : null,
        quality,
        outputPath: destination,
      }
    : { ...common, kind: "package", job: prepared.packageJob, destination, folderName };
}

function outputLineFor(destination: string, format: ExportFormat, folderName: string): string {
  if (!destination) return "No destination selected.";
  return format === "video" ? destination : folderOutputLine(destination, folderName);
}

/** Whether video export is set up, asked again whenever the chosen export starts needing video. */
function useVideoSetupCheck(needsVideo: boolean, services: ExportServices, ffmpegReady: boolean) {
  const [videoReady, setVideoReady] = useState(ffmpegReady);
  const [checking, setChecking] = useState(false);
  const setupCheckRef = useRef(0);
  const openRef = useRef(true);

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

  return { videoReady, setVideoReady, checking };
}

/** What is exported, in which format, and where to; a new source or format clears the last outcome. */
function useExportTarget(
  source: ZiziExportSource | null,
  playlists: ExportPlaylistOption[],
  initialSourceId: string,
  initialFormat: ExportFormat,
  run: ExportRun,
) {
  const [sourceId, setSourceId] = useState(initialSourceId);
  const [format, setFormat] = useState<ExportFormat>(initialFormat);
  const option = sourceId === "current" ? undefined : playlists.find((candidate) => candidate.id === sourceId);
  const [folderName, setFolderName] = useState(() => folderNameFor(option, source));
  const [destination, setDestination] = useState("");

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

  return {
    sourceId,
    option,
    format,
    folderName,
    setFolderName,
    destination,
    chooseSource,
    chooseFormat,
    chooseDestination,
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
  const [includeBreakdown, setIncludeBreakdown] = useState(true);
  const [quality, setQuality] = useState<Quality>("standard");
  // The services and the package export given when the dialog opens serve its whole life.
  const [run] = useState(() => createExportRun(runServices(services, onExport)));
  const phase = useExportRun(run);
  const target = useExportTarget(source, playlists, initialSourceId, initialFormat, run);
  const { sourceId, option, format, folderName, setFolderName, destination } = target;
  const exporting = isExporting(phase);

  const prepared = useMemo(
    () => prepareJob(source, sourceId, option, format, includeBreakdown),
    [source, sourceId, option, format, includeBreakdown],
  );
  const needsVideo =
    format === "video" || (prepared.packageJob?.files.some((file) => file.startSeconds !== undefined) ?? false);
  const isFolderFormat = format !== "video";
  const { videoReady, setVideoReady, checking } = useVideoSetupCheck(needsVideo, services, ffmpegReady);

  const canExport =
    !exporting &&
    !checking &&
    destination !== "" &&
    !prepared.error &&
    !(needsVideo && !videoReady) &&
    !(isFolderFormat && folderName.trim() === "");

  const runExport = async () => {
    if (exporting || !destination || prepared.error || (needsVideo && !videoReady)) return;
    await run.start(
      exportRequest(prepared, option, format, {
        needsVideo,
        quality,
        destination,
        folderName,
        onVideoSetupMissing: () => setVideoReady(false),
      }),
    );
  };

  const outputLine = outputLineFor(destination, format, folderName);
  /** A setter that also clears the last export's result, since the choice it made has changed. */
  const clearingResult =
    <Value,>(set: (value: Value) => void) =>
    (value: Value) => {
      set(value);
      run.clearResult();
    };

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
        <ExportSourcePicker
          source={source}
          playlists={playlists}
          sourceId={sourceId}
          option={option}
          exporting={exporting}
          onChoose={target.chooseSource}
        />
        <ExportFormatChoices format={format} option={option} exporting={exporting} onChoose={target.chooseFormat} />
        {format === "clips" ? (
          <ClipsOptions
            includeBreakdown={includeBreakdown}
            exporting={exporting}
            onChange={clearingResult(setIncludeBreakdown)}
          />
        ) : null}
        {format === "video" ? (
          <VideoOptions
            quality={quality}
            exporting={exporting}
            onChange={clearingResult(setQuality)}
          />
        ) : null}
        {format === "velic" ? (
          <p className="zizi-export-help">
            Required clip and breakdown metadata is always included. Original videos are copied unchanged; virtual clips
            remain references. No video conversion.
          </p>
        ) : null}
        {isFolderFormat ? (
          <FolderNameField
            folderName={folderName}
            exporting={exporting}
            onChange={clearingResult(setFolderName)}
          />
        ) : null}
        <p className="zizi-export-help">
          Choose a destination outside the source film folders. Existing files and folders are never overwritten.
          Favorites, coach notes and playlists are excluded from media packages.
        </p>
        <ExportReadiness
          prepareError={prepared.error}
          setupMissing={needsVideo && !videoReady && !checking}
          checking={checking}
          exporting={exporting}
          onSettings={onSettings}
        />
        <Button variant="secondary" disabled={exporting || prepared.error !== ""} onClick={target.chooseDestination}>
          Choose Destination
        </Button>
        <p className="highlight-output-path">{outputLine}</p>
        {source && onCsv ? (
          <DataOnlyExport exporting={exporting} canExportHudlCsv={canExportHudlCsv} onCsv={onCsv} />
        ) : null}
      </div>
      <ExportFooter run={run} phase={phase} canExport={canExport} onExport={runExport} />
    </Dialog>
  );
}
