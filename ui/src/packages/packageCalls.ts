// The page's calls of the native package commands.
import { Channel, invoke } from "../shell/bridge";
import type { ExportProgress, ExportResult, ExportZiziArgs, PackageExportJob } from "./exportRecords";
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
    const manifest = await invoke<unknown>("read_zizi_package", { folder });
    // Validates the manifest, then joins its media paths to the folder.
    return ziziFromPackage(manifest, folder);
  } catch (error) {
    throw new Error(packageReadFailurePrefix + failureText(error));
  }
}

/** Starts a package or clip folder export; each progress message reaches onProgress in the order sent. */
export function exportPortableZizi(
  job: PackageExportJob,
  destinationParent: string,
  folderName: string,
  onProgress: (progress: ExportProgress) => void,
): Promise<ExportResult> {
  const args: ExportZiziArgs = { ...job, destinationParent, folderName };
  const channel = new Channel<ExportProgress>(onProgress);
  return invoke<ExportResult>("export_portable_zizi", { args, onProgress: channel });
}

/** Asks the running export with this job id to stop. */
export async function cancelPortableZizi(jobId: string): Promise<void> {
  await invoke<null>("cancel_portable_zizi", { jobId });
}
