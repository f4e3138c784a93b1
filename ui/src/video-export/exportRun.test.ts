import { describe, expect, it, vi } from "vitest";
import type { VideoExportStatus } from "../ffmpeg-setup/videoExportStatus";
import type { PackageExportJob } from "../packages/exportRecords";
import {
  CANCEL_FAILED_TEXT,
  CHOOSE_FAILED_TEXT,
  NO_CLIPS_TEXT,
  REVEAL_FAILED_TEXT,
  SETUP_MISSING_TEXT,
  createExportRun,
  type ExportRun,
  type ExportRunPhase,
  type ExportRunRequest,
  type ExportServices,
  type ProgressHandler,
} from "./exportRun";
import type { HighlightExportJob, HighlightExportResult } from "./types";

const available: VideoExportStatus = { status: "available", message: "", ffmpegPath: "/usr/bin/ffmpeg" };
const missing: VideoExportStatus = { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };

const highlightJob: HighlightExportJob = {
  playlistId: "current-film",
  name: "Game 1",
  entries: [
    { index: 0, gamePath: "/films/Game 1", clipId: "c1", sourcePath: "/films/Game 1/Wide - 1.mp4", angle: "Wide", startSeconds: 0, endSeconds: null, durationSeconds: 4 },
    { index: 1, gamePath: "/films/Game 1", clipId: "c2", sourcePath: "/films/Game 1/Wide - 2.mp4", angle: "Wide", startSeconds: 0, endSeconds: null, durationSeconds: 5 },
  ],
};

