// Runs the spreadsheet reader in a worker so that a large breakdown never stalls the page. Where no
// worker can be started (tests, or a host that refuses it) the same reader runs on the calling
// thread; the page loads the reader (and the spreadsheet package) only then.
import { fileSizeRefusal } from "./breakdownLimits";
import type { SheetTable } from "./sheetTable";
import type { SpreadsheetReply, SpreadsheetRequest, WorkerReady } from "./spreadsheetRequests";

export type { SpreadsheetReply, SpreadsheetRequest, WorkerReady } from "./spreadsheetRequests";

interface PendingRead {
  bytes: Uint8Array;
  resolve: (table: SheetTable) => void;
  reject: (error: Error) => void;
}

/** How long a new worker may take to load before reads fall back to the page. */
export const workerStartTimeoutMs = 10_000;

let worker: Worker | null = null;
let startTimer: ReturnType<typeof setTimeout> | null = null;
let workerUnavailable = false;
let nextRequestId = 1;
const pending = new Map<number, PendingRead>();

function readHere(bytes: Uint8Array, read: PendingRead): void {
  import("./spreadsheet")
    .then(({ readSpreadsheet }) => read.resolve(readSpreadsheet(bytes)))
    .catch((error: unknown) => read.reject(error instanceof Error ? error : new Error(String(error))));
}

// The worker itself failed (it could not load, or it crashed): finish every waiting read here and
// stop using workers for the rest of the run.
function abandonWorker(): void {
  workerUnavailable = true;
  if (startTimer !== null) clearTimeout(startTimer);
  startTimer = null;
  worker?.terminate();
  worker = null;
  const waiting = [...pending.values()];
  pending.clear();
  for (const read of waiting) readHere(read.bytes, read);
}

function startWorker(): Worker | null {
  if (workerUnavailable) return null;
  if (worker) return worker;
  if (typeof Worker === "undefined") return null;
  try {
    worker = new Worker(new URL("./spreadsheetWorker.ts", import.meta.url), { type: "module" });
  } catch {
    workerUnavailable = true;
    return null;
  }
  // A worker that neither loads nor reports an error within the limit is given up.
  startTimer = setTimeout(abandonWorker, workerStartTimeoutMs);
  worker.onmessage = (event: MessageEvent<SpreadsheetReply | WorkerReady>) => {
    if ("ready" in event.data) {
      if (startTimer !== null) clearTimeout(startTimer);
      startTimer = null;
      return;
    }
    const reply = event.data;
    const read = pending.get(reply.id);
    if (!read || "taken" in reply || "rows" in reply) return;
    pending.delete(reply.id);
    if (reply.ok) read.resolve(reply.table);
    else read.reject(new Error(reply.error));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    abandonWorker();
  };
  worker.onmessageerror = () => abandonWorker();
  return worker;
}

/** Reads a spreadsheet's first sheet in the worker; rejects with the reader's error. */
export function readSpreadsheetOffThread(data: Uint8Array | ArrayBuffer): Promise<SheetTable> {
  // A copy goes to the worker, so the caller's bytes stay usable.
  const bytes = data instanceof Uint8Array ? data.slice() : new Uint8Array(data.slice(0));
  return new Promise<SheetTable>((resolve, reject) => {
    const read: PendingRead = { bytes, resolve, reject };
    const target = startWorker();
    if (!target) {
      readHere(bytes, read);
      return;
    }
    const id = nextRequestId++;
    pending.set(id, read);
    try {
      // The copy is kept for a fallback read, so it is not transferred.
      target.postMessage({ id, bytes } satisfies SpreadsheetRequest);
    } catch {
      pending.delete(id);
      readHere(bytes, read);
    }
  });
}

// ---- Reading a file a piece at a time ----

/** What a file read needs of the shell: the file's size and its bytes a range at a time. */
export interface SpreadsheetFileSource {
  stat(path: string): Promise<{ isFile: boolean; size: number }>;
  readFileRange(path: string, offset: number, length: number): Promise<Uint8Array>;
}

/** The bytes asked of the shell at a time: each reply stays small, so the page never waits long on one. */
export const fileChunkBytes = 1024 * 1024;

