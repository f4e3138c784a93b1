/** Why an automatic recovery snapshot is taken. */
export type SnapshotReason =
  | "startup"
  | "beforeResetLibraries"
  | "beforeWorkspaceSettingsSave"
  | "beforeBulkImport"
  | "beforeMetadataChange";

/** Reasons that are never throttled: start-up runs once per run, a library reset every time. */
export function isThrottledReason(reason: SnapshotReason): boolean {
  return reason !== "startup" && reason !== "beforeResetLibraries";
}
