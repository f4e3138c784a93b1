// The Workspace Settings store as the root component reads it: the current snapshot and the
// store's operations; a save reads the appearance and the FFmpeg check of the latest render.
import { useCallback, useRef, useSyncExternalStore } from "react";
import type { AppearancePreference } from "../appearance/appearance";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { WorkspaceSettingsSaveContext, WorkspaceSettingsSnapshot, WorkspaceSettingsStore } from "./workspaceSettingsStore";

export type { SettingsCategory } from "./workspaceSettingsStore";

export interface WorkspaceSettingsControls extends WorkspaceSettingsSnapshot {
  setWorkspaceSettings: WorkspaceSettingsStore["setWorkspaceSettings"];
  openWorkspaceSettings: WorkspaceSettingsStore["openWorkspaceSettings"];
  closeWorkspaceSettings: () => void;
  saveWorkspaceSettings: (settings: WorkspaceSettings, appearance: AppearancePreference) => Promise<void>;
  acceptStartupSettings: (settings: WorkspaceSettings) => void;
}

export function useWorkspaceSettings(store: WorkspaceSettingsStore, context: WorkspaceSettingsSaveContext): WorkspaceSettingsControls {
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  // A save reads the latest values after its waits through this.
  const latest = useRef(context);
  latest.current = context;
  const saveWorkspaceSettings = useCallback(
    (settings: WorkspaceSettings, appearance: AppearancePreference) =>
      store.saveWorkspaceSettings(settings, appearance, () => latest.current),
    [store],
  );
  return {
    ...snapshot,
    setWorkspaceSettings: store.setWorkspaceSettings,
    openWorkspaceSettings: store.openWorkspaceSettings,
    closeWorkspaceSettings: store.closeWorkspaceSettings,
    saveWorkspaceSettings,
    acceptStartupSettings: store.acceptStartupSettings,
  };
}
