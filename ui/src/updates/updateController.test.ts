import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  UpdatesNotConfiguredError,
  automaticCheckIntervalMs,
  createUpdateController,
  firstAutomaticCheckDelayMs,
  updateErrorMessage,
  type UpdateAdapter,
  type UpdateController,
  type UpdateDownloadEvent,
  type UpdateHandle,
  type UpdatePhase,
} from "./updateController";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Download = (onEvent: (event: UpdateDownloadEvent) => void) => Promise<void>;

function fakeHandle(version: string, download: Download = async () => {}, install: () => Promise<void> = async () => {}) {
  return {
    version,
    download: vi.fn(download),
    install: vi.fn(install),
    close: vi.fn(async () => {}),
  } satisfies UpdateHandle;
}

/** An adapter whose checks answer, in turn, what the test queues (a handle, null or an error). */
function scriptedAdapter(...answers: Array<UpdateHandle | null | Error>) {
  const adapter = {
    getVersion: vi.fn(async () => "1.0.1"),
    check: vi.fn(async () => {
      const answer = answers.shift();
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    }),
  } satisfies UpdateAdapter;
  return adapter;
}

/** An adapter whose every check waits until the test settles it. */
function heldAdapter() {
  const checks: Array<Deferred<UpdateHandle | null>> = [];
  const adapter = {
    getVersion: vi.fn(async () => "1.0.1"),
    check: vi.fn(() => {
      const check = deferred<UpdateHandle | null>();
      checks.push(check);
      return check.promise;
    }),
  } satisfies UpdateAdapter;
  return { adapter, checks };
}

async function settle(): Promise<void> {
  for (let turn = 0; turn < 5; turn += 1) await Promise.resolve();
}

const downloadFailed = "The update download failed. Check your internet connection and try again. Nothing was installed.";
const notVerified = "The update could not be verified. Nothing was installed. Check again or contact Velic Zizi support.";
const checkFailed =
  "Unable to check for updates. Check your internet connection and try again later. You can keep using local film.";

/** A controller brought to "ready" with the given handle. */
async function readyController(handle: UpdateHandle, ...later: Array<UpdateHandle | null | Error>) {
  const adapter = scriptedAdapter(handle, ...later);
  const controller = createUpdateController(adapter);
  await controller.check();
  await controller.download();
  expect(controller.getSnapshot().phase).toBe("ready");
  return { adapter, controller };
}