/** Rejection of a read whose caller no longer wants it. */
export class SpreadsheetReadAborted extends Error {
  constructor() {
    super("The spreadsheet read was abandoned.");
    this.name = "SpreadsheetReadAborted";
  }
}

type WorkerMessage = SpreadsheetReply | WorkerReady;

/** A read's worker and the messages it sends, in order. */
interface ReadWorker {
  worker: Worker;
  next: () => Promise<WorkerMessage>;
  /** Ends every wait for a message with this error. */
  fail: (error: Error) => void;
}

/** A read's worker being started, and how its start ended. */
interface StartingWorker {
  reader: ReadWorker;
  started: Promise<"ready" | "aborted" | "failed">;
}

/** Creates a read's worker and waits for it to load; null when no worker can be created. */
function launchReadWorker(): StartingWorker | null {
  if (workerUnavailable || typeof Worker === "undefined") return null;
  let worker: Worker;
  try {
    worker = new Worker(new URL("./spreadsheetWorker.ts", import.meta.url), { type: "module" });
  } catch {
    workerUnavailable = true;
    return null;
  }
  const arrived: WorkerMessage[] = [];
  let waiting: { resolve: (message: WorkerMessage) => void; reject: (error: Error) => void } | null = null;
  let failure: Error | null = null;
  const fail = (error: Error) => {
    failure ??= error;
    waiting?.reject(failure);
    waiting = null;
  };
  worker.onmessage = (event: MessageEvent<WorkerMessage>) => {
    if (waiting) {
      waiting.resolve(event.data);
      waiting = null;
    } else {
      arrived.push(event.data);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    fail(new Error("The spreadsheet worker failed."));
  };
  worker.onmessageerror = () => fail(new Error("The spreadsheet worker failed."));
  const next = () =>
    new Promise<WorkerMessage>((resolve, reject) => {
      const message = arrived.shift();
      if (message) resolve(message);
      else if (failure) reject(failure);
      else waiting = { resolve, reject };
    });
  const reader = { worker, next, fail };
  const started = (async () => {
    const timer = setTimeout(() => fail(new Error("The spreadsheet worker did not start.")), workerStartTimeoutMs);
    try {
      const first = await next();
      if (!("ready" in first)) throw new Error("The spreadsheet worker did not start.");
      return "ready" as const;
    } catch (error) {
      worker.terminate();
      if (error instanceof SpreadsheetReadAborted) return "aborted" as const;
      workerUnavailable = true;
      return "failed" as const;
    } finally {
      clearTimeout(timer);
    }
  })();
  return { reader, started };
}

/** How long a worker started ahead waits for the read that takes it before it ends. */
export const workerAheadLifeMs = 5_000;

let ahead: { starting: StartingWorker; expiry: ReturnType<typeof setTimeout> } | null = null;

/**
 * Starts the next read's worker now, so that its loading overlaps what comes before that read (a
 * game being opened lists its folder first, then reads its breakdown). The next read takes it; if
 * none does within `workerAheadLifeMs`, it ends, and its memory with it.
 */
export function startSpreadsheetWorkerAhead(): void {
  if (ahead) return;
  const starting = launchReadWorker();
  if (!starting) return;
  const expiry = setTimeout(() => {
    if (ahead?.starting !== starting) return;
    ahead = null;
    starting.reader.worker.terminate();
    // Let go of, not failed: workers stay in use for later reads.
    starting.reader.fail(new SpreadsheetReadAborted());
  }, workerAheadLifeMs);
  ahead = { starting, expiry };
}

/**
 * A worker of its own for one read (the one started ahead, if any), ended when the read ends: its
 * memory goes with it. Null when no worker starts (then the read runs on the page).
 */
async function startReadWorker(signal: AbortSignal | undefined): Promise<ReadWorker | null> {
  let starting: StartingWorker | null;
  if (ahead) {
    clearTimeout(ahead.expiry);
    starting = ahead.starting;
    ahead = null;
  } else {
    starting = launchReadWorker();
  }
  if (!starting) return null;
  const { reader } = starting;
  // A read its caller let go of ends its worker at once, whatever it is waiting on.
  signal?.addEventListener(
    "abort",
    () => {
      reader.worker.terminate();
      reader.fail(new SpreadsheetReadAborted());
    },
    { once: true },
  );
  const outcome = await starting.started;
  if (outcome === "aborted") throw new SpreadsheetReadAborted();
  return outcome === "ready" ? reader : null;
}

function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new SpreadsheetReadAborted();
}

