import { readSpreadsheet } from "./spreadsheet";
import type { SpreadsheetReply, SpreadsheetRequest, WorkerReady } from "./spreadsheetClient";

// A stand-in for the browser's Worker: answers like the parsing worker, or fails to load.
class FakeWorker {
  static created: FakeWorker[] = [];
  static failToLoad = false;
  static silent = false;
  onmessage: ((event: MessageEvent<SpreadsheetReply | WorkerReady>) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  onmessageerror: (() => void) | null = null;
  received: SpreadsheetRequest[] = [];
  terminated = false;

  constructor(
    readonly url: URL,
    readonly options: WorkerOptions,
  ) {
    FakeWorker.created.push(this);
    setTimeout(() => {
      if (!FakeWorker.failToLoad && !FakeWorker.silent) this.onmessage?.({ data: { ready: true } } as MessageEvent<WorkerReady>);
    }, 0);
  }

  postMessage(request: SpreadsheetRequest): void {
    this.received.push(request);
    if (FakeWorker.silent) return;
    setTimeout(() => {
      if (FakeWorker.failToLoad) {
        this.onerror?.({ preventDefault() {} });
        return;
      }
      let reply: SpreadsheetReply;
      try {
        reply = { id: request.id, ok: true, table: readSpreadsheet(request.bytes) };
      } catch (error) {
        reply = { id: request.id, ok: false, error: (error as Error).message };
      }
      this.onmessage?.({ data: reply } as MessageEvent<SpreadsheetReply>);
    }, 0);
  }

  terminate(): void {
    this.terminated = true;
  }
}

const csv = (text: string) => new TextEncoder().encode(text);

describe("reading spreadsheets in the worker", () => {
  beforeEach(() => {
    vi.resetModules();
    FakeWorker.created = [];
    FakeWorker.failToLoad = false;
    FakeWorker.silent = false;
    vi.stubGlobal("Worker", FakeWorker);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("reads through one module worker and answers each request by its id", async () => {
    const { readSpreadsheetOffThread } = await import("./spreadsheetClient");
    const bytes = csv("A,B\n1,2\n");
    const [first, second] = await Promise.all([readSpreadsheetOffThread(bytes), readSpreadsheetOffThread(csv("C\n3\n"))]);
    expect(first).toEqual({ columns: ["A", "B"], rows: [["1", "2"]] });
    expect(second).toEqual({ columns: ["C"], rows: [["3"]] });
    expect(FakeWorker.created).toHaveLength(1);
    expect(FakeWorker.created[0]!.options).toEqual({ type: "module" });
    expect(FakeWorker.created[0]!.url.pathname.endsWith("/spreadsheetWorker.ts")).toBe(true);
    // The worker gets a copy; the caller's bytes stay usable.
    expect(FakeWorker.created[0]!.received[0]!.bytes).not.toBe(bytes);
    expect(bytes.byteLength).toBeGreaterThan(0);
  });

  it("rejects with the reader's error that the worker reports", async () => {
    const { readSpreadsheetOffThread } = await import("./spreadsheetClient");
    await expect(readSpreadsheetOffThread(Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0))).rejects.toThrow(/CFB/);
  });

  it("reads on the page instead when the worker cannot start", async () => {
    FakeWorker.failToLoad = true;
    const { readSpreadsheetOffThread } = await import("./spreadsheetClient");
    await expect(readSpreadsheetOffThread(csv("A\n1\n"))).resolves.toEqual({ columns: ["A"], rows: [["1"]] });
    expect(FakeWorker.created[0]!.terminated).toBe(true);
    await expect(readSpreadsheetOffThread(csv("B\n2\n"))).resolves.toEqual({ columns: ["B"], rows: [["2"]] });
    expect(FakeWorker.created).toHaveLength(1);
  });

  it("gives up a worker that never loads and reads on the page", async () => {
    vi.useFakeTimers();
    FakeWorker.silent = true;
    const { readSpreadsheetOffThread, workerStartTimeoutMs } = await import("./spreadsheetClient");
    const reading = readSpreadsheetOffThread(csv("A\n1\n"));
    await vi.advanceTimersByTimeAsync(workerStartTimeoutMs);
    await expect(reading).resolves.toEqual({ columns: ["A"], rows: [["1"]] });
    expect(FakeWorker.created[0]!.terminated).toBe(true);
  });
});
