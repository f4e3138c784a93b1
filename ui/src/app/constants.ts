// Values the root component and its views share.
import { naturalCollator as sharedNaturalCollator } from "../primitives/naturalOrder";
import { libraryScanSkipNames } from "../library/scan";

export { snapshotThrottleStorageKey } from "./automaticSnapshot";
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
export const folderScanMaxDepth = 2;
export const folderScanMaxFolders = 300;
export const naturalCollator = sharedNaturalCollator;
/** The library walk's skipped folder names and four more, in code-unit order. */
export const ignoredFolderNames: readonly string[] = [...libraryScanSkipNames, "build", "bundle", "logs", "vendor"].sort();
