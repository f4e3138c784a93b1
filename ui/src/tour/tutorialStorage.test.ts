import { describe, expect, it } from "vitest";
import { hasHandledTutorial, markTutorialHandled, shouldAutoOpenTutorial, tutorialHandledStorageKey, type TutorialAutoOpenState } from "./tutorialStorage";

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}

const failingStorage: Storage = {
  ...memoryStorage(),
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("the first-run flag", () => {
  it.each<[string, Storage | null, boolean]>([
    ["stored as true", memoryStorage({ [tutorialHandledStorageKey]: "true" }), true],
    ["stored as another text", memoryStorage({ [tutorialHandledStorageKey]: "TRUE" }), false],
    ["not stored", memoryStorage(), false],
    ["in storage that fails", failingStorage, false],
    ["without storage", null, false],
  ])("%s reads as handled: %s", (_name, storage, handled) => {
    expect(hasHandledTutorial(storage)).toBe(handled);
  });

  it("is stored as true, and reports storage that fails or is missing", () => {
    const storage = memoryStorage();
    expect(markTutorialHandled(storage)).toBe(true);
    expect(storage.getItem("velicZizi.tutorial.firstRunHandled")).toBe("true");
    expect(hasHandledTutorial(storage)).toBe(true);
    expect(markTutorialHandled(failingStorage)).toBe(false);
    expect(markTutorialHandled(null)).toBe(false);
  });
});

describe("shouldAutoOpenTutorial", () => {
  const ready: TutorialAutoOpenState = {
    isAppShellReady: true,
    hasAttemptedAutoOpen: false,
    hasHandledFirstRunTutorial: false,
    isTutorialOpen: false,
    hasBlockingDialogOpen: false,
  };

  it.each<[string, Partial<TutorialAutoOpenState>, boolean]>([
    ["ready, first run", {}, true],
    ["settings loading or a scan running", { isAppShellReady: false }, false],
    ["already tried this run", { hasAttemptedAutoOpen: true }, false],
    ["closed once before", { hasHandledFirstRunTutorial: true }, false],
    ["already open", { isTutorialOpen: true }, false],
    ["a dialog open", { hasBlockingDialogOpen: true }, false],
  ])("%s: %s", (_name, change, expected) => {
    expect(shouldAutoOpenTutorial({ ...ready, ...change })).toBe(expected);
  });
});
