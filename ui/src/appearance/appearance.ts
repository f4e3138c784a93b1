// How the page looks on this computer: light, dark, or following the desktop's setting.
// The start-up script in index.html applies the same key and default before the first paint.
import { setCaptionTheme } from "../shell/caption";
import { isInShell } from "../shell/environment";
import { pageStorage } from "../primitives/storage";

export type AppearancePreference = "light" | "dark" | "system";
export type AppearanceTheme = "light" | "dark";

export const appearanceStorageKey = "velicZizi.appearance";
export const defaultAppearancePreference: AppearancePreference = "system";
export const darkColorSchemeQuery = "(prefers-color-scheme: dark)";

export function normalizeAppearance(value: unknown): AppearancePreference {
  return value === "light" || value === "dark" ? value : "system";
}

/** The stored preference; "system" when nothing usable is stored or storage cannot be read. */
export function readAppearancePreference(storage?: Storage | null): AppearancePreference {
  try {
    const store = storage === undefined ? pageStorage() : storage;
    if (!store) return defaultAppearancePreference;
    return normalizeAppearance(store.getItem(appearanceStorageKey));
  } catch {
    return defaultAppearancePreference;
  }
}

/** Stores the preference; false when storage is unavailable or refuses the write. */
export function writeAppearancePreference(preference: AppearancePreference, storage?: Storage | null): boolean {
  try {
    const store = storage === undefined ? pageStorage() : storage;
    if (!store) return false;
    store.setItem(appearanceStorageKey, preference);
    return true;
  } catch {
    return false;
  }
}

export function resolveAppearanceTheme(preference: AppearancePreference, systemIsDark: boolean): AppearanceTheme {
  if (preference === "system") return systemIsDark ? "dark" : "light";
  return preference;
}

type MediaQueryFactory = (query: string) => MediaQueryList;

function defaultMatchMedia(): MediaQueryFactory | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? (query) => window.matchMedia(query)
    : null;
}

/**
 * Applies the theme of a preference now and, for "system", again on every change of the
 * desktop's setting. Returns the function that stops following.
 */
export function followAppearance(
  preference: AppearancePreference,
  apply: (theme: AppearanceTheme) => void,
  matchMedia: MediaQueryFactory | null = defaultMatchMedia(),
): () => void {
  if (preference !== "system") {
    apply(preference);
    return () => {};
  }
  let query: MediaQueryList | null = null;
  try {
    query = matchMedia ? matchMedia(darkColorSchemeQuery) : null;
  } catch {
    query = null;
  }
  if (!query) {
    apply(resolveAppearanceTheme(preference, false));
    return () => {};
  }
  const mediaQuery = query;
  const onChange = () => apply(resolveAppearanceTheme(preference, mediaQuery.matches));
  mediaQuery.addEventListener("change", onChange);
  apply(resolveAppearanceTheme(preference, mediaQuery.matches));
  return () => mediaQuery.removeEventListener("change", onChange);
}

/** Keeps the window's title bar in the page's theme; only inside the program's window. */
export function setNativeCaptionTheme(theme: AppearanceTheme): void {
  if (!isInShell()) return;
  setCaptionTheme(theme === "dark").catch((error: unknown) => {
    console.warn("Native caption update unavailable", error);
  });
}

/** Sets the root element's theme attribute and colour scheme, which the style sheet keys on. */
export function applyThemeToDocument(theme: AppearanceTheme, root: HTMLElement = document.documentElement): void {
  root.setAttribute("data-theme", theme);
  root.style.colorScheme = theme;
}
