// The page's one owner of the update flow: checks (by hand and on a timer), the download with
// its verification, and the start of the installer, published as one UpdateState record.
// Nothing is downloaded or installed without the user: a background check can at most raise
// the update notice. Framework-free; components read it through useSyncExternalStore.
import { appVersion } from "../breakdown/sportProfiles";
import { createSubscribers } from "../primitives/subscribers";

export type UpdatePhase =
  | "idle"
  | "checking"
  | "current"
  | "available"
  | "downloading"
  | "verifying"
  | "ready"
  | "installing"
  | "installed"
  | "error";

export type UpdateCheckSource = "manual" | "background";

export interface UpdateState {
  readonly phase: UpdatePhase;
  /** The running program's version: `appVersion` until a check reports the shell's. */
  readonly currentVersion: string;
  /** Bytes received by the current download. */
  readonly downloaded: number;
  readonly availableVersion?: string;
  /** The size announced by the download, only when a finite number above 0. */
  readonly total?: number;
  /** The user message of the "error" phase. */
  readonly message?: string;
  /** The version the update notice announces; the notice shows while it is set. */
  readonly noticeVersion?: string;
  /** Present exactly while a check runs. */
  readonly checkSource?: UpdateCheckSource;
}

export type UpdateDownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface UpdateHandle {
  readonly version: string;
  /** Completes when the package is downloaded and verified. */
  download(onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
  /** Completes when the installer has been started (normally the program ends first). */
  install(): Promise<void>;
  /** Releases what the update service holds for this update. */
  close(): Promise<void>;
}

export interface UpdateAdapter {
  getVersion(): Promise<string>;
  /** A handle for a newer release, or null when there is none. */
  check(): Promise<UpdateHandle | null>;
}

export interface UpdateScheduler {
  /** Milliseconds since 1970. */
  now(): number;
  /** Sets a one-shot timer; answers its cancel operation. */
  schedule(callback: () => void, delayMs: number): () => void;
}

export interface UpdateController {
  getSnapshot(): UpdateState;
  subscribe(listener: () => void): () => void;
  check(source?: UpdateCheckSource): Promise<void>;
  download(): Promise<void>;
  install(): Promise<void>;
  dismissNotice(): void;
  /** Holds one start of the automatic checks; answers its stop operation (effective once). */
  startAutomaticChecks(): () => void;
}

export const firstAutomaticCheckDelayMs = 7_500;
export const automaticCheckIntervalMs = 21_600_000;

/** The error of a build without an update key: no update command is ever sent. */
export class UpdatesNotConfiguredError extends Error {
  constructor() {
    super("");
    this.name = "UpdatesNotConfiguredError";
  }
}

export function isUpdateBusy(phase: UpdatePhase): boolean {
  switch (phase) {
    case "checking":
    case "downloading":
    case "verifying":
    case "installing":
      return true;
    case "idle":
    case "current":
    case "available":
    case "ready":
    case "installed":
    case "error":
      return false;
    default: {
      const unknownPhase: never = phase;
      return unknownPhase;
    }
  }
}

export const defaultUpdateScheduler: UpdateScheduler = {
  now: () => Date.now(),
  schedule(callback, delayMs) {
    const timer = setTimeout(callback, delayMs);
    return () => clearTimeout(timer);
  },
};

const verificationPattern = /signature|minisign|base64|public key|verification/i;

/** The sentence the user sees for a failure in the given phase. */
export function updateErrorMessage(error: unknown, phase: UpdatePhase): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  if (error instanceof UpdatesNotConfiguredError) {
    return "Updates are not configured for this build. Contact Velic Zizi support.";
  }
  if (phase === "checking") {
    return "Unable to check for updates. Check your internet connection and try again later. You can keep using local film.";
  }
  if (phase === "verifying" || verificationPattern.test(text)) {
    return "The update could not be verified. Nothing was installed. Check again or contact Velic Zizi support.";
  }
  if (phase === "installing") {
    return "The update installer could not be started. Close other copies of Velic Zizi, then check again. Contact support if this continues.";
  }
  return "The update download failed. Check your internet connection and try again. Nothing was installed.";
}

/** A change: members given a value are set, members given `undefined` are removed. */
type UpdateChange = { [Key in keyof UpdateState]?: UpdateState[Key] | undefined };

function applyChange(state: UpdateState, change: UpdateChange): UpdateState {
  const next: Record<string, unknown> = { ...state };
  for (const [key, value] of Object.entries(change)) {
    if (value === undefined) delete next[key];
    else next[key] = value;
  }
  return next as unknown as UpdateState;
}

function positiveFinite(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
}

function closeQuietly(handle: UpdateHandle): void {
  try {
    void handle.close().catch(() => undefined);
  } catch {
    // A failure of close is never the user's concern.
  }
}

/** The change one download event makes, given the bytes received so far. */
function downloadEventChange(event: UpdateDownloadEvent, downloaded: number): UpdateChange {
  switch (event.event) {
    case "Started":
      return { total: positiveFinite(event.data?.contentLength) };
    case "Progress": {
      const chunk = event.data?.chunkLength;
      return { downloaded: downloaded + (typeof chunk === "number" && Number.isFinite(chunk) ? chunk : 0) };
    }
    default:
      // Every other event means that all bytes arrived and verification began.
      return { phase: "verifying" };
  }
}

