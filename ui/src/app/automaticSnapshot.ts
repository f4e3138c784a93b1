// Automatic recovery snapshots before risky changes, with a per-reason throttle kept in local storage.
// The application makes one taker per run when it composes its stores (app/services.ts).
import { errorMessageText } from "../primitives/errors";
import { isThrottledReason, type SnapshotReason } from "../records/snapshotReason";
import { pageStorage } from "../primitives/storage";

export type { SnapshotReason } from "../records/snapshotReason";

export const snapshotThrottleStorageKey = "morvane.metadataSnapshotThrottle";

function throttleTimes(store: Storage): Record<string, unknown> | null {
  const text = store.getItem(snapshotThrottleStorageKey);
  if (text === null) return {};
  const times: unknown = JSON.parse(text);
  return times !== null && typeof times === "object" && !Array.isArray(times) ? (times as Record<string, unknown>) : null;
}

/** The time text of the reason's last automatic snapshot; nothing when it is missing or unreadable. */
export function loadSnapshotThrottleTime(reason: SnapshotReason, storage: Storage | null = pageStorage()): string | undefined {
  try {
    if (!storage) return undefined;
    const time = throttleTimes(storage)?.[reason];
    return typeof time === "string" ? time : undefined;
  } catch {
    return undefined;
  }
}

/** Records the reason's last snapshot time. Any failure leaves storage as it was. */
export function saveSnapshotThrottleTime(reason: SnapshotReason, time: string, storage: Storage | null = pageStorage()): void {
  try {
    if (!storage) return;
    const times = throttleTimes(storage);
    if (!times) return;
    storage.setItem(snapshotThrottleStorageKey, JSON.stringify({ ...times, [reason]: time }));
  } catch {
    // Unreadable or refused: the stored object stays as it was and the reason stays due.
  }
}

/** What the taker reads of a written snapshot. */
export interface WrittenSnapshot {
  snapshot: { createdAt: string };
}

export interface SnapshotTakerDependencies {
  /** Writes a snapshot; null when nothing is saved yet. */
  createMetadataSnapshot: (reason: SnapshotReason) => Promise<WrittenSnapshot | null>;
  /** May answer later (its code may load on first use). */
  isSnapshotDue: (time: string | null | undefined) => boolean | Promise<boolean>;
  loadThrottleTime?: (reason: SnapshotReason) => string | undefined;
  saveThrottleTime?: (reason: SnapshotReason, time: string) => void;
}

/**
 * Builds `takeAutomaticSnapshot` over its data-store calls. The answer is true when a snapshot
 * was written, was not due, or there was nothing to save; false when writing it failed. It never
 * rejects, and the start-up snapshot is attempted at most once per taker (one per run).
 */
export function createAutomaticSnapshotTaker(dependencies: SnapshotTakerDependencies) {
  const loadTime = dependencies.loadThrottleTime ?? ((reason: SnapshotReason) => loadSnapshotThrottleTime(reason));
  const saveTime =
    dependencies.saveThrottleTime ?? ((reason: SnapshotReason, time: string) => saveSnapshotThrottleTime(reason, time));
  let startupSnapshotAsked = false;

  return async function takeAutomaticSnapshot(reason: SnapshotReason): Promise<boolean> {
    if (reason === "startup") {
      if (startupSnapshotAsked) return true;
      startupSnapshotAsked = true;
    }
    try {
      const lastTime = loadTime(reason);
      if (isThrottledReason(reason) && !(await dependencies.isSnapshotDue(lastTime))) return true;
      const written = await dependencies.createMetadataSnapshot(reason);
      if (written) saveTime(reason, written.snapshot.createdAt);
      return true;
    } catch (error) {
      console.warn("Automatic metadata snapshot failed", { reason, message: errorMessageText(error) });
      return false;
    }
  };
}
