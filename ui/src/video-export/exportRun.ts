// One export at a time from the Export Zizi dialog, as a store: choosing where to save, the
// run with its progress, cancelling, the saved result and revealing it, and the one sentence
// the dialog shows when something went wrong. The native calls and the file dialogs come in
// as dependencies when the store is made.
import type { VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";
import type { ExportProgress, ExportResult, PackageExportJob } from "../packages/exportRecords";
import { errorMessageText } from "../primitives/errors";
import { ensureMp4Extension } from "./exportDialogText";
import type { HighlightExportJob, HighlightExportResult, Quality } from "./types";
import { createSubscribers } from "../primitives/subscribers";

export type ProgressHandler = (progress: ExportProgress) => void;

/** Everything an export reaches outside the page, as one record of operations. */
export interface ExportServices {
  status(): Promise<VideoExportStatus>;
  chooseFolder(): Promise<string | null>;
  chooseVideo(name: string): Promise<string | null>;
  package(
    job: PackageExportJob & { jobId: string },
    destination: string,
    folderName: string,
    onProgress: ProgressHandler,
  ): Promise<Pick<ExportResult, "outputPath">>;
  resolve(playlistId: string): Promise<HighlightExportJob>;
  render(job: HighlightExportJob, outputPath: string, jobId: string, onProgress: ProgressHandler): Promise<HighlightExportResult>;
  cancelPackage(jobId: string): Promise<unknown>;
  cancelVideo(jobId: string): Promise<unknown>;
  reveal(path: string): Promise<unknown>;
}

/** Where the run stands. A notice is a sentence shown beside the phase; empty for none. */
export type ExportRunPhase =
  | { kind: "idle" }
  | { kind: "running"; progress: ExportProgress; notice: string }
  | { kind: "cancelling"; progress: ExportProgress; notice: string }
  | { kind: "done"; outputPath: string; notice: string }
  | { kind: "failed"; message: string };

interface RequestCommon {
  /** Whether the export renders or cuts video, so FFmpeg must be set up. */
  needsVideo: boolean;
  /** The number of items the first progress line counts. */
  total: number;
  /** Called when the setup turns out to be gone at export time. */
  onVideoSetupMissing?(): void;
}

/** What to export: a Single Video, or a folder of clips or a package. */
export type ExportRunRequest =
  | (RequestCommon & {
      kind: "video";
      /** The prepared job, or null when a saved cross-game playlist is resolved at export. */
      job: HighlightExportJob | null;
      savedPlaylistId: string | null;
      quality: Quality;
      outputPath: string;
    })
  | (RequestCommon & {
      kind: "package";
      job: PackageExportJob | null;
      destination: string;
      folderName: string;
    });

export interface ExportRun {
  getSnapshot(): ExportRunPhase;
  /** Calls the callback after every snapshot change; answers a function that removes it. */
  subscribe(callback: () => void): () => void;
  /** Lets the user choose a video file or a folder; answers the chosen path or null. Never rejects. */
  chooseDestination(kind: "video" | "folder", name: string): Promise<string | null>;
  /** Runs the export; ignored while one runs. Never rejects. */
  start(request: ExportRunRequest): Promise<void>;
  /** Asks the running export to stop. */
  cancel(): void;
  /** Opens the folder of the saved result. Never rejects. */
  reveal(): Promise<void>;
  /** Forgets the saved result after the choices changed; a notice stays. */
  clearResult(): void;
  /** Back to idle after the source or format changed; ignored while a run is on. */
  reset(): void;
}

export const CHOOSE_FAILED_TEXT = "Could not choose a destination. Try again.";
export const SETUP_MISSING_TEXT = "Set up video export in Settings > Export before exporting.";
export const NO_CLIPS_TEXT = "No clips are available for this source.";
export const CANCELLED_BEFORE_START_TEXT = "Export cancelled.";
export const CANCEL_FAILED_TEXT = "Cancellation could not be requested. Keep the app open until the export finishes.";
export const REVEAL_FAILED_TEXT = "Could not open the folder. The saved location is shown above.";

interface ActiveRun {
  kind: ExportRunRequest["kind"];
  jobId: string;
  cancelRequested: boolean;
  /** True while the long native call is out, so a cancel has something to stop. */
  callStarted: boolean;
}

const idle: ExportRunPhase = { kind: "idle" };

export function isExporting(phase: ExportRunPhase): boolean {
  switch (phase.kind) {
    case "running":
    case "cancelling":
      return true;
    case "idle":
    case "done":
    case "failed":
      return false;
    default: {
      const unknownPhase: never = phase;
      return unknownPhase;
    }
  }
}

/** The sentence to show for the phase; empty for none. */
export function exportRunNotice(phase: ExportRunPhase): string {
  switch (phase.kind) {
    case "idle":
      return "";
    case "running":
    case "cancelling":
    case "done":
      return phase.notice;
    case "failed":
      return phase.message;
    default: {
      const unknownPhase: never = phase;
      return unknownPhase;
    }
  }
}

export function createExportRun(
  services: ExportServices,
  createJobId: () => string = () => globalThis.crypto.randomUUID(),
): ExportRun {
  let phase: ExportRunPhase = idle;
  let active: ActiveRun | null = null;
  const subscribers = createSubscribers();

  function publish(next: ExportRunPhase): void {
    if (next === phase) return;
    phase = next;
    subscribers.notify();
  }

  /** The phase with its sentence replaced; without a result or a run, the sentence is a failure. */
  function withNotice(notice: string): ExportRunPhase {
    switch (phase.kind) {
      case "running":
      case "cancelling":
      case "done":
        return phase.notice === notice ? phase : { ...phase, notice };
      case "idle":
      case "failed":
        return notice === "" ? idle : { kind: "failed", message: notice };
      default: {
        const unknownPhase: never = phase;
        return unknownPhase;
      }
    }
  }

  function cancelCall(run: ActiveRun): Promise<unknown> {
    return run.kind === "video" ? services.cancelVideo(run.jobId) : services.cancelPackage(run.jobId);
  }

  function progressHandler(run: ActiveRun): ProgressHandler {
    return (progress) => {
      if (active === run && (phase.kind === "running" || phase.kind === "cancelling")) publish({ ...phase, progress });
      // Every message after a cancel asks again, in case the first request came too early.
      if (run.cancelRequested) cancelCall(run).catch(() => undefined);
    };
  }

  async function exportWith(run: ActiveRun, request: ExportRunRequest): Promise<{ outputPath: string }> {
    if (request.needsVideo) {
      const status = await services.status();
      if (status.status !== "available") {
        request.onVideoSetupMissing?.();
        throw new Error(SETUP_MISSING_TEXT);
      }
    }
    switch (request.kind) {
      case "video": {
        const job = request.savedPlaylistId !== null ? await services.resolve(request.savedPlaylistId) : request.job;
        if (!job) throw new Error(NO_CLIPS_TEXT);
        if (run.cancelRequested) throw new Error(CANCELLED_BEFORE_START_TEXT);
        run.callStarted = true;
        return services.render({ ...job, quality: request.quality }, request.outputPath, run.jobId, progressHandler(run));
      }
      case "package": {
        if (!request.job) throw new Error(NO_CLIPS_TEXT);
        if (run.cancelRequested) throw new Error(CANCELLED_BEFORE_START_TEXT);
        run.callStarted = true;
        const job = { ...request.job, jobId: run.jobId };
        return services.package(job, request.destination, request.folderName.trim(), progressHandler(run));
      }
      default: {
        const unknownRequest: never = request;
        return unknownRequest;
      }
    }
  }

  async function start(request: ExportRunRequest): Promise<void> {
    if (active) return;
    const run: ActiveRun = { kind: request.kind, jobId: createJobId(), cancelRequested: false, callStarted: false };
    active = run;
    publish({ kind: "running", progress: { phase: "preparing", completed: 0, total: request.total }, notice: "" });
    let next: ExportRunPhase;
    try {
      const answer = await exportWith(run, request);
      next = { kind: "done", outputPath: answer.outputPath, notice: exportRunNotice(phase) };
    } catch (failure) {
      const message = errorMessageText(failure);
      next = message === "" ? idle : { kind: "failed", message };
    }
    run.callStarted = false;
    active = null;
    publish(next);
  }

  function cancel(): void {
    const run = active;
    if (!run) return;
    run.cancelRequested = true;
    if (phase.kind === "running") publish({ kind: "cancelling", progress: phase.progress, notice: phase.notice });
    if (!run.callStarted) return;
    cancelCall(run).catch(() => publish(withNotice(CANCEL_FAILED_TEXT)));
  }

  async function chooseDestination(kind: "video" | "folder", name: string): Promise<string | null> {
    publish(withNotice(""));
    try {
      const chosen = kind === "video" ? await services.chooseVideo(name) : await services.chooseFolder();
      if (!chosen) return null;
      clearResult();
      return kind === "video" ? ensureMp4Extension(chosen) : chosen;
    } catch {
      publish(withNotice(CHOOSE_FAILED_TEXT));
      return null;
    }
  }

  async function reveal(): Promise<void> {
    if (phase.kind !== "done") return;
    try {
      await services.reveal(phase.outputPath);
    } catch {
      publish(withNotice(REVEAL_FAILED_TEXT));
    }
  }

  function clearResult(): void {
    if (phase.kind !== "done") return;
    publish(phase.notice === "" ? idle : { kind: "failed", message: phase.notice });
  }

  function reset(): void {
    if (!active) publish(idle);
  }

  return {
    getSnapshot: () => phase,
    subscribe: subscribers.subscribe,
    chooseDestination,
    start,
    cancel,
    reveal,
    clearResult,
    reset,
  };
}
