// The update controller's adapter over the shell: the app-version command and the update
// service (check, download with progress, install), and the page's one update controller.
import { shellInfo } from "../shell/environment";
import { prepareForClose } from "../shell/closeGuard";
import {
  UpdatesNotConfiguredError,
  createUpdateController,
  defaultUpdateScheduler,
  type UpdateAdapter,
  type UpdateDownloadEvent,
  type UpdateHandle,
} from "./updateController";

export { UpdatesNotConfiguredError } from "./updateController";

export const updateCheckTimeoutMs = 20_000;
export const updateDownloadTimeoutMs = 600_000;

/**
 * The page's copy of the updater configuration. The key comes from the shell's start script,
 * which writes the very value the native update service verifies with; the page uses it only
 * to tell whether updates are configured.
 */
export const pageUpdaterConfig = {
  plugins: {
    updater: {
      get pubkey(): string {
        const key = shellInfo()?.updaterPubkey;
        return typeof key === "string" ? key : "";
      },
    },
  },
};

/** The update service's answer to a check that found a newer release. */
export interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  rawJson: unknown;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const httpsRequired = "Update artifact must use HTTPS";

/**
 * Every platform's artifact must be served over HTTPS (not only the running platform's). A
 * manifest without a `platforms` object is its own only entry.
 */
export function validateUpdateArtifacts(rawJson: unknown): void {
  const platforms = isRecord(rawJson) ? rawJson.platforms : undefined;
  const entries = isRecord(platforms) ? Object.values(platforms) : [rawJson];
  for (const entry of entries) {
    const url = isRecord(entry) ? entry.url : undefined;
    if (typeof url !== "string") throw new Error(httpsRequired);
    // A text that is no URL fails with the parser's own error.
    if (new URL(url).protocol !== "https:") throw new Error(httpsRequired);
  }
}

/** The update record of a check's answer; null when there is no newer release. */
export function readUpdateRecord(value: unknown): UpdateRecord | null {
  if (value === null || value === undefined) return null;
  if (!isRecord(value) || typeof value.rid !== "number" || typeof value.version !== "string") {
    throw new Error("The update service answered with an update it could not describe.");
  }
  let rawJson: unknown = value.rawJson;
  if (typeof rawJson === "string") {
    try {
      rawJson = JSON.parse(rawJson);
    } catch {
      // Validation reports it: a text has no artifacts.
    }
  }
  return {
    rid: value.rid,
    currentVersion: typeof value.currentVersion === "string" ? value.currentVersion : "",
    version: value.version,
    rawJson,
  };
}

/** A download channel message as the controller takes it; unknown events count as "Finished". */
export function readDownloadEvent(message: unknown): UpdateDownloadEvent {
  const event = isRecord(message) ? message.event : undefined;
  const data = isRecord(message) && isRecord(message.data) ? message.data : {};
  switch (event) {
    case "Started":
      return { event: "Started", data: typeof data.contentLength === "number" ? { contentLength: data.contentLength } : {} };
    case "Progress":
      return { event: "Progress", data: { chunkLength: typeof data.chunkLength === "number" ? data.chunkLength : 0 } };
    default:
      return { event: "Finished" };
  }
}

/** The shell's calls the adapter makes; tests may stand others in. */
export interface UpdaterCalls {
  getVersion(): Promise<unknown>;
  check(timeoutMs: number): Promise<unknown>;
  download(rid: number, timeoutMs: number, onEvent: (message: unknown) => void): Promise<unknown>;
  install(updateRid: number, bytesRid: number, restartAfterInstall: boolean): Promise<unknown>;
  closeResource(rid: number): Promise<unknown>;
}

// The clients load on demand: the first paint carries none of the update code's calls.
const shellUpdaterCalls: UpdaterCalls = {
  getVersion: async () => (await import("../shell/app")).getVersion(),
  check: async (timeoutMs) => (await import("../shell/updater")).checkForUpdate(timeoutMs),
  download: async (rid, timeoutMs, onEvent) => (await import("../shell/updater")).downloadUpdate(rid, timeoutMs, onEvent),
  install: async (updateRid, bytesRid, restart) => (await import("../shell/updater")).installUpdate(updateRid, bytesRid, restart),
  closeResource: async (rid) => (await import("../shell/resources")).closeResource(rid),
};

/**
 * Waits until what the page still has to write is stored, as closing the window does: the
 * focused editor's blur, then every handler registered for the close (the settings write chain,
 * the game data save queue). Installing ends the program, so nothing may be left queued.
 */
export async function settlePageWrites(): Promise<void> {
  await prepareForClose();
}

export interface UpdaterAdapterOptions {
  /** The configured verification key; empty means not configured. */
  pubkey?: () => string;
  calls?: UpdaterCalls;
  /** Runs before the installer is started. */
  beforeInstall?: () => Promise<void>;
}

function createHandle(record: UpdateRecord, calls: UpdaterCalls, beforeInstall: () => Promise<void>): UpdateHandle {
  let bytesRid: number | null = null;
  return {
    version: record.version,
    async download(onEvent) {
      const answer = await calls.download(record.rid, updateDownloadTimeoutMs, (message) => onEvent(readDownloadEvent(message)));
      if (typeof answer !== "number") throw new Error("The update download ended without its downloaded bytes.");
      bytesRid = answer;
    },
    async install() {
      if (bytesRid === null) throw new Error("The update has not been downloaded.");
      await beforeInstall();
      await calls.install(record.rid, bytesRid, true);
      bytesRid = null;
    },
    async close() {
      const bytes = bytesRid;
      bytesRid = null;
      try {
        if (bytes !== null) await calls.closeResource(bytes);
      } finally {
        await calls.closeResource(record.rid);
      }
    },
  };
}

export function createUpdaterAdapter(options: UpdaterAdapterOptions = {}): UpdateAdapter {
  const pubkey = options.pubkey ?? (() => pageUpdaterConfig.plugins.updater.pubkey);
  const calls = options.calls ?? shellUpdaterCalls;
  const beforeInstall = options.beforeInstall ?? settlePageWrites;
  return {
    async getVersion() {
      const version = await calls.getVersion();
      return typeof version === "string" ? version : String(version);
    },
    async check() {
      if (pubkey().trim() === "") throw new UpdatesNotConfiguredError();
      const record = readUpdateRecord(await calls.check(updateCheckTimeoutMs));
      if (!record) return null;
      try {
        validateUpdateArtifacts(record.rawJson);
      } catch (error) {
        await calls.closeResource(record.rid).catch(() => undefined);
        throw error;
      }
      return createHandle(record, calls, beforeInstall);
    },
  };
}

export const updaterAdapter: UpdateAdapter = createUpdaterAdapter();

/** The page's one update controller: the notice, the Updates section and the automatic checks share it. */
export const defaultUpdateController = createUpdateController(updaterAdapter, defaultUpdateScheduler);
