import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppearancePreference } from "../appearance/appearance";
import { defaultWorkspaceSettings } from "../records/workspaceSettings";
import type { WorkspaceSettings } from "./services";
import { useWorkspaceSettings } from "./useWorkspaceSettings";
import { createWorkspaceSettingsStore, type WorkspaceSettingsSaveContext, type WorkspaceSettingsStoreDependencies } from "./workspaceSettingsStore";

type WorkspaceSettingsDependencies = WorkspaceSettingsStoreDependencies & WorkspaceSettingsSaveContext;

const stored: WorkspaceSettings = defaultWorkspaceSettings();
const edited: WorkspaceSettings = { ...stored, workspace: { organizationName: "Larkfen" } };
const saved: WorkspaceSettings = { ...edited, updatedAt: "2026-03-01T12:00:00.000Z" };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setup(overrides: Partial<WorkspaceSettingsDependencies> = {}) {
  const dependencies: WorkspaceSettingsDependencies = {
    appearancePreference: "system",
    saveAppearance: vi.fn(() => true),
    isVideoExportChecking: false,
    takeAutomaticSnapshot: vi.fn(async () => true),
    reconcileAllGameSeasons: vi.fn(async () => stored),
    saveEditedWorkspaceSettings: vi.fn(async () => saved),
    ...overrides,
  };
  const store = createWorkspaceSettingsStore(dependencies);
  const hook = renderHook((props: WorkspaceSettingsDependencies) => useWorkspaceSettings(store, props), {
    initialProps: dependencies,
  });
  return { ...hook, dependencies };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("opening Workspace Settings", () => {
  it("shows loading, then the reconciled settings", async () => {
    const reload = deferred<WorkspaceSettings>();
    const { result } = setup({ reconcileAllGameSeasons: () => reload.promise });
    act(() => result.current.setWorkspaceSettings(stored));
    let opening!: Promise<void>;
    act(() => {
      opening = result.current.openWorkspaceSettings("export");
    });
    expect(result.current.isSettingsOpen).toBe(true);
    expect(result.current.settingsCategory).toBe("export");
    expect(result.current.workspaceSettings).toBeNull();
    expect(result.current.settingsMessage).toEqual({
      key: "workspace-settings-loading",
      tone: "info",
      message: "Loading Workspace Settings...",
    });
    await act(async () => {
      reload.resolve(saved);
      await opening;
    });
    expect(result.current.workspaceSettings).toBe(saved);
    expect(result.current.settingsMessage).toBeNull();
  });

  it("warns and keeps the settings absent when the settings file cannot be read", async () => {
    const { result } = setup({
      reconcileAllGameSeasons: () => Promise.reject(new Error("Could not load workspace settings")),
    });
    await act(() => result.current.openWorkspaceSettings());
    expect(result.current.settingsCategory).toBe("general");
    expect(result.current.workspaceSettings).toBeNull();
    expect(result.current.settingsMessage).toEqual({
      key: "workspace-settings-load-failed",
      tone: "warning",
      message: "Velic Zizi could not load Workspace Settings. Close Settings and try again.",
    });
    expect(warn).toHaveBeenCalledWith("Workspace Settings load error", "Could not load workspace settings");
    act(() => result.current.closeWorkspaceSettings());
    expect(result.current.isSettingsOpen).toBe(false);
    expect(result.current.settingsMessage).toBeNull();
    expect(result.current.workspaceSettings).toBeNull();
  });
});

describe("saving Workspace Settings", () => {
  it.each<{
    name: string;
    snapshot: boolean;
    chosen: AppearancePreference;
    appearanceStores: boolean;
    tone: string;
    message: string;
    appearanceSaved: boolean;
  }>([
    {
      name: "same appearance, snapshot written",
      snapshot: true,
      chosen: "system",
      appearanceStores: false,
      tone: "info",
      message: "Workspace Settings saved.",
      appearanceSaved: false,
    },
    {
      name: "new appearance stored, snapshot failed",
      snapshot: false,
      chosen: "dark",
      appearanceStores: true,
      tone: "info",
      message: "Workspace Settings saved. Automatic recovery snapshot could not be created.",
      appearanceSaved: true,
    },
    {
      name: "new appearance refused by local storage",
      snapshot: false,
      chosen: "light",
      appearanceStores: false,
      tone: "warning",
      message: "Workspace Settings saved, but appearance could not be saved on this computer. Try saving again.",
      appearanceSaved: true,
    },
  ])("$name", async ({ snapshot, chosen, appearanceStores, tone, message, appearanceSaved }) => {
    const saveAppearance = vi.fn(() => appearanceStores);
    const takeAutomaticSnapshot = vi.fn(async () => snapshot);
    const { result, dependencies } = setup({ saveAppearance, takeAutomaticSnapshot });
    await act(() => result.current.saveWorkspaceSettings(edited, chosen));
    expect(takeAutomaticSnapshot).toHaveBeenCalledWith("beforeWorkspaceSettingsSave");
    expect(dependencies.saveEditedWorkspaceSettings).toHaveBeenCalledWith(edited);
    expect(saveAppearance.mock.calls).toEqual(appearanceSaved ? [[chosen]] : []);
    expect(result.current.workspaceSettings).toBe(saved);
    expect(result.current.settingsMessage).toEqual({ key: "workspace-settings-saved", tone, message });
    expect(result.current.isSettingsSaving).toBe(false);
  });

  it("reports a failing store, leaves settings and appearance alone, and stays open", async () => {
    const saveAppearance = vi.fn(() => true);
    const { result } = setup({
      saveAppearance,
      saveEditedWorkspaceSettings: () => Promise.reject("Could not load workspace settings"),
    });
    act(() => result.current.setWorkspaceSettings(stored));
    act(() => {
      void result.current.openWorkspaceSettings();
    });
    await act(async () => {});
    await act(() => result.current.saveWorkspaceSettings(edited, "dark"));
    expect(saveAppearance).not.toHaveBeenCalled();
    expect(result.current.workspaceSettings).toBe(stored);
    expect(result.current.settingsMessage).toEqual({
      key: "workspace-settings-save-failed",
      tone: "warning",
      message: "Velic Zizi could not save Workspace Settings. Your film files were not changed.",
    });
    expect(warn).toHaveBeenCalledWith("Workspace Settings save error", "Could not load workspace settings");
    expect(result.current.isSettingsOpen).toBe(true);
    expect(result.current.isSettingsSaving).toBe(false);
  });

  it("is ignored while FFmpeg is being checked", async () => {
    const { result, dependencies } = setup({ isVideoExportChecking: true });
    await act(() => result.current.saveWorkspaceSettings(edited, "dark"));
    expect(dependencies.takeAutomaticSnapshot).not.toHaveBeenCalled();
    expect(dependencies.saveEditedWorkspaceSettings).not.toHaveBeenCalled();
    expect(result.current.settingsMessage).toBeNull();
  });

  it("ignores a second save and closing while a save runs", async () => {
    const write = deferred<WorkspaceSettings>();
    const saveEditedWorkspaceSettings = vi.fn(() => write.promise);
    const { result } = setup({ saveEditedWorkspaceSettings });
    await act(() => result.current.openWorkspaceSettings());
    let first!: Promise<void>;
    act(() => {
      first = result.current.saveWorkspaceSettings(edited, "system");
    });
    expect(result.current.isSettingsSaving).toBe(true);
    expect(result.current.settingsMessage?.message).toBe("Saving Workspace Settings...");
    await act(() => result.current.saveWorkspaceSettings(edited, "system"));
    act(() => result.current.closeWorkspaceSettings());
    expect(result.current.isSettingsOpen).toBe(true);
    await act(async () => {
      write.resolve(saved);
      await first;
    });
    expect(saveEditedWorkspaceSettings).toHaveBeenCalledTimes(1);
    expect(result.current.settingsMessage?.message).toBe("Workspace Settings saved.");
    act(() => result.current.closeWorkspaceSettings());
    expect(result.current.isSettingsOpen).toBe(false);
  });
});
