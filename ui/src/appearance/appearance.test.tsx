import { act, renderHook } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { appearanceStorageKey, followAppearance, normalizeAppearance, readAppearancePreference, resolveAppearanceTheme, writeAppearancePreference } from "./appearance";
import { useAppearancePreference } from "./useAppearancePreference";

/** A media query for the desktop's dark setting that the test can flip. */
function fakeSystemTheme(initiallyDark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: initiallyDark,
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
  };
  const matchMedia = vi.fn(() => query as unknown as MediaQueryList);
  return {
    matchMedia,
    listenerCount: () => listeners.size,
    setDark(dark: boolean) {
      query.matches = dark;
      listeners.forEach((listener) => listener());
    },
  };
}

function throwingStorage(): Storage {
  const fail = () => {
    throw new DOMException("The operation is insecure.", "SecurityError");
  };
  return { getItem: fail, setItem: fail, removeItem: fail, clear: fail, key: fail, length: 0 } as unknown as Storage;
}

const root = document.documentElement;

beforeEach(() => {
  localStorage.clear();
  root.removeAttribute("data-theme");
  root.style.colorScheme = "";
});

describe("reading and storing the preference", () => {
  it.each([
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    ["Dark", "system"],
    ["", "system"],
    [null, "system"],
  ])("stored %j reads as %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem(appearanceStorageKey, stored);
    expect(readAppearancePreference()).toBe(expected);
  });

  it("falls back to system when storage throws or is missing, and reports a refused write", () => {
    expect(readAppearancePreference(throwingStorage())).toBe("system");
    expect(readAppearancePreference(null)).toBe("system");
    expect(writeAppearancePreference("dark", throwingStorage())).toBe(false);
    expect(writeAppearancePreference("dark", null)).toBe(false);
    expect(writeAppearancePreference("dark")).toBe(true);
    expect(localStorage.getItem(appearanceStorageKey)).toBe("dark");
  });

  it("normalises any value and resolves system by the desktop's setting", () => {
    expect([normalizeAppearance(undefined), normalizeAppearance(3), normalizeAppearance("light")]).toEqual([
      "system",
      "system",
      "light",
    ]);
    expect(resolveAppearanceTheme("system", true)).toBe("dark");
    expect(resolveAppearanceTheme("system", false)).toBe("light");
    expect(resolveAppearanceTheme("light", true)).toBe("light");
  });
});

describe("followAppearance", () => {
  it("follows the desktop live for system and stops when told", () => {
    const system = fakeSystemTheme(true);
    const applied: string[] = [];
    const stop = followAppearance("system", (theme) => applied.push(theme), system.matchMedia);
    expect(applied).toEqual(["dark"]);
    system.setDark(false);
    expect(applied).toEqual(["dark", "light"]);
    stop();
    expect(system.listenerCount()).toBe(0);
  });

  it("applies a fixed choice once and ignores the desktop", () => {
    const system = fakeSystemTheme(true);
    const applied: string[] = [];
    followAppearance("light", (theme) => applied.push(theme), system.matchMedia);
    system.setDark(false);
    expect(applied).toEqual(["light"]);
    expect(system.matchMedia).not.toHaveBeenCalled();
  });

  it("treats a web view without media queries as light", () => {
    const applied: string[] = [];
    followAppearance("system", (theme) => applied.push(theme), null);
    expect(applied).toEqual(["light"]);
  });
});

describe("useAppearancePreference", () => {
  let host: FakeHost | null = null;
  let system: ReturnType<typeof fakeSystemTheme>;

  beforeEach(() => {
    system = fakeSystemTheme(true);
    vi.stubGlobal("matchMedia", system.matchMedia);
  });
  afterEach(() => {
    host?.uninstall();
    host = null;
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const captionCalls = () => host!.calls.filter((call) => call.cmd === "set_native_caption_theme").map((call) => call.args);

  it("applies the theme to the document and the window caption, following the desktop while system", async () => {
    host = installFakeHost(() => null);
    const { result } = renderHook(() => useAppearancePreference());
    expect(result.current.appearancePreference).toBe("system");
    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(root.style.colorScheme).toBe("dark");
    act(() => system.setDark(false));
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(captionCalls()).toEqual([{ dark: true }, { dark: false }]);

    let saved = false;
    act(() => {
      saved = result.current.saveAppearance("dark");
    });
    expect(saved).toBe(true);
    expect(localStorage.getItem(appearanceStorageKey)).toBe("dark");
    expect(root.getAttribute("data-theme")).toBe("dark");
    act(() => system.setDark(true));
    act(() => system.setDark(false));
    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(captionCalls()).toEqual([{ dark: true }, { dark: false }, { dark: true }]);
  });

  it("keeps the theme and answers false when storage refuses the write", () => {
    localStorage.setItem(appearanceStorageKey, "light");
    const { result } = renderHook(() => useAppearancePreference());
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("Quota exceeded", "QuotaExceededError");
    });
    let saved = true;
    act(() => {
      saved = result.current.saveAppearance("dark");
    });
    expect(saved).toBe(false);
    expect(result.current.appearancePreference).toBe("light");
    expect(root.getAttribute("data-theme")).toBe("light");
  });

  it("sends no caption command in a plain browser", () => {
    host = installFakeHost(() => null);
    delete (globalThis as Record<string, unknown>).__VELIC_SHELL__;
    renderHook(() => useAppearancePreference());
    expect(root.getAttribute("data-theme")).toBe("dark");
    expect(host.calls).toEqual([]);
  });
});

describe("the start-up script of index.html", () => {
  const html = readFileSync(resolve(__dirname, "../../index.html"), "utf8");
  const script = /<script>([\s\S]*?)<\/script>/.exec(html)?.[1] ?? "";

  afterEach(() => vi.unstubAllGlobals());

  it("runs before any style sheet or module script", () => {
    const head = html.slice(0, html.indexOf("</head>"));
    expect(script).not.toBe("");
    expect(head.indexOf("<script>")).toBeLessThan(head.indexOf("<style>"));
    expect(head.indexOf("<script>")).toBeGreaterThan(-1);
  });

  it.each<[string, string | null | "throws", boolean, string]>([
    ["stored dark on a light desktop", "dark", false, "dark"],
    ["stored light on a dark desktop", "light", true, "light"],
    ["nothing stored on a dark desktop", null, true, "dark"],
    ["nothing stored on a light desktop", null, false, "light"],
    ["an unknown word on a dark desktop", "Dark", true, "dark"],
    ["storage that throws on a dark desktop", "throws", true, "dark"],
  ])("%s gives %s", (_label, stored, desktopDark, expected) => {
    vi.stubGlobal("matchMedia", fakeSystemTheme(desktopDark).matchMedia);
    if (stored === "throws") {
      vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
        throw new DOMException("denied", "SecurityError");
      });
    } else if (stored !== null) {
      localStorage.setItem(appearanceStorageKey, stored);
    }
    new Function(script)();
    vi.restoreAllMocks();
    expect(root.getAttribute("data-theme")).toBe(expected);
    expect(root.style.colorScheme).toBe(expected);
  });
});
