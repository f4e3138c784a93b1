// Values the root component and its views share.
import { naturalCollator as sharedNaturalCollator } from "../primitives/naturalOrder";

export { snapshotThrottleStorageKey } from "./automaticSnapshot";
export { folderScanMaxDepth, folderScanMaxFolders, ignoredFolderNames } from "../library/addFolders";
export {
  enabledAnglesStorageKey,
  loopCurrentClipStorageKey,
  reviewPaneSizeStorageKey,
  playerMutedStorageKey,
  arrowHoldDelayMs,
  reverseScrubIntervalMs,
  fastForwardRate,
  slowForwardRate,
  fastReverseStepSeconds,
  slowReverseStepSeconds,
  forwardSeekSeconds,
  timeModeMaxClipCount,
  longVideoMaxClipCount,
  timeModeAverageSeconds,
  longVideoSeconds,
  minVirtualClipSeconds,
  defaultReviewPaneRatio,
  defaultReviewPaneSize,
  minReviewPaneSize,
  maxReviewPaneSize,
  reviewPaneHeightReserve,
} from "../player/constants";
export const sourceVideoColumnNames = ["SOURCE VIDEO", "ZIZI TYPE"] as const;
export const naturalCollator = sharedNaturalCollator;
