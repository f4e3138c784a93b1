// The page's client of the shell's update service: check, download with a progress channel,
// install. Loaded on demand, the first time the page asks for an update.
import { Channel, invoke } from "./bridge";

/** Asks the update service for a newer release: its update record, or null. */
export function checkForUpdate(timeoutMs: number): Promise<unknown> {
  return invoke<unknown>("plugin:updater|check", { timeout: timeoutMs });
}

/**
 * Downloads and verifies the update `rid`; each channel message goes to `onEvent` in order,
 * all of them before the answer, which is the resource id of the verified bytes.
 */
export function downloadUpdate(rid: number, timeoutMs: number, onEvent: (message: unknown) => void): Promise<unknown> {
  return invoke<unknown>("plugin:updater|download", { onEvent: new Channel<unknown>(onEvent), rid, timeout: timeoutMs });
}

/** Starts the verified installer; the program then ends, so this normally never answers. */
export function installUpdate(updateRid: number, bytesRid: number, restartAfterInstall: boolean): Promise<unknown> {
  return invoke<unknown>("plugin:updater|install", { updateRid, bytesRid, restartAfterInstall });
}
