// Start-up reads each game's saved data once: the recovery snapshot, the season merge, the
// sidebar's summaries and the favourites' clip index share one read of every data file.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it } from "vitest";
import { gameOverlayPath } from "../data/gameDataStore";
import { gameIdForFolder } from "../records/gameData";
import { libraryRoot, northGame, oneGameLibraryHooks } from "./oneGameLibraryTesting";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

const { App } = await import("./App");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

// The page fetches these ahead once it is up; loaded here first, none is still arriving when the test ends.
beforeAll(async () => {
  await Promise.all([
    import("./reviewComposition"),
    import("../player/PlaybackArea"),
    import("../playlists/PlaylistsRoot"),
    import("../library/CreateGameFolderDialog"),
    import("../data/backups"),
  ]);
}, 120_000);

const slow = { timeout: 20_000 };
const busyMachineTimeout = 90_000;
const southGame = `${libraryRoot}/2024-25/2 South`;
const plainGame = `${libraryRoot}/2024-25/3 East`;

function savedData(folder: string, displayName: string, clips: Record<string, unknown> = {}) {
  return JSON.stringify({ version: 1, gameFolderPath: folder, gameMetadata: { displayName, ourTeam: "Eagles", seasonLabel: "2031-32" }, clips });
}

const fs = oneGameLibraryHooks((files) => {
  files.putFile(
    files.appPath("workspace-settings/settings.json"),
    JSON.stringify({
      version: 1,
      organizations: [{ localOrganizationId: "org_lincoln", displayName: "Lincoln High School" }],
      teams: [{ localTeamId: "team_eagles", localOrganizationId: "org_lincoln", displayName: "Eagles", sportProfileId: "football" }],
    }),
  );
  for (let clip = 1; clip <= 2; clip += 1) {
    files.putFile(`${southGame}/Wide - Clip 00${clip}.mp4`, "");
    files.putFile(`${plainGame}/Wide - Clip 00${clip}.mp4`, "");
  }
  files.putFile(files.appPath(gameOverlayPath(gameIdForFolder(northGame))), savedData(northGame, "North Saved"));
  files.putFile(
    files.appPath(gameOverlayPath(gameIdForFolder(southGame))),
    savedData(southGame, "South Saved", { "clip-1": { clipNumber: 1, favorite: true } }),
  );
});

const films = () => screen.getByRole("navigation", { name: "Library film folders" });
const dataFile = (folder: string) => fs().appPath(gameOverlayPath(gameIdForFolder(folder)));
const callsOn = (command: string, path: string) => fs().log.filter((call) => call.command === command && call.path === path).length;

describe("App start-up", () => {
  it("reads each game's data file once for the snapshot, the season merge, the sidebar and the favourites", async () => {
    render(<App />);
    // The sidebar shows the saved names, the favourite is counted, the snapshot is written and
    // the saved season has reached the settings.
    await within(films()).findByRole("button", { name: /^North Saved/ }, slow);
    await within(films()).findByRole("button", { name: /^South Saved/ }, slow);
    await waitFor(() => expect(screen.getByRole("button", { name: /^All/ })).toHaveTextContent("1"), slow);
    await waitFor(() => expect(fs().filesIn(fs().appPath("metadata-snapshots"))).toHaveLength(1), slow);
    await waitFor(() => expect(fs().fileText(fs().appPath("workspace-settings/settings.json"))).toContain("2031-32"), slow);

    for (const folder of [northGame, southGame]) {
      expect(callsOn("read_text_file", dataFile(folder)), folder).toBe(1);
      expect(callsOn("exists", dataFile(folder)), folder).toBe(0);
    }
    // A game without a data file is answered from the one listing of the folder.
    expect(callsOn("exists", dataFile(plainGame))).toBe(0);
    expect(callsOn("read_text_file", dataFile(plainGame))).toBe(0);
    expect(callsOn("read_dir", fs().appPath("game-data"))).toBe(1);
  }, busyMachineTimeout);

  it("lists and reads the data files again on Refresh", async () => {
    const user = userEvent.setup();
    render(<App />);
    await within(films()).findByRole("button", { name: /^South Saved/ }, slow);
    await waitFor(() => expect(screen.getByRole("button", { name: /^All/ })).toHaveTextContent("1"), slow);
    const before = callsOn("read_text_file", dataFile(southGame));
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    await waitFor(() => expect(callsOn("read_text_file", dataFile(southGame))).toBeGreaterThan(before), slow);
    expect(callsOn("read_dir", fs().appPath("game-data"))).toBe(2);
  }, busyMachineTimeout);
});
