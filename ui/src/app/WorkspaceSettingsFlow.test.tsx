// Workspace Settings through the whole page: opened from the sidebar and the empty workspace,
// saved into the settings file of an in-memory file system, FFmpeg chosen from the dialog.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { App } from "./App";

// The dialog's code loads on first opening: give it time on a busy machine.
const slow = { timeout: 10_000 };

let fs: MemoryFs;
const settingsFile = () => fs.appPath("workspace-settings/settings.json");
const storedSettings = () => JSON.parse(fs.fileText(settingsFile()) ?? "null");

beforeEach(() => {
  localStorage.clear();
  // This computer has closed the tutorial before, so it does not open over the dialog.
  localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fs = installMemoryFs({
    fallback: (cmd) => {
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "choose_ffmpeg") return { status: "available", message: "FFmpeg is ready.", ffmpegPath: "/usr/bin/ffmpeg" };
      if (cmd === "set_native_caption_theme") return null;
      throw `Command ${cmd} not found`;
    },
  });
  fs.putFile(settingsFile(), JSON.stringify({ version: 1, workspace: { organizationName: "Larkfen" } }));
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

async function openSettings(user: ReturnType<typeof userEvent.setup>) {
  const [settingsButton] = screen.getAllByRole("button", { name: "Open Workspace Settings" });
  await waitFor(() => expect(settingsButton).toBeEnabled(), slow);
  await user.click(settingsButton);
  const dialog = await screen.findByRole("dialog", { name: "Workspace Settings" }, slow);
  await within(dialog).findByRole("navigation", { name: "Settings categories" }, slow);
  return dialog;
}

describe("Workspace Settings in the page", () => {
  it("opens from the sidebar on General, stores a new team and season, and closes with Escape", async () => {
    const user = userEvent.setup();
    render(<App />);
    const dialog = await openSettings(user);
    expect(within(dialog).getByRole("button", { name: "General", pressed: true })).toBeInTheDocument();

    await user.click(within(dialog).getByRole("button", { name: "Teams & Seasons" }));
    await user.click(within(dialog).getByRole("button", { name: "Add Organization" }));
    await user.type(within(dialog).getByRole("textbox", { name: "Organization / School name" }), "Wexmoor High School");
    await user.click(within(dialog).getByRole("button", { name: "Save Organization" }));
    const wexmoor = within(dialog).getByRole("group", { name: "Wexmoor High School" });
    await user.click(within(wexmoor).getByRole("button", { name: "Add Team" }));
    await user.type(within(dialog).getByRole("textbox", { name: "Team name" }), "Wexmoor");
    await user.click(within(dialog).getByRole("button", { name: "Save Team" }));
    await user.click(within(wexmoor).getByRole("button", { name: "Add Season" }));
    await user.type(within(dialog).getByLabelText("Season for Wexmoor"), "2024-25");
    await user.click(within(dialog).getByRole("button", { name: "Save Season" }));
    await user.click(within(dialog).getByRole("button", { name: "Save Settings" }));

    expect(await within(dialog).findByText("Workspace Settings saved.", {}, slow)).toBeInTheDocument();
    const saved = storedSettings();
    expect(saved.teams[0]).toMatchObject({ displayName: "Wexmoor", currentSeasonLabel: "2024-25" });
    expect(saved.activeTeamId).toBe(saved.teams[0].localTeamId);
    expect(within(dialog).getByText("Settings are saved locally on this computer.")).toBeInTheDocument();

    await user.click(within(dialog).getByRole("button", { name: "General" }));
    await user.selectOptions(within(dialog).getByRole("combobox", { name: "Theme" }), "dark");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Workspace Settings" })).not.toBeInTheDocument(), slow);
    expect(document.documentElement.dataset.theme).not.toBe("dark");
  });

  it("opens on Help from the empty workspace", async () => {
    const user = userEvent.setup();
    render(<App />);
    await user.click(screen.getByRole("button", { name: "Open Help" }));
    const dialog = await screen.findByRole("dialog", { name: "Workspace Settings" }, slow);
    expect(await within(dialog).findByRole("button", { name: "Help", pressed: true }, slow)).toBeInTheDocument();
  });

  it("keeps an unsaved edit when FFmpeg is chosen in Export, and stores the FFmpeg at once", async () => {
    const user = userEvent.setup();
    render(<App />);
    const dialog = await openSettings(user);
    await user.click(within(dialog).getByRole("button", { name: "Zizi & Storage" }));
    await user.selectOptions(within(dialog).getByRole("combobox", { name: "Default navigation mode" }), "time");
    await user.click(within(dialog).getByRole("button", { name: "Export" }));
    await user.click(await within(dialog).findByRole("button", { name: "Set Up Video Export" }, slow));
    const choose = within(dialog).getByRole("button", { name: "Choose FFmpeg" });
    await waitFor(() => expect(choose).toBeEnabled(), slow);
    await user.click(choose);
    await waitFor(() => expect(storedSettings().export.customFfmpegPath).toBe("/usr/bin/ffmpeg"), slow);
    await within(dialog).findByText("Ready", {}, slow);
    expect(storedSettings().defaults.playbackNavigationMode).toBeUndefined();
    expect(within(dialog).getByText("Unsaved changes. Click Save Settings to keep them after closing.")).toBeInTheDocument();

    await user.click(within(dialog).getByRole("button", { name: "Save Settings" }));
    await within(dialog).findByText("Workspace Settings saved.", {}, slow);
    expect(storedSettings().defaults.playbackNavigationMode).toBe("time");
    expect(storedSettings().export.customFfmpegPath).toBe("/usr/bin/ffmpeg");
  });

  it("keeps every edit when the settings file cannot be written, and saves once it can", async () => {
    const user = userEvent.setup();
    render(<App />);
    const dialog = await openSettings(user);
    await user.click(within(dialog).getByRole("button", { name: "Export" }));
    await user.selectOptions(within(dialog).getByRole("combobox", { name: "Preferred CSV export" }), "hudl");
    const removeFault = fs.addFault((command, path) =>
      command === "write_text_file" && path.includes("workspace-settings") ? "Is a directory (os error 21)" : undefined,
    );
    await user.click(within(dialog).getByRole("button", { name: "Save Settings" }));
    expect(
      await within(dialog).findByText("Velic Zizi could not save Workspace Settings. Your film files were not changed.", {}, slow),
    ).toBeInTheDocument();
    expect(within(dialog).getByRole("combobox", { name: "Preferred CSV export" })).toHaveValue("hudl");

    removeFault();
    await user.click(within(dialog).getByRole("button", { name: "Save Settings" }));
    await within(dialog).findByText("Workspace Settings saved.", {}, slow);
    expect(storedSettings().export.preferredCsvExportType).toBe("hudl");
  });
});
