import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isSnapshotDue } from "../data/backups";
import { createAutomaticSnapshotTaker, loadSnapshotThrottleTime, saveSnapshotThrottleTime, snapshotThrottleStorageKey } from "./automaticSnapshot";
import type { WrittenSnapshot } from "./automaticSnapshot";
import type { SnapshotReason } from "../records/snapshotReason";

const start = Date.parse("2026-03-01T12:00:00.000Z");
type Outcome = "written" | "nothing saved" | "fails";

interface Step {
  minute: number;
  reason: SnapshotReason;
  store: Outcome;
  attempted: boolean;
  answer: boolean;
}

interface Scenario {
  name: string;
  stored?: string;
  steps: Step[];
}

const step = (minute: number, reason: SnapshotReason, store: Outcome, attempted: boolean, answer = true): Step => ({
  minute,
  reason,
  store,
  attempted,
  answer,
});

const scenarios: Scenario[] = [
  {
    name: "start-up is attempted once per run, even after it failed",
    steps: [step(0, "startup", "fails", true, false), step(1, "startup", "written", false), step(30, "startup", "written", false)],
  },
  {
    name: "start-up and library reset are never throttled",
    steps: [
      step(0, "startup", "written", true),
      step(0, "beforeResetLibraries", "written", true),
      step(1, "beforeResetLibraries", "written", true),
    ],
  },
  {
    name: "a throttled reason writes again only after 15 minutes",
    steps: [
      step(0, "beforeMetadataChange", "written", true),
      step(10, "beforeMetadataChange", "written", false),
      step(14.99, "beforeMetadataChange", "written", false),
      step(16, "beforeMetadataChange", "written", true),
    ],
  },
  {
    name: "each reason keeps its own time",
    steps: [
      step(0, "beforeWorkspaceSettingsSave", "written", true),
      step(1, "beforeBulkImport", "written", true),
      step(2, "beforeWorkspaceSettingsSave", "written", false),
      step(3, "beforeBulkImport", "written", false),
    ],
  },
  {
    name: "nothing saved stores no time, so the next request tries again",
    steps: [step(0, "beforeBulkImport", "nothing saved", true), step(1, "beforeBulkImport", "written", true)],
  },
  {
    name: "a failed snapshot stores no time and answers false",
    steps: [step(0, "beforeMetadataChange", "fails", true, false), step(1, "beforeMetadataChange", "written", true)],
  },
  {
    name: "a throttle object that is not JSON keeps every reason due",
    stored: "{not json",
    steps: [step(0, "beforeMetadataChange", "written", true), step(1, "beforeMetadataChange", "written", true)],
  },
  {
    name: "an unreadable stored time counts as due",
    stored: JSON.stringify({ beforeMetadataChange: "yesterday" }),
    steps: [step(0, "beforeMetadataChange", "written", true), step(1, "beforeMetadataChange", "written", false)],
  },
  {
    name: "a stored time that is not text counts as due",
    stored: JSON.stringify({ beforeMetadataChange: 12345 }),
    steps: [step(0, "beforeMetadataChange", "written", true)],
  },
  {
    name: "a stored time in the future (clock set back) counts as due",
    stored: JSON.stringify({ beforeMetadataChange: "2026-03-02T12:00:00.000Z" }),
    steps: [step(0, "beforeMetadataChange", "written", true), step(5, "beforeMetadataChange", "written", false)],
  },
];

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers();
  vi.setSystemTime(start);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("takeAutomaticSnapshot", () => {
  it.each(scenarios)("$name", async ({ stored, steps }) => {
    if (stored !== undefined) localStorage.setItem(snapshotThrottleStorageKey, stored);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    let outcome: Outcome = "written";
    const createMetadataSnapshot = vi.fn(async (reason: SnapshotReason): Promise<(WrittenSnapshot & Record<string, unknown>) | null> => {
      if (outcome === "fails") throw new Error("Disk full.");
      if (outcome === "nothing saved") return null;
      const createdAt = new Date(Date.now() - 5).toISOString();
      return { fileName: `${reason}.json`, path: `metadata-snapshots/${reason}.json`, snapshot: { createdAt }, removedFileNames: [] };
    });
    const take = createAutomaticSnapshotTaker({ createMetadataSnapshot, isSnapshotDue: (time) => isSnapshotDue(time) });

    for (const { minute, reason, store, attempted, answer } of steps) {
      vi.setSystemTime(start + minute * 60_000);
      outcome = store;
      createMetadataSnapshot.mockClear();
      await expect(take(reason), `minute ${minute}, ${reason}`).resolves.toBe(answer);
      expect(createMetadataSnapshot.mock.calls, `minute ${minute}, ${reason} attempted`).toEqual(attempted ? [[reason]] : []);
      if (attempted && store === "fails") {
        expect(warn).toHaveBeenLastCalledWith("Automatic metadata snapshot failed", { reason, message: "Disk full." });
      }
    }
  });

  it("stores the snapshot's own time, and keeps an unreadable throttle object as it was", async () => {
    const createdAt = "2026-03-01T11:59:59.123Z";
    const take = createAutomaticSnapshotTaker({
      createMetadataSnapshot: async () => ({ fileName: "f", path: "p", snapshot: { createdAt }, removedFileNames: [] }),
      isSnapshotDue,
    });
    await take("beforeBulkImport");
    expect(JSON.parse(localStorage.getItem(snapshotThrottleStorageKey)!)).toEqual({ beforeBulkImport: createdAt });

    localStorage.setItem(snapshotThrottleStorageKey, "[1,2]");
    await take("beforeBulkImport");
    expect(localStorage.getItem(snapshotThrottleStorageKey)).toBe("[1,2]");
  });

  it("keeps working when local storage throws: every throttled reason is due", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const createMetadataSnapshot = vi.fn(async () => ({
      fileName: "f",
      path: "p",
      snapshot: { createdAt: new Date().toISOString() },
      removedFileNames: [],
    }));
    const take = createAutomaticSnapshotTaker({ createMetadataSnapshot, isSnapshotDue });
    await expect(take("beforeMetadataChange")).resolves.toBe(true);
    await expect(take("beforeMetadataChange")).resolves.toBe(true);
    expect(createMetadataSnapshot).toHaveBeenCalledTimes(2);
    expect(loadSnapshotThrottleTime("beforeMetadataChange")).toBeUndefined();
    expect(() => saveSnapshotThrottleTime("beforeMetadataChange", "x")).not.toThrow();
  });
});
