// The height of the video area above the review table: held inside the window, remembered on
// this computer.
import { readStorageText, writeStorageText } from "../primitives/storage";
import {
  defaultReviewPaneRatio,
  defaultReviewPaneSize,
  maxReviewPaneSize,
  minReviewPaneSize,
  reviewPaneHeightReserve,
  reviewPaneSizeStorageKey,
} from "./constants";

/** The window's inner height, or null outside a window. */
function windowHeight(): number | null {
  return typeof window === "undefined" ? null : window.innerHeight;
}

/** The size rounded and held between 240 and the smaller of 960 and the window height less 190 (at least 240). */
export function clampReviewPaneSize(pixels: number, height: number | null = windowHeight()): number {
  const upper = height === null ? maxReviewPaneSize : Math.max(minReviewPaneSize, Math.min(maxReviewPaneSize, height - reviewPaneHeightReserve));
  return Math.round(Math.min(Math.max(pixels, minReviewPaneSize), upper));
}

/** 64 % of the window height, held; 420 outside a window. */
export function defaultReviewPaneSizeNow(height: number | null = windowHeight()): number {
  if (height === null) return defaultReviewPaneSize;
  return clampReviewPaneSize(Math.round(height * defaultReviewPaneRatio), height);
}

export function loadReviewPaneSize(storage?: Storage | null, height: number | null = windowHeight()): number {
  const text = readStorageText(reviewPaneSizeStorageKey, storage);
  const value = text === null || text.trim() === "" ? Number.NaN : Number(text);
  return Number.isFinite(value) && value > 0 ? clampReviewPaneSize(value, height) : defaultReviewPaneSizeNow(height);
}

export function saveReviewPaneSize(pixels: number, storage?: Storage | null, height: number | null = windowHeight()): void {
  writeStorageText(reviewPaneSizeStorageKey, String(clampReviewPaneSize(pixels, height)), storage);
}
