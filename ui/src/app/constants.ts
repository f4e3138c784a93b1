// Values the root component and its views share.
import { naturalCollator as sharedNaturalCollator } from "../primitives/naturalOrder";
import { libraryScanSkipNames } from "../library/scan";

export const enabledAnglesStorageKey = "morvane.enabledAnglesByGame";
export const loopCurrentClipStorageKey = "morvane.loopCurrentClip";
export const reviewPaneSizeStorageKey = "morvane.reviewPaneSize";
export const playerMutedStorageKey = "morvane.playerMuted";
export { snapshotThrottleStorageKey } from "./automaticSnapshot";
export const sourceVideoColumnNames = ["SOURCE VIDEO", "ZIZI TYPE"] as const;
export const arrowHoldDelayMs = 220;
export const reverseScrubIntervalMs = 80;
export const fastForwardRate = 3;
export const slowForwardRate = 0.5;
export const fastReverseStepSeconds = 0.35;
export const slowReverseStepSeconds = 0.04;
export const forwardSeekSeconds = 30;
export const timeModeMaxClipCount = 4;
export const longVideoMaxClipCount = 8;
export const timeModeAverageSeconds = 60;
export const longVideoSeconds = 300;
export const folderScanMaxDepth = 2;
export const folderScanMaxFolders = 300;
export const minVirtualClipSeconds = 1;
export const naturalCollator = sharedNaturalCollator;
export const defaultReviewPaneRatio = 0.64;
export const defaultReviewPaneSize = 420;
export const minReviewPaneSize = 240;
export const maxReviewPaneSize = 960;
export const reviewPaneHeightReserve = 190;
/** The library walk's skipped folder names and four more, in code-unit order. */
export const ignoredFolderNames: readonly string[] = [...libraryScanSkipNames, "build", "bundle", "logs", "vendor"].sort();
