// The player's storage keys and tuning values. The root component's constants re-export them.

export const enabledAnglesStorageKey = "morvane.enabledAnglesByGame";
export const loopCurrentClipStorageKey = "morvane.loopCurrentClip";
export const reviewPaneSizeStorageKey = "morvane.reviewPaneSize";
export const playerMutedStorageKey = "morvane.playerMuted";
export const arrowHoldDelayMs = 220;
export const reverseScrubIntervalMs = 80;
/** How often a playing element's time is checked, and how many checks without a move make a stall. */
export const playbackStallCheckMs = 1000;
export const playbackStallChecks = 3;
/** How long after a pause a start that the player did not ask for is taken back. */
export const unaskedPlayWindowMs = 1000;
export const fastForwardRate = 3;
export const slowForwardRate = 0.5;
export const fastReverseStepSeconds = 0.35;
export const slowReverseStepSeconds = 0.04;
export const forwardSeekSeconds = 30;
export const backSeekSeconds = 40;
export const shortBackSeekSeconds = 10;
export const timeModeMaxClipCount = 4;
export const longVideoMaxClipCount = 8;
export const timeModeAverageSeconds = 60;
export const longVideoSeconds = 300;
export const minVirtualClipSeconds = 1;
export const defaultReviewPaneRatio = 0.64;
export const defaultReviewPaneSize = 420;
export const minReviewPaneSize = 240;
export const maxReviewPaneSize = 960;
export const reviewPaneHeightReserve = 190;
/** How far before a virtual range's start or end the time may be before the range is applied. */
export const virtualRangeToleranceSeconds = 0.05;