describe("update checks", () => {
  it.each<{
    name: string;
    source: "manual" | "background";
    noticeBefore: boolean;
    dismissed: boolean;
    found: boolean;
    phase: UpdatePhase;
    notice?: string;
  }>([
    { name: "background finds a new version", source: "background", noticeBefore: false, dismissed: false, found: true, phase: "available", notice: "2.0.0" },
    { name: "background finds a dismissed version", source: "background", noticeBefore: false, dismissed: true, found: true, phase: "available" },
    { name: "manual finds one while no notice shows", source: "manual", noticeBefore: false, dismissed: false, found: true, phase: "available" },
    { name: "manual finds one while the notice shows", source: "manual", noticeBefore: true, dismissed: false, found: true, phase: "available", notice: "2.0.0" },
    { name: "background finds nothing", source: "background", noticeBefore: false, dismissed: false, found: false, phase: "idle" },
    { name: "manual finds nothing", source: "manual", noticeBefore: true, dismissed: false, found: false, phase: "current" },
  ])("$name", async ({ source, noticeBefore, dismissed, found, phase, notice }) => {
    const earlier: Array<UpdateHandle | null> = [];
    if (dismissed) earlier.push(fakeHandle("2.0.0"));
    if (noticeBefore) earlier.push(fakeHandle("1.9.0"));
    const adapter = scriptedAdapter(...earlier, found ? fakeHandle("2.0.0") : null);
    const controller = createUpdateController(adapter);
    if (dismissed) {
      await controller.check("background");
      controller.dismissNotice();
    }
    if (noticeBefore) await controller.check("background");
    expect(controller.getSnapshot().noticeVersion).toBe(noticeBefore ? "1.9.0" : undefined);

    await controller.check(source);
    const state = controller.getSnapshot();
    expect(state.phase).toBe(phase);
    expect(state.noticeVersion).toBe(notice);
    expect(state.availableVersion).toBe(found ? "2.0.0" : undefined);
    expect(state.currentVersion).toBe("1.0.1");
    expect(state.checkSource).toBeUndefined();
  });

  it("shows the page's version before any check and only a manual check's progress", async () => {
    const { adapter, checks } = heldAdapter();
    const controller = createUpdateController(adapter);
    expect(controller.getSnapshot()).toEqual({ phase: "idle", currentVersion: "1.0.1-beta.7", downloaded: 0 });

    void controller.check("background");
    expect(controller.getSnapshot()).toMatchObject({ phase: "idle", checkSource: "background" });
    await settle();
    checks[0].resolve(null);
    await settle();
    void controller.check("manual");
    expect(controller.getSnapshot()).toMatchObject({ phase: "checking", checkSource: "manual" });
  });

  it("lets a manual request join a running background check: one call, 'checking' at once, 'current' at the end", async () => {
    const { adapter, checks } = heldAdapter();
    const controller = createUpdateController(adapter);
    const background = controller.check("background");
    await settle();
    let joined = false;
    void controller.check("manual").then(() => (joined = true));
    await settle();
    expect(joined).toBe(true);
    expect(controller.getSnapshot()).toMatchObject({ phase: "checking", checkSource: "manual" });

    checks[0].resolve(null);
    await background;
    expect(adapter.check).toHaveBeenCalledTimes(1);
    expect(controller.getSnapshot().phase).toBe("current");
  });

  it("raises the notice when a joined background check finds a version not dismissed", async () => {
    const { adapter, checks } = heldAdapter();
    const controller = createUpdateController(adapter);
    const background = controller.check("background");
    void controller.check("manual");
    await settle();
    checks[0].resolve(fakeHandle("2.0.0"));
    await background;
    expect(controller.getSnapshot()).toMatchObject({ phase: "available", noticeVersion: "2.0.0" });
  });

  it("puts the state back after a failed background check, also an error and its message", async () => {
    const first = fakeHandle("2.0.0", async () => {
      throw "connection reset";
    });
    const adapter = scriptedAdapter(first, new Error("offline"), fakeHandle("2.1.0"), new Error("offline again"));
    const controller = createUpdateController(adapter);
    await controller.check("background");
    await controller.download();
    const failed = controller.getSnapshot();
    expect(failed).toMatchObject({ phase: "error", message: downloadFailed });

    await controller.check("background");
    expect(controller.getSnapshot()).toEqual(failed);

    // A failed background check keeps the pending update, and the notice unless it was dismissed meanwhile.
    await controller.check("background");
    expect(controller.getSnapshot()).toMatchObject({ phase: "available", noticeVersion: "2.1.0" });
    const running = controller.check("background");
    controller.dismissNotice();
    await running;
    expect(controller.getSnapshot()).toMatchObject({ phase: "available", availableVersion: "2.1.0" });
    expect(controller.getSnapshot().noticeVersion).toBeUndefined();
  });

  it("drops the pending update after a failed manual check and shows the check message", async () => {
    const handle = fakeHandle("2.0.0");
    const controller = createUpdateController(scriptedAdapter(handle, new Error("offline")));
    await controller.check("background");
    await controller.check("manual");
    expect(controller.getSnapshot()).toEqual({ phase: "error", currentVersion: "1.0.1", downloaded: 0, message: checkFailed });
    expect(handle.close).toHaveBeenCalledTimes(1);
    await controller.download();
    expect(handle.download).not.toHaveBeenCalled();
  });

  it("shows the not-configured sentence for a manual check and nothing for a background one", async () => {
    const controller = createUpdateController(scriptedAdapter(new UpdatesNotConfiguredError(), new UpdatesNotConfiguredError()));
    await controller.check("background");
    expect(controller.getSnapshot()).toEqual({ phase: "idle", currentVersion: "1.0.1-beta.7", downloaded: 0 });
    await controller.check("manual");
    expect(controller.getSnapshot().message).toBe("Updates are not configured for this build. Contact Velic Zizi support.");
  });

  it("keeps a verified update from background checks, while a manual check replaces it", async () => {
    const downloaded = fakeHandle("2.0.0");
    const { adapter, controller } = await readyController(downloaded, null);
    await controller.check("background");
    expect(adapter.check).toHaveBeenCalledTimes(1);
    expect(controller.getSnapshot().phase).toBe("ready");

    await controller.check("manual");
    expect(downloaded.close).toHaveBeenCalledTimes(1);
    expect(controller.getSnapshot().phase).toBe("current");
    await controller.install();
    expect(downloaded.install).not.toHaveBeenCalled();
  });
});

