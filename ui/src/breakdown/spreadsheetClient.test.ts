import { FakeWorker } from "./testing/fakeSpreadsheetWorker";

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
    expect((FakeWorker.created[0]!.received[0] as { bytes: Uint8Array }).bytes).not.toBe(bytes);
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

describe("reading a spreadsheet file a piece at a time", () => {
  beforeEach(() => {
    vi.resetModules();
    FakeWorker.created = [];
    FakeWorker.failToLoad = false;
    FakeWorker.silent = false;
    vi.stubGlobal("Worker", FakeWorker);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  function fileSource(bytes: Uint8Array) {
    const offsets: number[] = [];
    return {
      offsets,
      source: {
        stat: async () => ({ isFile: true, size: bytes.length }),
        readFileRange: async (_path: string, offset: number, length: number) => {
          offsets.push(offset);
          return bytes.slice(offset, offset + length);
        },
      },
    };
  }

  it("reads in a worker of its own that ends with the read", async () => {
    const { readSpreadsheetFile } = await import("./spreadsheetClient");
    const { source } = fileSource(csv("A,B\n1,2\n"));
    await expect(readSpreadsheetFile("/g/plays.csv", source)).resolves.toEqual({ columns: ["A", "B"], rows: [["1", "2"]] });
    expect(FakeWorker.created).toHaveLength(1);
    expect(FakeWorker.created[0]!.terminated).toBe(true);
  });

  it("reads in the worker started ahead of it, once; one no read takes ends and later reads still get workers", async () => {
    const { readSpreadsheetFile, startSpreadsheetWorkerAhead, workerAheadLifeMs, workerStartTimeoutMs } = await import("./spreadsheetClient");
    const { source } = fileSource(csv("A,B\n1,2\n"));
    startSpreadsheetWorkerAhead();
    // A second call while one waits starts no other.
    startSpreadsheetWorkerAhead();
    expect(FakeWorker.created).toHaveLength(1);
    await expect(readSpreadsheetFile("/g/plays.csv", source)).resolves.toEqual({ columns: ["A", "B"], rows: [["1", "2"]] });
    expect(FakeWorker.created).toHaveLength(1);
    expect(FakeWorker.created[0]!.terminated).toBe(true);
    // The next read starts a worker of its own.
    await expect(readSpreadsheetFile("/g/plays.csv", source)).resolves.toEqual({ columns: ["A", "B"], rows: [["1", "2"]] });
    expect(FakeWorker.created).toHaveLength(2);

    // Started ahead for an opening that read nothing (a game without a breakdown): it ends, even
    // before it has loaded, and the reads after it still run in workers.
    vi.useFakeTimers();
    FakeWorker.silent = true;
    startSpreadsheetWorkerAhead();
    const unused = FakeWorker.created[2]!;
    await vi.advanceTimersByTimeAsync(workerAheadLifeMs);
    expect(unused.terminated).toBe(true);
    // Past the time a loading worker is given too: ending it was no failure to load.
    await vi.advanceTimersByTimeAsync(workerStartTimeoutMs);
    FakeWorker.silent = false;
    vi.useRealTimers();
    await expect(readSpreadsheetFile("/g/plays.csv", source)).resolves.toEqual({ columns: ["A", "B"], rows: [["1", "2"]] });
    expect(FakeWorker.created).toHaveLength(4);
    expect(FakeWorker.created[3]!.terminated).toBe(true);
  });

  it("ends a worker started ahead when the read that took it is let go of while it loads", async () => {
    const { readSpreadsheetFile, startSpreadsheetWorkerAhead, SpreadsheetReadAborted } = await import("./spreadsheetClient");
    const { source } = fileSource(csv("A\n1\n"));
    FakeWorker.silent = true;
    startSpreadsheetWorkerAhead();
    const controller = new AbortController();
    const reading = readSpreadsheetFile("/g/plays.csv", source, controller.signal);
    await vi.waitFor(() => expect(FakeWorker.created).toHaveLength(1));
    controller.abort();
    await expect(reading).rejects.toBeInstanceOf(SpreadsheetReadAborted);
    expect(FakeWorker.created[0]!.terminated).toBe(true);
    // Let go of, the worker did not fail: the next read still runs in one.
    FakeWorker.silent = false;
    await expect(readSpreadsheetFile("/g/plays.csv", source)).resolves.toEqual({ columns: ["A"], rows: [["1"]] });
    expect(FakeWorker.created).toHaveLength(2);
  });

  it("takes a large sheet's rows back a message at a time, in the sheet's order", async () => {
    const { readSpreadsheetFile } = await import("./spreadsheetClient");
    const { rowsPerReply } = await import("./spreadsheetRequests");
    const rowCount = 2 * rowsPerReply + 7;
    const lines = Array.from({ length: rowCount }, (_, index) => `${index + 1},row ${index + 1}`);
    const { source } = fileSource(csv(`PLAY #,Notes\n${lines.join("\n")}\n`));
    const table = await readSpreadsheetFile("/g/plays.csv", source);
    expect(table.columns).toEqual(["PLAY #", "Notes"]);
    expect(table.rows).toHaveLength(rowCount);
    expect(table.rows.map((row) => row[0])).toEqual(lines.map((_, index) => String(index + 1)));
    const worker = FakeWorker.created[0]!;
    expect(worker.received.filter((request) => "next" in request)).toHaveLength(2);
    expect(worker.terminated).toBe(true);
  });

  it("stops reading a text file as soon as it passes a limit", async () => {
    const { readSpreadsheetFile, fileChunkBytes } = await import("./spreadsheetClient");
    const { limitRefusals } = await import("./breakdownLimits");
    // About 14 MiB, refused for its rows within the first two pieces.
    const { source, offsets } = fileSource(csv(`PLAY #\n${"1\n".repeat(7_000_000)}`));
    await expect(readSpreadsheetFile("/g/plays.csv", source)).rejects.toThrow(limitRefusals.rows);
    expect(offsets).toEqual([0]);
    expect(fileChunkBytes).toBe(1024 * 1024);
    expect(FakeWorker.created[0]!.terminated).toBe(true);
  });

  it("ends the worker and reads nothing more once the caller lets go", async () => {
    const { readSpreadsheetFile, SpreadsheetReadAborted } = await import("./spreadsheetClient");
    const bytes = csv(`A\n${"1\n".repeat(1_500_000)}`);
    let release!: () => void;
    const held = new Promise<void>((done) => (release = done));
    const offsets: number[] = [];
    const source = {
      stat: async () => ({ isFile: true, size: bytes.length }),
      readFileRange: async (_path: string, offset: number, length: number) => {
        offsets.push(offset);
        await held;
        return bytes.slice(offset, offset + length);
      },
    };
    const controller = new AbortController();
    const reading = readSpreadsheetFile("/g/plays.csv", source, controller.signal);
    await vi.waitFor(() => expect(offsets).toEqual([0]));
    controller.abort();
    release();
    await expect(reading).rejects.toBeInstanceOf(SpreadsheetReadAborted);
    expect(offsets).toEqual([0]);
    expect(FakeWorker.created[0]!.terminated).toBe(true);
  });
});
