// The Workspace Settings state of the root component: the loaded settings and the dialog's
// open, loading, saving and message states, with the handlers that open, close and save it.
import { useCallback, useRef, useState, type Dispatch, type SetStateAction } from "react";
import type { AppearancePreference } from "../appearance/appearance";
import { errorMessageText } from "../primitives/errors";
import type { WorkspaceSettings } from "./services";
import type { SnapshotReason } from "../records/snapshotReason";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";

export type SettingsCategory = "general" | "export" | "help";

export interface WorkspaceSettingsDependencies {
  appearancePreference: AppearancePreference;
  saveAppearance: (preference: AppearancePreference) => boolean;
  /** True while the video export status store checks or chooses FFmpeg. */
  isVideoExportChecking: boolean;
  takeAutomaticSnapshot: (reason: SnapshotReason) => Promise<boolean>;
  reconcileAllGameSeasons: () => Promise<WorkspaceSettings>;
  saveEditedWorkspaceSettings: (settings: WorkspaceSettings) => Promise<WorkspaceSettings>;
}

export interface WorkspaceSettingsControls {
  workspaceSettings: WorkspaceSettings | null;
  setWorkspaceSettings: Dispatch<SetStateAction<WorkspaceSettings | null>>;
  isSettingsOpen: boolean;
  settingsCategory: SettingsCategory;
  settingsMessage: StatusMessage | null;
  isSettingsSaving: boolean;
  openWorkspaceSettings: (category?: SettingsCategory) => Promise<void>;
  closeWorkspaceSettings: () => void;
  saveWorkspaceSettings: (settings: WorkspaceSettings, appearance: AppearancePreference) => Promise<void>;
  /** Takes the settings loaded at start-up, unless a Settings opening has already begun its own reload. */
  acceptStartupSettings: (settings: WorkspaceSettings) => void;
}

export function useWorkspaceSettings(dependencies: WorkspaceSettingsDependencies): WorkspaceSettingsControls {
  const [workspaceSettings, setWorkspaceSettings] = useState<WorkspaceSettings | null>(null);
  const [isSettingsOpen, setSettingsOpen] = useState(false);
  const [settingsCategory, setSettingsCategory] = useState<SettingsCategory>("general");
  const [settingsMessage, setSettingsMessage] = useState<StatusMessage | null>(null);
  const [isSettingsSaving, setSettingsSaving] = useState(false);

  // Handlers read the latest values after their waits through these.
  const latest = useRef(dependencies);
  latest.current = dependencies;
  const savingRef = useRef(false);
  const openingNumber = useRef(0);

  const openWorkspaceSettings = useCallback(async (category: SettingsCategory = "general") => {
    const opening = ++openingNumber.current;
    setSettingsCategory(category);
    setSettingsOpen(true);
    setWorkspaceSettings(null);
    setSettingsMessage(infoMessage("workspace-settings-loading", "Loading Workspace Settings..."));
    try {
      const settings = await latest.current.reconcileAllGameSeasons();
      if (opening !== openingNumber.current) return;
      setWorkspaceSettings(settings);
      setSettingsMessage(null);
    } catch (error) {
      if (opening !== openingNumber.current) return;
      setSettingsMessage(
        warningMessage(
          "workspace-settings-load-failed",
          "Velic Zizi could not load Workspace Settings. Close Settings and try again.",
        ),
      );
      console.warn("Workspace Settings load error", errorMessageText(error));
    }
  }, []);

  const closeWorkspaceSettings = useCallback(() => {
    if (savingRef.current) return;
    setSettingsOpen(false);
    setSettingsMessage(null);
  }, []);

  const saveWorkspaceSettings = useCallback(async (settings: WorkspaceSettings, appearance: AppearancePreference) => {
    if (latest.current.isVideoExportChecking || savingRef.current) return;
    savingRef.current = true;
    setSettingsSaving(true);
    setSettingsMessage(infoMessage("workspace-settings-saving", "Saving Workspace Settings..."));
    try {
      const snapshotTaken = await latest.current.takeAutomaticSnapshot("beforeWorkspaceSettingsSave");
      let saved: WorkspaceSettings;
      try {
        saved = await latest.current.saveEditedWorkspaceSettings(settings);
      } catch (error) {
        setSettingsMessage(
          warningMessage(
            "workspace-settings-save-failed",
            "Velic Zizi could not save Workspace Settings. Your film files were not changed.",
          ),
        );
        console.warn("Workspace Settings save error", errorMessageText(error));
        return;
      }
      const { appearancePreference, saveAppearance } = latest.current;
      const appearanceStored = appearance === appearancePreference || saveAppearance(appearance);
      setWorkspaceSettings(saved);
      if (!appearanceStored) {
        setSettingsMessage(
          warningMessage(
            "workspace-settings-saved",
            "Workspace Settings saved, but appearance could not be saved on this computer. Try saving again.",
          ),
        );
      } else if (!snapshotTaken) {
        setSettingsMessage(
          infoMessage(
            "workspace-settings-saved",
            "Workspace Settings saved. Automatic recovery snapshot could not be created.",
          ),
        );
      } else {
        setSettingsMessage(infoMessage("workspace-settings-saved", "Workspace Settings saved."));
      }
    } finally {
      savingRef.current = false;
      setSettingsSaving(false);
    }
  }, []);

  const acceptStartupSettings = useCallback((settings: WorkspaceSettings) => {
    if (openingNumber.current === 0) setWorkspaceSettings(settings);
  }, []);

  return {
    acceptStartupSettings,
    workspaceSettings,
    setWorkspaceSettings,
    isSettingsOpen,
    settingsCategory,
    settingsMessage,
    isSettingsSaving,
    openWorkspaceSettings,
    closeWorkspaceSettings,
    saveWorkspaceSettings,
  };
}
