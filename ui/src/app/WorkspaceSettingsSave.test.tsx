// Saving Workspace Settings through the whole page normalises the settings once, however many
// teams and seasons they hold: the page trusts the settings it read and wrote.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { App } from "./App";

const normalizations = vi.hoisted(() => ({ count: 0 }));
vi.mock("../records/workspaceSettings", async (importOriginal) => {
  const original = await importOriginal<typeof import("../records/workspaceSettings")>();
  return {
    ...original,
    normalizeWorkspaceSettings: (value: unknown) => {
      normalizations.count += 1;
      return original.normalizeWorkspaceSettings(value);
    },
  };
});

// The page fetches these ahead once it is up; loaded here first, none is still arriving when the test ends.
beforeAll(async () => {
  await Promise.all([
    import("./reviewComposition"),
    import("../player/PlaybackArea"),
    import("../playlists/PlaylistsRoot"),
    import("../library/CreateGameFolderDialog"),
  ]);
}, 120_000);

const slow = { timeout: 10_000 };
let fs: MemoryFs;
const settingsFile = () => fs.appPath("workspace-settings/settings.json");

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fs = installMemoryFs({
    fallback: (cmd) => {
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "set_native_caption_theme") return null;
      throw `Command ${cmd} not found`;
    },
  });
  // Three organisations of four teams with three seasons each.
  const organizations = Array.from({ length: 3 }, (_, o) => ({ localOrganizationId: `org_school${o}`, displayName: `School ${o}`, aliases: [] }));
  const teams = Array.from({ length: 12 }, (_, t) => ({
    localTeamId: `team_t${t}`,
    localOrganizationId: `org_school${t % 3}`,
    displayName: `Team ${t}`,
    sportProfileId: "football",
    aliases: [],
  }));
  const seasons = teams.flatMap((team) => ["2023", "2024", "2025"].map((label) => ({ localSeasonId: `season_${team.localTeamId}_${label}`, teamId: team.localTeamId, seasonLabel: label })));
  fs.putFile(settingsFile(), JSON.stringify({ version: 1, organizations, teams, seasons, activeTeamId: "team_t0", localOrganizationId: "org_school0" }));
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

it("normalises the settings once when Save Settings stores an edit", async () => {
  const user = userEvent.setup();
  render(<App />);
  const [settingsButton] = screen.getAllByRole("button", { name: "Open Workspace Settings" });
  await waitFor(() => expect(settingsButton).toBeEnabled(), slow);
  await user.click(settingsButton);
  const dialog = await screen.findByRole("dialog", { name: "Workspace Settings" }, slow);
  await user.click(await within(dialog).findByRole("button", { name: "Teams & Seasons" }, slow));
  const school = within(dialog).getByRole("group", { name: "School 2" });
  await user.click(within(school).getAllByRole("button", { name: "Make Active" })[0]!);

  normalizations.count = 0;
  await user.click(within(dialog).getByRole("button", { name: "Save Settings" }));
  expect(await within(dialog).findByText("Workspace Settings saved.", {}, slow)).toBeInTheDocument();
  expect(normalizations.count).toBe(1);
  expect(JSON.parse(fs.fileText(settingsFile()) ?? "").activeTeamId).toBe("team_t2");
});
