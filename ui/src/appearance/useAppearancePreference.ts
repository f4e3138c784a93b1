import { useCallback, useLayoutEffect, useState } from "react";
import { applyThemeToDocument, followAppearance, readAppearancePreference, setNativeCaptionTheme, writeAppearancePreference, type AppearancePreference } from "./appearance";

export interface AppearanceControls {
  appearancePreference: AppearancePreference;
  /** Stores and applies a preference; false (and nothing changes) when it cannot be stored. */
  saveAppearance: (preference: AppearancePreference) => boolean;
}

/** The root component's appearance: read once, applied before paint, followed live while "system". */
export function useAppearancePreference(): AppearanceControls {
  const [appearancePreference, setAppearancePreference] = useState<AppearancePreference>(() =>
    readAppearancePreference(),
  );

  useLayoutEffect(
    () =>
      followAppearance(appearancePreference, (theme) => {
        applyThemeToDocument(theme);
        setNativeCaptionTheme(theme);
      }),
    [appearancePreference],
  );

  const saveAppearance = useCallback((preference: AppearancePreference) => {
    if (!writeAppearancePreference(preference)) return false;
    setAppearancePreference(preference);
    return true;
  }, []);

  return { appearancePreference, saveAppearance };
}
