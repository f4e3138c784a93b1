// The page's calls of the native package commands.
import * as packageShell from "../shell/packages";
import type { ExportProgress, ExportProgressPhase, ExportResult, ExportZiziArgs, PackageExportJob } from "./exportRecords";
import { ziziFromPackage, type PackageZizi } from "./manifest";

export const packageReadFailurePrefix = "Velic Zizi could not read this package. ";

function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Reads a package folder into its film with absolute media paths. */
export async function readZiziPackage(folder: string): Promise<PackageZizi> {
  try {
    const manifest = await packageShell.readZiziPackage(folder);
    // Validates the manifest, then joins its media paths to the folder.
    return ziziFromPackage(manifest, folder);
  } catch (error) {
    throw new Error(packageReadFailurePrefix + failureText(error));
  }
}

const progressPhases: ReadonlySet<string> = new Set<ExportProgressPhase>([
  "preparing",
  "copying",
  "rendering",
  "writing_metadata",
  "combining",
  "finishing",
  "complete",
]);

/** A progress message as the native side sends it, or null when it is not one. */
export function exportProgressFrom(message: unknown): ExportProgress | null {
  if (typeof message !== "object" || message === null) return null;
  const { phase, completed, total } = message as Record<string, unknown>;
  if (typeof phase !== "string" || !progressPhases.has(phase)) return null;
  if (typeof completed !== "number" || typeof total !== "number") return null;
  return { phase: phase as ExportProgressPhase, completed, total };
}

/** Starts a package or clip folder export; each progress message reaches onProgress in the order sent. */
export function exportPortableZizi(
  job: PackageExportJob,
  destinationParent: string,
  folderName: string,
  onProgress: (progress: ExportProgress) => void,
): Promise<ExportResult> {
  const args: ExportZiziArgs = { ...job, destinationParent, folderName };
  return packageShell.exportPortableZizi(args, (message) => {
    const progress = exportProgressFrom(message);
    if (progress) onProgress(progress);
  }) as Promise<ExportResult>;
}

/** Asks the running export with this job id to stop. */
export async function cancelPortableZizi(jobId: string): Promise<void> {
  await packageShell.cancelPortableZizi(jobId);
}