/**
 * Reads a spreadsheet file's first sheet without ever holding the whole file on the page: its
 * size is checked first, then its bytes go a piece at a time to a worker of this read's own,
 * which refuses a file beyond the breakdown limits as soon as it can tell and reads the rest.
 * The worker ends with the read, and at once when `signal` aborts (the read then rejects with
 * `SpreadsheetReadAborted` and nothing more is read). Where no worker starts, the same steps run
 * on the page.
 */
export async function readSpreadsheetFile(path: string, source: SpreadsheetFileSource, signal?: AbortSignal): Promise<SheetTable> {
  throwIfAborted(signal);
  const info = await source.stat(path);
  throwIfAborted(signal);
  if (!info.isFile) throw new Error(`not a regular file: ${path}`);
  if (!Number.isSafeInteger(info.size) || info.size < 0) throw new Error(`no size was given for ${path}`);
  const tooLarge = fileSizeRefusal(info.size);
  if (tooLarge !== undefined) throw new Error(tooLarge);
  const reader = await startReadWorker(signal);
  throwIfAborted(signal);
  if (!reader) {
    const { ChunkedSpreadsheet } = await import("./spreadsheetRequests");
    throwIfAborted(signal);
    const collected = new ChunkedSpreadsheet(info.size);
    for (let offset = 0; offset < info.size; offset += fileChunkBytes) {
      const chunk = await source.readFileRange(path, offset, Math.min(fileChunkBytes, info.size - offset));
      throwIfAborted(signal);
      if (chunk.length === 0) break;
      collected.take(chunk);
    }
    return collected.finish();
  }
  const { worker: target, next } = reader;
  const id = nextRequestId++;
  const outOfTurn = () => new Error("The spreadsheet worker answered out of turn.");
  const answer = async (): Promise<{ table: SheetTable; more: boolean } | null> => {
    const reply = await next();
    if ("ready" in reply || reply.id !== id || "rows" in reply) throw outOfTurn();
    if ("taken" in reply) return null;
    if (reply.ok) return { table: reply.table, more: reply.more === true };
    throw new Error(reply.error);
  };
  // A large sheet's rows come back a message at a time, each taken in a turn of its own, so the
  // page never spends long on one message.
  const withLaterRows = async (first: { table: SheetTable; more: boolean }): Promise<SheetTable> => {
    const rows = first.table.rows;
    let more = first.more;
    while (more) {
      target.postMessage({ id, next: true } satisfies SpreadsheetRequest);
      const reply = await next();
      throwIfAborted(signal);
      if ("ready" in reply || reply.id !== id || "taken" in reply) throw outOfTurn();
      if ("ok" in reply) {
        if (!reply.ok) throw new Error(reply.error);
        throw outOfTurn();
      }
      for (const row of reply.rows) rows.push(row);
      more = reply.more === true;
    }
    return { columns: first.table.columns, rows };
  };
  try {
    target.postMessage({ id, begin: { size: info.size } } satisfies SpreadsheetRequest);
    const started = await answer();
    if (started) return await withLaterRows(started);
    for (let offset = 0; offset < info.size; offset += fileChunkBytes) {
      const chunk = await source.readFileRange(path, offset, Math.min(fileChunkBytes, info.size - offset));
      throwIfAborted(signal);
      if (chunk.length === 0) break;
      target.postMessage({ id, chunk } satisfies SpreadsheetRequest, [chunk.buffer]);
      const early = await answer();
      if (early) return await withLaterRows(early);
    }
    target.postMessage({ id, end: true } satisfies SpreadsheetRequest);
    const table = await answer();
    if (!table) throw outOfTurn();
    return await withLaterRows(table);
  } finally {
    target.terminate();
  }
}