const packageJob = { target: "hudl", includeBreakdown: true, files: [] } as unknown as PackageExportJob;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, no) => {
    resolve = ok;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** Fake services whose long calls wait for the test, handing it their progress handler. */
function fakeServices(changes: Partial<ExportServices> = {}) {
  const answer = deferred<HighlightExportResult>();
  const packaged = deferred<{ outputPath: string }>();
  const handlers: { progress: ProgressHandler } = { progress: () => undefined };
  const services = {
    status: vi.fn(async () => available),
    chooseFolder: vi.fn(async (): Promise<string | null> => "/exports"),
    chooseVideo: vi.fn(async (): Promise<string | null> => "/Video/final"),
    package: vi.fn((_job: unknown, _destination: string, _name: string, onProgress: ProgressHandler) => {
      handlers.progress = onProgress;
      return packaged.promise;
    }),
    resolve: vi.fn(async () => highlightJob),
    render: vi.fn((_job: HighlightExportJob, _path: string, _id: string, onProgress: ProgressHandler) => {
      handlers.progress = onProgress;
      return answer.promise;
    }),
    cancelPackage: vi.fn(async () => null),
    cancelVideo: vi.fn(async () => null),
    reveal: vi.fn(async () => null),
    ...changes,
  };
  return { services, answer, packaged, handlers };
}

function videoRequest(changes: Partial<Extract<ExportRunRequest, { kind: "video" }>> = {}): ExportRunRequest {
  return { kind: "video", needsVideo: true, total: 2, job: highlightJob, savedPlaylistId: null, quality: "high", outputPath: "/Video/final.mp4", ...changes };
}

function packageRequest(): ExportRunRequest {
  return { kind: "package", needsVideo: false, total: 3, job: packageJob, destination: "/exports", folderName: " Week 3 " };
}

/** Every phase the store publishes, in order. */
function recordPhases(run: ExportRun): ExportRunPhase[] {
  const phases: ExportRunPhase[] = [];
  run.subscribe(() => phases.push(run.getSnapshot()));
  return phases;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the export run", () => {
  it("reports progress in order and ends with the saved file", async () => {
    const { services, answer, handlers } = fakeServices();
    const run = createExportRun(services, () => "job-1");
    const phases = recordPhases(run);
    const finished = run.start(videoRequest());
    await flush();
    expect(services.render).toHaveBeenCalledWith({ ...highlightJob, quality: "high" }, "/Video/final.mp4", "job-1", expect.any(Function));
    handlers.progress({ phase: "rendering", completed: 1, total: 2 });
    handlers.progress({ phase: "combining", completed: 2, total: 2 });
    answer.resolve({ outputPath: "/Video/final.mp4", clipCount: 2, durationSeconds: 9 });
    await finished;
    expect(phases).toEqual([
      { kind: "running", progress: { phase: "preparing", completed: 0, total: 2 }, notice: "" },
      { kind: "running", progress: { phase: "rendering", completed: 1, total: 2 }, notice: "" },
      { kind: "running", progress: { phase: "combining", completed: 2, total: 2 }, notice: "" },
      { kind: "done", outputPath: "/Video/final.mp4", notice: "" },
    ]);
  });

  it("runs one export at a time and sends a package with its job id and trimmed folder name", async () => {
    const { services, packaged } = fakeServices();
    const run = createExportRun(services, () => "job-7");
    const first = run.start(packageRequest());
    await run.start(packageRequest());
    await flush();
    expect(services.package).toHaveBeenCalledTimes(1);
    expect(services.package).toHaveBeenCalledWith({ ...packageJob, jobId: "job-7" }, "/exports", "Week 3", expect.any(Function));
    expect(services.status).not.toHaveBeenCalled();
    packaged.resolve({ outputPath: "/exports/Week 3" });
    await first;
    expect(run.getSnapshot()).toEqual({ kind: "done", outputPath: "/exports/Week 3", notice: "" });
  });

  it.each([
    ["video", videoRequest(), "cancelVideo", "cancelPackage"],
    ["package", packageRequest(), "cancelPackage", "cancelVideo"],
  ] as const)("cancels a running %s export at once and again with every later message", async (_kind, request, used, unused) => {
    const { services, answer, packaged, handlers } = fakeServices();
    const run = createExportRun(services, () => "job-2");
    const finished = run.start(request);
    await flush();
    run.cancel();
    expect(run.getSnapshot()).toMatchObject({ kind: "cancelling", progress: { phase: "preparing" } });
    expect(services[used]).toHaveBeenCalledTimes(1);
    expect(services[used]).toHaveBeenLastCalledWith("job-2");
    handlers.progress({ phase: "finishing", completed: 2, total: 2 });
    expect(run.getSnapshot()).toMatchObject({ kind: "cancelling", progress: { phase: "finishing" } });
    expect(services[used]).toHaveBeenCalledTimes(2);
    expect(services[unused]).not.toHaveBeenCalled();
    (used === "cancelVideo" ? answer : packaged).reject("Export cancelled. No completed video was published.");
    await finished;
    expect(run.getSnapshot()).toEqual({ kind: "failed", message: "Export cancelled. No completed video was published." });
  });

  it("stops before the long call when cancelled while the setup is checked again", async () => {
    const recheck = deferred<VideoExportStatus>();
    const { services } = fakeServices({ status: vi.fn(() => recheck.promise) });
    const run = createExportRun(services);
    const finished = run.start(videoRequest());
    run.cancel();
    recheck.resolve(available);
    await finished;
    expect(run.getSnapshot()).toEqual({ kind: "failed", message: "Export cancelled." });
    expect(services.render).not.toHaveBeenCalled();
    expect(services.cancelVideo).not.toHaveBeenCalled();
  });

  it("keeps the sentence of a refused cancel beside the saved result", async () => {
    const { services, answer } = fakeServices({ cancelVideo: vi.fn(async () => Promise.reject(new Error("gone"))) });
    const run = createExportRun(services);
    const finished = run.start(videoRequest());
    await flush();
    run.cancel();
    await flush();
    expect(run.getSnapshot()).toMatchObject({ kind: "cancelling", notice: CANCEL_FAILED_TEXT });
    answer.resolve({ outputPath: "/Video/final.mp4", clipCount: 2, durationSeconds: 9 });
    await finished;
    expect(run.getSnapshot()).toEqual({ kind: "done", outputPath: "/Video/final.mp4", notice: CANCEL_FAILED_TEXT });
  });

  it.each<[string, Partial<ExportServices>, ExportRunRequest, ExportRunPhase]>([
    ["the setup is gone by export time", { status: vi.fn(async () => missing) }, videoRequest(), { kind: "failed", message: SETUP_MISSING_TEXT }],
    ["there is no job", {}, videoRequest({ job: null }), { kind: "failed", message: NO_CLIPS_TEXT }],
    [
      "a saved playlist cannot be resolved",
      { resolve: vi.fn(async () => Promise.reject("Source film /films/Game 2 could not be prepared: This folder is unavailable.")) },
      videoRequest({ job: null, savedPlaylistId: "saved-1" }),
      { kind: "failed", message: "Source film /films/Game 2 could not be prepared: This folder is unavailable." },
    ],
    ["the render fails", { render: vi.fn(async () => Promise.reject(new Error(" Disk full. "))) }, videoRequest(), { kind: "failed", message: "Disk full." }],
    ["the failure has no text", { render: vi.fn(async () => Promise.reject({ code: 3 })) }, videoRequest(), { kind: "idle" }],
  ])("ends with the failure's sentence when %s", async (_title, changes, request, expected) => {
    const { services } = fakeServices(changes);
    const onVideoSetupMissing = vi.fn();
    const run = createExportRun(services);
    await run.start({ ...request, onVideoSetupMissing });
    expect(run.getSnapshot()).toEqual(expected);
    expect(onVideoSetupMissing).toHaveBeenCalledTimes(expected.kind === "failed" && expected.message === SETUP_MISSING_TEXT ? 1 : 0);
  });

  it("chooses a destination, reveals the result, and keeps each failure's sentence", async () => {
    const { services } = fakeServices({
      render: vi.fn(async () => ({ outputPath: "/Video/final.mp4", clipCount: 2, durationSeconds: 9 })),
      reveal: vi.fn(async () => Promise.reject("Exported MP4 is no longer available.")),
    });
    const run = createExportRun(services);
    expect(await run.chooseDestination("video", "Game 1")).toBe("/Video/final.mp4");
    expect(services.chooseVideo).toHaveBeenCalledWith("Game 1");
    expect(await run.chooseDestination("folder", "Game 1")).toBe("/exports");

    await run.start(videoRequest());
    await run.reveal();
    expect(services.reveal).toHaveBeenCalledWith("/Video/final.mp4");
    expect(run.getSnapshot()).toEqual({ kind: "done", outputPath: "/Video/final.mp4", notice: REVEAL_FAILED_TEXT });

    // A cancelled choice drops the sentence but keeps the result; a new destination drops the result.
    vi.mocked(services.chooseFolder).mockResolvedValueOnce(null);
    expect(await run.chooseDestination("folder", "Game 1")).toBeNull();
    expect(run.getSnapshot()).toEqual({ kind: "done", outputPath: "/Video/final.mp4", notice: "" });
    vi.mocked(services.chooseFolder).mockRejectedValueOnce(new Error("portal closed"));
    expect(await run.chooseDestination("folder", "Game 1")).toBeNull();
    expect(run.getSnapshot()).toEqual({ kind: "done", outputPath: "/Video/final.mp4", notice: CHOOSE_FAILED_TEXT });
    run.clearResult();
    expect(run.getSnapshot()).toEqual({ kind: "failed", message: CHOOSE_FAILED_TEXT });
    run.reset();
    expect(run.getSnapshot()).toEqual({ kind: "idle" });
  });
});
