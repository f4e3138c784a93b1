// The native side's package commands.
import { Channel, invoke } from "./bridge";

/** The manifest of a package folder, as the native side read it. */
export function readZiziPackage(folder: string): Promise<unknown> {
  return invoke<unknown>("read_zizi_package", { folder });
}

/** Starts a package or clip folder export; each progress message reaches onProgress in the order sent, all before the answer. */
export function exportPortableZizi(args: object, onProgress: (message: unknown) => void): Promise<unknown> {
  return invoke<unknown>("export_portable_zizi", { args, onProgress: new Channel<unknown>(onProgress) });
}

/** Asks the running export with this job id to stop. */
export function cancelPortableZizi(jobId: string): Promise<null> {
  return invoke<null>("cancel_portable_zizi", { jobId });
}
