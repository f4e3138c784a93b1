// Worker entry: reads spreadsheets off the page's main thread with the same reader the page uses.
import { readSpreadsheet } from "./spreadsheet";
import type { SpreadsheetReply, SpreadsheetRequest, WorkerReady } from "./spreadsheetClient";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SpreadsheetRequest>) => void) | null;
  postMessage(message: SpreadsheetReply | WorkerReady): void;
};

scope.onmessage = (event) => {
  const { id, bytes } = event.data;
  try {
    scope.postMessage({ id, ok: true, table: readSpreadsheet(bytes) });
  } catch (error) {
    scope.postMessage({ id, ok: false, error: error instanceof Error ? error.message : String(error) });
  }
};

scope.postMessage({ ready: true });
