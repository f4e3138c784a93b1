import { useSyncExternalStore } from "react";
import type { VideoExportStatus } from "./videoExportStatus";
import type { VideoExportStatusStore } from "./videoExportStatusStore";

/** The store's current snapshot; the component renders again on every change. */
export function useVideoExportStatus(store: VideoExportStatusStore): VideoExportStatus {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