/**
 * Automatic checks: one timer however many starts are active. Answers the start function;
 * each start answers its own stop.
 */
function createAutomaticChecks(scheduler: UpdateScheduler, runCheck: () => void): () => () => void {
  let activeStarts = 0;
  let dueAt: number | null = null;
  let cancelTimer: (() => void) | null = null;

  function scheduleNext(): void {
    if (activeStarts === 0 || cancelTimer) return;
    const now = scheduler.now();
    if (dueAt === null) dueAt = now + firstAutomaticCheckDelayMs;
    cancelTimer = scheduler.schedule(fire, Math.max(0, dueAt - now));
  }

  function fire(): void {
    cancelTimer = null;
    // Counted from the start of this check, not its end.
    dueAt = scheduler.now() + automaticCheckIntervalMs;
    runCheck();
    scheduleNext();
  }

  return function startAutomaticChecks(): () => void {
    activeStarts += 1;
    scheduleNext();
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      activeStarts -= 1;
      if (activeStarts === 0 && cancelTimer) {
        const cancel = cancelTimer;
        cancelTimer = null;
        cancel();
      }
    };
  };
}

export function createUpdateController(
  adapter: UpdateAdapter,
  scheduler: UpdateScheduler = defaultUpdateScheduler,
): UpdateController {
  let state: UpdateState = { phase: "idle", currentVersion: appVersion, downloaded: 0 };
  const subscribers = createSubscribers();
  let pending: UpdateHandle | null = null;
  /** The running check; its source turns manual when a manual request joins it. */
  let running: { source: UpdateCheckSource } | null = null;
  const dismissedVersions = new Set<string>();

  function publish(next: UpdateState): void {
    state = next;
    subscribers.notify();
  }

  function currentState(): UpdateState {
    return state;
  }

  function change(partial: UpdateChange): void {
    publish(applyChange(state, partial));
  }

  function dropPending(handle: UpdateHandle): void {
    if (pending === handle) pending = null;
    closeQuietly(handle);
  }

  async function check(source: UpdateCheckSource = "manual"): Promise<void> {
    if (running) {
      if (source === "manual" && running.source === "background") {
        running.source = "manual";
        change({ checkSource: "manual", phase: "checking", message: undefined });
      }
      return;
    }
    if (isUpdateBusy(state.phase) || state.phase === "installed") return;
    if (source === "background" && state.phase === "ready") return;

    const before = state;
    const run = { source };
    running = run;
    change(source === "manual" ? { checkSource: source, phase: "checking", message: undefined } : { checkSource: source });
    try {
      const version = await adapter.getVersion();
      const found = await adapter.check();
      const previous = pending;
      pending = found;
      if (previous && previous !== found) closeQuietly(previous);
      const raisesNotice =
        found !== null &&
        !dismissedVersions.has(found.version) &&
        (source === "background" || before.noticeVersion !== undefined);
      running = null;
      change({
        currentVersion: version,
        phase: found ? "available" : run.source === "manual" ? "current" : "idle",
        availableVersion: found?.version,
        downloaded: 0,
        total: undefined,
        message: undefined,
        checkSource: undefined,
        noticeVersion: raisesNotice ? found.version : undefined,
      });
    } catch (error) {
      running = null;
      if (run.source === "manual") {
        if (pending) dropPending(pending);
        change({
          phase: "error",
          message: updateErrorMessage(error, "checking"),
          availableVersion: undefined,
          noticeVersion: undefined,
          checkSource: undefined,
        });
      } else {
        const notice = before.noticeVersion;
        publish(
          applyChange(before, {
            checkSource: undefined,
            noticeVersion: notice !== undefined && !dismissedVersions.has(notice) ? notice : undefined,
          }),
        );
      }
    } finally {
      if (running === run) running = null;
    }
  }

  async function download(): Promise<void> {
    const handle = pending;
    if (running || state.phase !== "available" || !handle) return;
    change({ phase: "downloading", noticeVersion: undefined, downloaded: 0, total: undefined, message: undefined });
    try {
      await handle.download((event) => change(downloadEventChange(event, state.downloaded)));
      change({ phase: "ready" });
    } catch (error) {
      // Read afresh: a "Finished" event may have moved the phase on since the download began.
      const failedIn: UpdatePhase = currentState().phase === "verifying" ? "verifying" : "downloading";
      const message = updateErrorMessage(error, failedIn);
      dropPending(handle);
      change({ phase: "error", message });
    }
  }

  async function install(): Promise<void> {
    const handle = pending;
    if (running || state.phase !== "ready" || !handle) return;
    change({ phase: "installing", noticeVersion: undefined, message: undefined });
    try {
      await handle.install();
      change({ phase: "installed" });
      dropPending(handle);
    } catch (error) {
      dropPending(handle);
      change({ phase: "error", message: updateErrorMessage(error, "installing") });
    }
  }

  function dismissNotice(): void {
    if (state.noticeVersion !== undefined) dismissedVersions.add(state.noticeVersion);
    change({ noticeVersion: undefined });
  }

  return {
    getSnapshot: () => state,
    subscribe: subscribers.subscribe,
    check,
    download,
    install,
    dismissNotice,
    startAutomaticChecks: createAutomaticChecks(scheduler, () => void check("background")),
  };
}
