import { afterEach, describe, expect, it, vi } from "vitest";
import { videoExportStatusLabel, type VideoExportStatus } from "./videoExportStatus";
import { createVideoExportStatusStore } from "./videoExportStatusStore";

const READY_MESSAGE = "FFmpeg is ready for rendered video export.";
const CHECK_FAILED = "FFmpeg could not be checked. Choose FFmpeg or use Check Again to retry.";
const PREVIOUS = { status: "unavailable", message: "Earlier sentence.", ffmpegPath: "/previous/ffmpeg" };
const ready = (ffmpegPath: string) => ({ status: "available", message: READY_MESSAGE, ffmpegPath });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((yes) => {
    resolve = yes;
  });
  return { promise, resolve };
}

/** A store over replaceable dependencies, already settled on PREVIOUS by one check. */
async function settledStore() {
  const dependencies = {
    check: vi.fn(async (): Promise<unknown> => PREVIOUS),
    choose: vi.fn(async (): Promise<unknown> => ready("/opt/ffmpeg/bin/ffmpeg")),
    persist: vi.fn(async (_path: string): Promise<unknown> => undefined),
  };
  const store = createVideoExportStatusStore({
    check: () => dependencies.check(),
    choose: () => dependencies.choose(),
    persist: (path) => dependencies.persist(path),
  });
  await store.check();
  dependencies.check.mockClear();
  return { store, dependencies };
}

