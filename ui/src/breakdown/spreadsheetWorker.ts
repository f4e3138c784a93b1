// Worker entry: reads spreadsheets off the page's main thread with the same reader the page uses,
// given a file's bytes at once or a piece at a time.
import {
  createSpreadsheetRequestHandler,
  spreadsheetErrorText,
  type SpreadsheetReply,
  type SpreadsheetRequest,
  type WorkerReady,
} from "./spreadsheetRequests";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<SpreadsheetRequest>) => void) | null;
  postMessage(message: SpreadsheetReply | WorkerReady): void;
};

const answer = createSpreadsheetRequestHandler();

scope.onmessage = (event) => {
  try {
    scope.postMessage(answer(event.data));
  } catch (error) {
    scope.postMessage({ id: event.data.id, ok: false, error: spreadsheetErrorText(error) });
  }
};

scope.postMessage({ ready: true });
