// The Workspace Settings as a framework-free store: the loaded settings and the dialog's open,
// loading, saving and message states, with the operations that open, close and save it. The
// application makes one store; views read it through `useWorkspaceSettings`.
import type { AppearancePreference } from "../appearance/appearance";
import { errorMessageText } from "../primitives/errors";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import type { SnapshotReason } from "../records/snapshotReason";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";
import { createSubscribers } from "../primitives/subscribers";

export type SettingsCategory = "general" | "export" | "help";

export interface WorkspaceSettingsStoreDependencies {
  takeAutomaticSnapshot: (reason: SnapshotReason) => Promise<boolean>;
  reconcileAllGameSeasons: () => Promise<WorkspaceSettings>;
  saveEditedWorkspaceSettings: (settings: WorkspaceSettings) => Promise<WorkspaceSettings>;
}

/** What a save reads of the page at the moment it is asked for and after its waits. */
export interface WorkspaceSettingsSaveContext {
  appearancePreference: AppearancePreference;
  saveAppearance: (preference: AppearancePreference) => boolean;
  /** True while the video export status store checks or chooses FFmpeg. */
  isVideoExportChecking: boolean;
}

export interface WorkspaceSettingsSnapshot {
  workspaceSettings: WorkspaceSettings | null;
  isSettingsOpen: boolean;
  settingsCategory: SettingsCategory;
  settingsMessage: StatusMessage | null;
  isSettingsSaving: boolean;
}

export interface WorkspaceSettingsStore {
  getSnapshot: () => WorkspaceSettingsSnapshot;
  /** Calls the callback after every snapshot change; answers a function that removes it. */
  subscribe: (callback: () => void) => () => void;
  setWorkspaceSettings: (change: WorkspaceSettings | null | ((current: WorkspaceSettings | null) => WorkspaceSettings | null)) => void;
  openWorkspaceSettings: (category?: SettingsCategory) => Promise<void>;
  closeWorkspaceSettings: () => void;
  /** `context` answers the page's values at the time it is read. */
  saveWorkspaceSettings: (
    settings: WorkspaceSettings,
    appearance: AppearancePreference,
    context: () => WorkspaceSettingsSaveContext,
  ) => Promise<void>;
  /** Takes the settings loaded at start-up, unless a Settings opening has already begun its own reload. */
  acceptStartupSettings: (settings: WorkspaceSettings) => void;
}

export function createWorkspaceSettingsStore(dependencies: WorkspaceSettingsStoreDependencies): WorkspaceSettingsStore {
  let snapshot: WorkspaceSettingsSnapshot = {
    workspaceSettings: null,
    isSettingsOpen: false,
    settingsCategory: "general",
    settingsMessage: null,
    isSettingsSaving: false,
  };
  const subscribers = createSubscribers();
  let saving = false;
  let openingNumber = 0;

  function update(patch: Partial<WorkspaceSettingsSnapshot>): void {
    snapshot = { ...snapshot, ...patch };
    subscribers.notify();
  }

  async function openWorkspaceSettings(category: SettingsCategory = "general"): Promise<void> {
    const opening = ++openingNumber;
    update({
      settingsCategory: category,
      isSettingsOpen: true,
      workspaceSettings: null,
      settingsMessage: infoMessage("workspace-settings-loading", "Loading Workspace Settings..."),
    });
    try {
      const settings = await dependencies.reconcileAllGameSeasons();
      if (opening !== openingNumber) return;
      update({ workspaceSettings: settings, settingsMessage: null });
    } catch (error) {
      if (opening !== openingNumber) return;
      update({
        settingsMessage: warningMessage(
          "workspace-settings-load-failed",
          "Velic Zizi could not load Workspace Settings. Close Settings and try again.",
        ),
      });
      console.warn("Workspace Settings load error", errorMessageText(error));
    }
  }

  function closeWorkspaceSettings(): void {
    if (saving) return;
    update({ isSettingsOpen: false, settingsMessage: null });
  }

  async function saveWorkspaceSettings(
    settings: WorkspaceSettings,
    appearance: AppearancePreference,
    context: () => WorkspaceSettingsSaveContext,
  ): Promise<void> {
    if (context().isVideoExportChecking || saving) return;
    saving = true;
    update({
      isSettingsSaving: true,
      settingsMessage: infoMessage("workspace-settings-saving", "Saving Workspace Settings..."),
    });
    try {
      const snapshotTaken = await dependencies.takeAutomaticSnapshot("beforeWorkspaceSettingsSave");
      let saved: WorkspaceSettings;
      try {
        saved = await dependencies.saveEditedWorkspaceSettings(settings);
      } catch (error) {
        update({
          settingsMessage: warningMessage(
            "workspace-settings-save-failed",
            "Velic Zizi could not save Workspace Settings. Your film files were not changed.",
          ),
        });
        console.warn("Workspace Settings save error", errorMessageText(error));
        return;
      }
      const { appearancePreference, saveAppearance } = context();
      const appearanceStored = appearance === appearancePreference || saveAppearance(appearance);
      let settingsMessage: StatusMessage;
      if (!appearanceStored) {
        settingsMessage = warningMessage(
          "workspace-settings-saved",
          "Workspace Settings saved, but appearance could not be saved on this computer. Try saving again.",
        );
      } else if (!snapshotTaken) {
        settingsMessage = infoMessage(
          "workspace-settings-saved",
          "Workspace Settings saved. Automatic recovery snapshot could not be created.",
        );
      } else {
        settingsMessage = infoMessage("workspace-settings-saved", "Workspace Settings saved.");
      }
      update({ workspaceSettings: saved, settingsMessage });
    } finally {
      saving = false;
      update({ isSettingsSaving: false });
    }
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: subscribers.subscribe,
    setWorkspaceSettings(change) {
      const next = typeof change === "function" ? change(snapshot.workspaceSettings) : change;
      if (next !== snapshot.workspaceSettings) update({ workspaceSettings: next });
    },
    openWorkspaceSettings,
    closeWorkspaceSettings,
    saveWorkspaceSettings,
    acceptStartupSettings(settings) {
      if (openingNumber === 0) update({ workspaceSettings: settings });
    },
  };
}
