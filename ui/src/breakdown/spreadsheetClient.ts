// Runs the spreadsheet reader in a worker so that a large breakdown never stalls the page. Where no
// worker can be started (tests, or a host that refuses it) the same reader runs on the calling thread.
import { readSpreadsheet, type SheetTable } from "./spreadsheet";

export interface SpreadsheetRequest {
  id: number;
  bytes: Uint8Array;
}

/** The worker's first message, sent once its module has loaded. */
export interface WorkerReady {
  ready: true;
}

export type SpreadsheetReply =
  | { id: number; ok: true; table: SheetTable }
  | { id: number; ok: false; error: string };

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
  try {
    read.resolve(readSpreadsheet(bytes));
  } catch (error) {
    read.reject(error instanceof Error ? error : new Error(String(error)));
  }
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
    if (!read) return;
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
