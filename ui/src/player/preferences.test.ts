import { describe, expect, it } from "vitest";
import { loopCurrentClipStorageKey, playerMutedStorageKey } from "./constants";
import { loadLoopCurrentClip, loadPlayerMuted, saveLoopCurrentClip, savePlayerMuted } from "./preferences";

const storageOf = (entries: Map<string, string>): Storage => ({
  length: 0,
  clear: () => entries.clear(),
  getItem: (key) => entries.get(key) ?? null,
  key: () => null,
  removeItem: (key) => void entries.delete(key),
  setItem: (key, value) => void entries.set(key, value),
});

describe("player preferences", () => {
  it.each([
    ["true", true],
    ["TRUE", false],
    ["1", false],
    ["false", false],
  ])("a stored %j reads as %s", (text, value) => {
    const storage = storageOf(new Map([[playerMutedStorageKey, text], [loopCurrentClipStorageKey, text]]));
    expect(loadPlayerMuted(storage)).toBe(value);
    expect(loadLoopCurrentClip(storage)).toBe(value);
  });

  it("round-trips and falls back to off when storage fails", () => {
    const entries = new Map<string, string>();
    savePlayerMuted(true, storageOf(entries));
    saveLoopCurrentClip(false, storageOf(entries));
    expect([...entries]).toEqual([[playerMutedStorageKey, "true"], [loopCurrentClipStorageKey, "false"]]);
    const broken = { ...storageOf(entries), getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("full"); } };
    expect(loadPlayerMuted(broken)).toBe(false);
    expect(() => saveLoopCurrentClip(true, broken)).not.toThrow();
  });
});