describe("downloads and installs", () => {
  it.each<[string, number | undefined, number | undefined]>([
    ["a size", 300, 300],
    ["no size", undefined, undefined],
    ["a size of 0", 0, undefined],
    ["an endless size", Number.POSITIVE_INFINITY, undefined],
    ["a size that is no number", Number.NaN, undefined],
  ])("announced with %s sets the total to %s", async (_name, contentLength, total) => {
    const seen: Array<Partial<{ phase: UpdatePhase; downloaded: number; total: number }>> = [];
    const handle = fakeHandle("2.0.0", async (onEvent) => {
      onEvent({ event: "Started", data: contentLength === undefined ? {} : { contentLength } });
      onEvent({ event: "Progress", data: { chunkLength: 100 } });
      onEvent({ event: "Progress", data: { chunkLength: 250 } });
      onEvent({ event: "Finished" });
    });
    const controller = createUpdateController(scriptedAdapter(handle));
    await controller.check("background");
    controller.subscribe(() => {
      const { phase, downloaded, total: shownTotal } = controller.getSnapshot();
      seen.push({ phase, downloaded, total: shownTotal });
    });
    await controller.download();
    expect(seen).toEqual([
      { phase: "downloading", downloaded: 0, total: undefined },
      { phase: "downloading", downloaded: 0, total },
      { phase: "downloading", downloaded: 100, total },
      { phase: "downloading", downloaded: 350, total },
      { phase: "verifying", downloaded: 350, total },
      { phase: "ready", downloaded: 350, total },
    ]);
    expect(controller.getSnapshot().noticeVersion).toBeUndefined();
  });

  it.each<[string, boolean, unknown, string]>([
    ["before the last byte", false, "connection reset", downloadFailed],
    ["before the last byte, naming the signature", false, new Error("bad Signature header"), notVerified],
    ["after the last byte", true, "connection reset", notVerified],
  ])("a download failing %s gives its message and drops the update", async (_name, finished, error, message) => {
    const handle = fakeHandle("2.0.0", async (onEvent) => {
      onEvent({ event: "Progress", data: { chunkLength: 10 } });
      if (finished) onEvent({ event: "Finished" });
      throw error;
    });
    const controller = createUpdateController(scriptedAdapter(handle));
    await controller.check("manual");
    await controller.download();
    expect(controller.getSnapshot()).toMatchObject({ phase: "error", message, availableVersion: "2.0.0", downloaded: 10 });
    expect(handle.close).toHaveBeenCalledTimes(1);
  });

  it("ignores a download while a check runs and outside 'available'", async () => {
    const { adapter, checks } = heldAdapter();
    const controller = createUpdateController(adapter);
    await controller.download();
    const handle = fakeHandle("2.0.0");
    void controller.check("background");
    await settle();
    checks[0].resolve(handle);
    await settle();
    void controller.check("background");
    await controller.download();
    expect(handle.download).not.toHaveBeenCalled();
  });

  it("after an install that returns, ignores every check, download and install", async () => {
    const handle = fakeHandle("2.0.0");
    const { adapter, controller } = await readyController(handle, fakeHandle("3.0.0"));
    await controller.install();
    expect(controller.getSnapshot().phase).toBe("installed");
    expect(handle.close).toHaveBeenCalledTimes(1);

    await controller.check("manual");
    await controller.check("background");
    await controller.download();
    await controller.install();
    expect(adapter.check).toHaveBeenCalledTimes(1);
    expect(handle.install).toHaveBeenCalledTimes(1);
    expect(controller.getSnapshot().phase).toBe("installed");
  });

  it("reports an installer that could not start and drops the update", async () => {
    const handle = fakeHandle("2.0.0", undefined, async () => {
      throw "spawn failed";
    });
    const { controller } = await readyController(handle);
    const phases: UpdatePhase[] = [];
    controller.subscribe(() => phases.push(controller.getSnapshot().phase));
    await controller.install();
    expect(phases).toEqual(["installing", "error"]);
    expect(controller.getSnapshot().message).toBe(
      "The update installer could not be started. Close other copies of Velic Zizi, then check again. Contact support if this continues.",
    );
    expect(handle.close).toHaveBeenCalledTimes(1);
    await controller.install();
    expect(handle.install).toHaveBeenCalledTimes(1);
  });
});

