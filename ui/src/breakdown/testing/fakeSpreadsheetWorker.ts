import type { SpreadsheetReply, SpreadsheetRequest, WorkerReady } from "../spreadsheetRequests";
import { createSpreadsheetRequestHandler, spreadsheetErrorText } from "../spreadsheetRequests";

// A stand-in for the browser's Worker: answers like the parsing worker, or fails to load.
export class FakeWorker {
  static created: FakeWorker[] = [];
  static failToLoad = false;
  static silent = false;
  onmessage: ((event: MessageEvent<SpreadsheetReply | WorkerReady>) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  onmessageerror: (() => void) | null = null;
  received: SpreadsheetRequest[] = [];
  terminated = false;
  private readonly answer = createSpreadsheetRequestHandler();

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
    if (FakeWorker.silent || this.terminated) return;
    setTimeout(() => {
      if (FakeWorker.failToLoad) {
        this.onerror?.({ preventDefault() {} });
        return;
      }
      if (this.terminated) return;
      let reply: SpreadsheetReply;
      try {
        reply = this.answer(request);
      } catch (error) {
        reply = { id: request.id, ok: false, error: spreadsheetErrorText(error) };
      }
      this.onmessage?.({ data: reply } as MessageEvent<SpreadsheetReply>);
    }, 0);
  }

  terminate(): void {
    this.terminated = true;
  }
}