describe("video export status store", () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("starts unchecked", () => {
    const store = createVideoExportStatusStore({
      check: async () => null,
      choose: async () => null,
      persist: async () => undefined,
    });
    expect(store.getSnapshot()).toEqual({ status: "not_checked", message: "FFmpeg has not been checked yet." });
  });

  it.each([
    ["check", "Checking FFmpeg…"],
    ["choose", "Choose FFmpeg to verify it…"],
  ] as const)("%s publishes 'checking' with the previous path before sending anything", async (operation, message) => {
    const { store, dependencies } = await settledStore();
    const seen: VideoExportStatus[] = [];
    store.subscribe(() => seen.push(store.getSnapshot()));
    const pending = store[operation]();
    expect(seen).toEqual([{ status: "checking", message, ffmpegPath: "/previous/ffmpeg" }]);
    expect(dependencies.check).not.toHaveBeenCalled();
    expect(dependencies.choose).not.toHaveBeenCalled();
    await pending;
    expect(seen).toHaveLength(2);
    expect(seen[1]).toBe(store.getSnapshot());
  });

  it.each([
    ["check", "check", 1, 0],
    ["check", "choose", 1, 0],
    ["choose", "check", 0, 1],
    ["choose", "choose", 0, 1],
  ] as const)("a %s called during a running %s joins it", async (first, second, checks, chooses) => {
    const { store, dependencies } = await settledStore();
    const answer = deferred<unknown>();
    dependencies.check.mockImplementation(() => answer.promise);
    dependencies.choose.mockImplementation(() => answer.promise);
    const firstResult = store[first]();
    const secondResult = store[second]();
    expect(secondResult).toBe(firstResult);
    answer.resolve(ready("/usr/bin/ffmpeg"));
    const [a, b] = await Promise.all([firstResult, secondResult]);
    expect(a).toBe(b);
    expect(a).toBe(store.getSnapshot());
    expect(dependencies.check).toHaveBeenCalledTimes(checks);
    expect(dependencies.choose).toHaveBeenCalledTimes(chooses);
    // Once it has ended, a call starts a new operation.
    dependencies.check.mockResolvedValue(PREVIOUS);
    await store.check();
    expect(dependencies.check).toHaveBeenCalledTimes(checks + 1);
  });

  it("a subscriber asking again while 'checking' is published joins the same operation", async () => {
    const { store, dependencies } = await settledStore();
    const joined: Promise<VideoExportStatus>[] = [];
    store.subscribe(() => {
      if (store.getSnapshot().status === "checking") joined.push(store.check());
    });
    const result = store.choose();
    expect(joined).toEqual([result]);
    await result;
    expect(dependencies.check).not.toHaveBeenCalled();
  });

  it("restores exactly the snapshot from before a cancelled choice", async () => {
    const { store, dependencies } = await settledStore();
    dependencies.choose.mockResolvedValue(null);
    const before = store.getSnapshot();
    const result = await store.choose();
    expect(result).toBe(before);
    expect(store.getSnapshot()).toBe(before);
    expect(dependencies.persist).not.toHaveBeenCalled();
  });

  it("saves a verified choice before publishing it", async () => {
    const { store, dependencies } = await settledStore();
    const saved = deferred<unknown>();
    dependencies.persist.mockImplementation(() => saved.promise);
    const result = store.choose();
    await vi.waitFor(() => expect(dependencies.persist).toHaveBeenCalledWith("/opt/ffmpeg/bin/ffmpeg"));
    expect(store.getSnapshot().status).toBe("checking");
    saved.resolve(undefined);
    expect(await result).toEqual(ready("/opt/ffmpeg/bin/ffmpeg"));
  });

  type Case = [string, "check" | "choose", Partial<Record<"check" | "choose" | "persist", () => Promise<unknown>>>, object];
  it.each<Case>([
    [
      "a failing check shows the store's sentence, never the native one",
      "check",
      { check: () => Promise.reject("FFmpeg verification is unavailable. Restart Velic Zizi and try again.") },
      { status: "unavailable", message: CHECK_FAILED, ffmpegPath: "/previous/ffmpeg" },
    ],
    [
      "a check answering something that is not a status",
      "check",
      { check: async () => ({ status: "checking", message: "?" }) },
      { status: "unavailable", message: CHECK_FAILED, ffmpegPath: "/previous/ffmpeg" },
    ],
    [
      "a check's native status is published as sent",
      "check",
      { check: async () => ({ status: "not_configured", message: "Configure.", ffmpegPath: null }) },
      { status: "not_configured", message: "Configure.", ffmpegPath: null },
    ],
    [
      "a choice the native side refuses shows its sentence",
      "choose",
      { choose: () => Promise.reject("The companion ffprobe could not be verified. Choose the recommended complete build.") },
      {
        status: "unavailable",
        message: "The companion ffprobe could not be verified. Choose the recommended complete build.",
        ffmpegPath: "/previous/ffmpeg",
      },
    ],
    [
      "a choice that is available without a path",
      "choose",
      { choose: async () => ({ status: "available", message: READY_MESSAGE, ffmpegPath: "" }) },
      {
        status: "unavailable",
        message: "FFmpeg did not return a usable path. Try choosing it again.",
        ffmpegPath: "/previous/ffmpeg",
      },
    ],
    [
      "a verified choice whose setting cannot be saved",
      "choose",
      { persist: () => Promise.reject(new Error("Could not load workspace settings")) },
      {
        status: "unavailable",
        message: "FFmpeg was verified, but its setting could not be saved. Choose it again to retry.",
        ffmpegPath: "/previous/ffmpeg",
      },
    ],
  ])("%s", async (_name, operation, overrides, expected) => {
    const { store, dependencies } = await settledStore();
    if (overrides.check) dependencies.check.mockImplementation(overrides.check);
    if (overrides.choose) dependencies.choose.mockImplementation(overrides.choose);
    if (overrides.persist) dependencies.persist.mockImplementation(overrides.persist);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const result = await store[operation]();
    expect(result).toEqual(expected);
    expect(store.getSnapshot()).toBe(result);
  });
});

describe("videoExportStatusLabel", () => {
  it.each([
    ["available", "Ready"],
    ["checking", "Checking"],
    ["not_configured", "Not Configured"],
    ["unavailable", "Unavailable"],
    ["not_checked", "Not Checked"],
  ] as const)("%s reads %s", (status, label) => {
    expect(videoExportStatusLabel({ status })).toBe(label);
  });
});