describe("updateErrorMessage", () => {
  it.each<[unknown, UpdatePhase, string]>([
    [new UpdatesNotConfiguredError(), "downloading", "Updates are not configured for this build. Contact Velic Zizi support."],
    [new Error("signature"), "checking", checkFailed],
    ["anything", "verifying", notVerified],
    [new Error("Invalid MINISIGN file"), "downloading", notVerified],
    ["base64 decoding failed", "installing", notVerified],
    [{ message: "public key" }, "downloading", downloadFailed],
    ["could not spawn", "installing",
      "The update installer could not be started. Close other copies of Velic Zizi, then check again. Contact support if this continues."],
    [new Error("timed out"), "downloading", downloadFailed],
    [undefined, "idle", downloadFailed],
  ])("%s in %s", (error, phase, message) => {
    expect(updateErrorMessage(error, phase)).toBe(message);
  });
});

describe("automatic checks", () => {
  let controller: UpdateController;
  let adapter: ReturnType<typeof scriptedAdapter>;

  beforeEach(() => {
    vi.useFakeTimers();
    adapter = scriptedAdapter();
    controller = createUpdateController(adapter);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  async function advance(ms: number): Promise<void> {
    await vi.advanceTimersByTimeAsync(ms);
  }

  it("checks 7.5 s after the first start, then every 6 hours from each firing", async () => {
    controller.startAutomaticChecks();
    await advance(firstAutomaticCheckDelayMs - 1);
    expect(adapter.check).toHaveBeenCalledTimes(0);
    await advance(1);
    expect(adapter.check).toHaveBeenCalledTimes(1);
    await advance(automaticCheckIntervalMs - 1);
    expect(adapter.check).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(adapter.check).toHaveBeenCalledTimes(2);
    expect(vi.getTimerCount()).toBe(1);
  });

  it("keeps the due time across a pause and checks at once when it fell due meanwhile", async () => {
    const stop = controller.startAutomaticChecks();
    await advance(3_000);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    await advance(10_000);
    expect(adapter.check).not.toHaveBeenCalled();
    controller.startAutomaticChecks();
    await advance(0);
    expect(adapter.check).toHaveBeenCalledTimes(1);
  });

  it("counts its starts: one timer for two, one stop keeps it, the same stop twice counts once", async () => {
    const stopFirst = controller.startAutomaticChecks();
    const stopSecond = controller.startAutomaticChecks();
    expect(vi.getTimerCount()).toBe(1);
    stopFirst();
    stopFirst();
    expect(vi.getTimerCount()).toBe(1);
    await advance(firstAutomaticCheckDelayMs);
    expect(adapter.check).toHaveBeenCalledTimes(1);
    stopSecond();
    expect(vi.getTimerCount()).toBe(0);
    await advance(automaticCheckIntervalMs);
    expect(adapter.check).toHaveBeenCalledTimes(1);
  });

  it("lets a manual check absorb a firing and keeps the next one 6 hours after the firing", async () => {
    const held = heldAdapter();
    controller = createUpdateController(held.adapter);
    controller.startAutomaticChecks();
    await advance(firstAutomaticCheckDelayMs - 100);
    void controller.check("manual");
    await advance(100);
    expect(held.adapter.check).toHaveBeenCalledTimes(1);
    await advance(60_000);
    held.checks[0].resolve(null);
    await advance(0);
    expect(controller.getSnapshot().phase).toBe("current");
    await advance(automaticCheckIntervalMs - 60_001);
    expect(held.adapter.check).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(held.adapter.check).toHaveBeenCalledTimes(2);
  });
});
