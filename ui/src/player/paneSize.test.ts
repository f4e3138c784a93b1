import { describe, expect, it } from "vitest";
import { reviewPaneSizeStorageKey } from "./constants";
import { clampReviewPaneSize, defaultReviewPaneSizeNow, loadReviewPaneSize, saveReviewPaneSize } from "./paneSize";

function storageWith(text: string | null): Storage {
  const entries = new Map<string, string>(text === null ? [] : [[reviewPaneSizeStorageKey, text]]);
  return {
    length: 0,
    clear: () => entries.clear(),
    getItem: (key) => entries.get(key) ?? null,
    key: () => null,
    removeItem: (key) => void entries.delete(key),
    setItem: (key, value) => void entries.set(key, value),
  };
}

describe("the review pane size", () => {
  it.each<[number, number | null, number]>([
    [400, 500, 310],
    [400, 400, 240],
    [100, 1000, 240],
    [2000, 1400, 960],
    [2000, null, 960],
    [500.4, 1000, 500],
  ])("%d in a window %s high is held at %d", (size, height, held) => {
    expect(clampReviewPaneSize(size, height)).toBe(held);
  });

  it("defaults to 64 % of the window, 420 outside one", () => {
    expect(defaultReviewPaneSizeNow(1000)).toBe(640);
    expect(defaultReviewPaneSizeNow(null)).toBe(420);
  });

  it.each<[string | null, number]>([
    [null, 640],
    ["0", 640],
    ["-5", 640],
    ["wide", 640],
    ["", 640],
    ["2000", 810],
    ["300", 300],
  ])("a stored %j reads as %d in a 1000-pixel window", (text, size) => {
    expect(loadReviewPaneSize(storageWith(text), 1000)).toBe(size);
  });

  it("stores the held, whole size", () => {
    const storage = storageWith(null);
    saveReviewPaneSize(333.6, storage, 1000);
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("334");
  });
});
