import { useSyncExternalStore } from "react";
import type { ExportRun, ExportRunPhase } from "./exportRun";

/** The run's current phase; the component renders again on every change. */
export function useExportRun(run: ExportRun): ExportRunPhase {
  return useSyncExternalStore(run.subscribe, run.getSnapshot);
}
