// The page's one view of FFmpeg: the current video export status, at most one check or
// choice at a time (a second caller joins the running one), and saving a chosen FFmpeg.
import { NOT_CHECKED_STATUS, normalizeVideoExportStatus, type VideoExportStatus } from "./videoExportStatus";
import { createSubscribers } from "../primitives/subscribers";

export interface VideoExportStatusStoreDependencies {
  /** Asks the native side for the status (`get_video_export_status`). */
  check: () => Promise<unknown>;
  /** Lets the user choose an FFmpeg (`choose_ffmpeg`); null when the dialog was cancelled. */
  choose: () => Promise<unknown>;
  /** Saves a verified FFmpeg path in the workspace settings. */
  persist: (path: string) => Promise<unknown>;
}

export interface VideoExportStatusStore {
  getSnapshot: () => VideoExportStatus;
  /** Calls the callback after every snapshot change; answers a function that removes it. */
  subscribe: (callback: () => void) => () => void;
  /** The snapshot that ends the operation; never rejects. */
  check: () => Promise<VideoExportStatus>;
  /** The snapshot that ends the operation; never rejects. */
  choose: () => Promise<VideoExportStatus>;
}

export const CHECKING_MESSAGE = "Checking FFmpeg…";
export const CHOOSING_MESSAGE = "Choose FFmpeg to verify it…";
export const CHECK_FAILED_MESSAGE = "FFmpeg could not be checked. Choose FFmpeg or use Check Again to retry.";
export const NO_USABLE_PATH_MESSAGE = "FFmpeg did not return a usable path. Try choosing it again.";
export const NOT_SAVED_MESSAGE = "FFmpeg was verified, but its setting could not be saved. Choose it again to retry.";
const CHOICE_UNREADABLE_MESSAGE = "FFmpeg selection could not finish. Try again.";

type OperationKind = "check" | "choose";

class OperationFailure {
  constructor(readonly message: string) {}
}

function failureText(error: unknown): string {
  if (error instanceof OperationFailure) return error.message;
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function createVideoExportStatusStore(dependencies: VideoExportStatusStoreDependencies): VideoExportStatusStore {
  let snapshot: VideoExportStatus = NOT_CHECKED_STATUS;
  const subscribers = createSubscribers();
  let running: Promise<VideoExportStatus> | null = null;

  function publish(next: VideoExportStatus): void {
    snapshot = next;
    subscribers.notify();
  }

  async function answerOf(kind: OperationKind): Promise<VideoExportStatus | null> {
    const answer = kind === "check" ? await dependencies.check() : await dependencies.choose();
    if (answer === null || answer === undefined) return null;
    const status = normalizeVideoExportStatus(answer);
    if (!status) throw new OperationFailure(kind === "check" ? CHECK_FAILED_MESSAGE : CHOICE_UNREADABLE_MESSAGE);
    if (kind === "choose" && status.status === "available") {
      if (!status.ffmpegPath) throw new OperationFailure(NO_USABLE_PATH_MESSAGE);
      try {
        await dependencies.persist(status.ffmpegPath);
      } catch (error) {
        console.error(error);
        throw new OperationFailure(NOT_SAVED_MESSAGE);
      }
    }
    return status;
  }

  async function work(kind: OperationKind, previous: VideoExportStatus): Promise<VideoExportStatus> {
    // Let the caller return first: the "checking" snapshot is out before any command is sent.
    await Promise.resolve();
    let next: VideoExportStatus;
    try {
      next = (await answerOf(kind)) ?? previous;
    } catch (error) {
      next = {
        status: "unavailable",
        message: kind === "check" ? CHECK_FAILED_MESSAGE : failureText(error),
        ffmpegPath: previous.ffmpegPath ?? null,
      };
    }
    running = null;
    publish(next);
    return next;
  }

  function start(kind: OperationKind): Promise<VideoExportStatus> {
    if (running) return running;
    const previous = snapshot;
    // Registered before the "checking" snapshot goes out, so a subscriber that asks again joins it.
    const operation = work(kind, previous);
    running = operation;
    publish({ ...previous, status: "checking", message: kind === "check" ? CHECKING_MESSAGE : CHOOSING_MESSAGE });
    return operation;
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: subscribers.subscribe,
    check: () => start("check"),
    choose: () => start("choose"),
  };
}
