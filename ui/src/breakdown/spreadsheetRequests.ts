// The messages between the page and the spreadsheet worker, and the steps the worker takes for
// them; the page takes the same steps itself when no worker runs.
import { createTextLimitScanner, fileSizeRefusal, type TextLimitScanner } from "./breakdownLimits";
import { readSpreadsheet, spreadsheetContainerOf, type SheetTable } from "./spreadsheet";

/**
 * A whole file's bytes at once, or a file handed over a piece at a time: `begin` with its size,
 * then each piece as `chunk` (the worker answers `taken` before the next one is sent, or refuses
 * at once), then `end`. The answer to `end` holds at most `rowsPerReply` rows; while it says
 * `more`, each `next` fetches the following rows.
 */
export type SpreadsheetRequest =
  | { id: number; bytes: Uint8Array }
  | { id: number; begin: { size: number } }
  | { id: number; chunk: Uint8Array }
  | { id: number; end: true }
  | { id: number; next: true };

/**
 * Rows handed back in one message: the page takes each message in one go, and a sheet of a
 * hundred thousand rows taken at once would hold it for over a second.
 */
export const rowsPerReply = 2_000;

/** The worker's first message, sent once its module has loaded. */
export interface WorkerReady {
  ready: true;
}

export type SpreadsheetReply =
  | { id: number; ok: true; table: SheetTable; more?: true }
  | { id: number; ok: false; error: string }
  | { id: number; taken: true }
  | { id: number; rows: string[][]; more?: true };

/**
 * Collects a file's pieces and checks a text file's limits as they arrive; the same steps the
 * worker takes, for the page when no worker runs.
 */
export class ChunkedSpreadsheet {
  private readonly bytes: Uint8Array;
  private filled = 0;
  private scanner: TextLimitScanner | null = null;
  private isText = false;

  constructor(size: number) {
    const refusal = fileSizeRefusal(size);
    if (refusal !== undefined) throw new Error(refusal);
    this.bytes = new Uint8Array(size);
  }

  /** Takes the next piece; throws the refusal of a text file that passes a limit. */
  take(chunk: Uint8Array): void {
    // A file that grew since its size was read is refused rather than cut.
    if (this.filled + chunk.length > this.bytes.length) throw new Error("The breakdown file changed while it was read.");
    if (this.filled === 0) {
      this.isText = spreadsheetContainerOf(chunk) === "text";
      if (this.isText) this.scanner = createTextLimitScanner();
    }
    this.bytes.set(chunk, this.filled);
    this.filled += chunk.length;
    const refusal = this.scanner?.push(chunk);
    if (refusal !== undefined) throw new Error(refusal);
  }

  /** Reads the collected file; throws the reader's error or a limit's refusal. */
  finish(): SheetTable {
    const refusal = this.scanner?.finish();
    if (refusal !== undefined) throw new Error(refusal);
    return readSpreadsheet(this.bytes.subarray(0, this.filled), { textChecked: this.isText });
  }
}

export function spreadsheetErrorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * The worker's side of the reads: answers each request, throwing a read's error (after which the
 * read holds nothing more).
 */
export function createSpreadsheetRequestHandler(): (request: SpreadsheetRequest) => SpreadsheetReply {
  const files = new Map<number, ChunkedSpreadsheet>();
  const finished = new Map<number, { rows: string[][]; sent: number }>();
  return (request) => {
    try {
      return answer(request);
    } catch (error) {
      files.delete(request.id);
      finished.delete(request.id);
      throw error;
    }
  };

  // The next rows of a finished read; the read is let go once its last rows are sent.
  function nextRows(id: number): { rows: string[][]; more?: true } {
    const read = finished.get(id);
    if (!read) throw new Error("The spreadsheet read has no rows left.");
    const rows = read.rows.slice(read.sent, read.sent + rowsPerReply);
    read.sent += rows.length;
    if (read.sent < read.rows.length) return { rows, more: true };
    finished.delete(id);
    return { rows };
  }

  function answer(request: SpreadsheetRequest): SpreadsheetReply {
  const { id } = request;
  if ("bytes" in request) return { id, ok: true, table: readSpreadsheet(request.bytes) };
  if ("next" in request) return { id, ...nextRows(id) };
  if ("begin" in request) {
    files.set(id, new ChunkedSpreadsheet(request.begin.size));
    return { id, taken: true };
  }
  const file = files.get(id);
  if (!file) throw new Error("The spreadsheet read was not begun.");
  if ("chunk" in request) {
    file.take(request.chunk);
    return { id, taken: true };
  }
  files.delete(id);
  const table = file.finish();
  if (table.rows.length <= rowsPerReply) return { id, ok: true, table };
  finished.set(id, { rows: table.rows, sent: 0 });
  const first = nextRows(id);
  return { id, ok: true, table: { columns: table.columns, rows: first.rows }, more: true };
}
}
