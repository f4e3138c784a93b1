import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { WorkspaceSettings } from "../records/workspaceSettings";
import { gameIdForFolder } from "../records/gameData";
import { gameOverlayPath } from "../data/gameDataStore";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { readPostedCall } from "../shell/fakeHost";
import type { GuidedTourServices } from "./services";
import { composeAppServices } from "./services";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

// The start-up's season reconciliation of every composition goes through this fake, which runs
// the real one unless a test says otherwise.
const fakes = vi.hoisted(() => ({
  reconcileAllGameSeasons: null as unknown as Mock<(real: () => Promise<WorkspaceSettings>) => Promise<WorkspaceSettings>>,
}));

vi.mock("./services", async (importOriginal) => {
  const original = await importOriginal<typeof import("./services")>();
  return {
    ...original,
    composeAppServices: () => {
      const services = original.composeAppServices();
      const real = services.seasons.reconcileAllGameSeasons;
      return { ...services, seasons: { ...services.seasons, reconcileAllGameSeasons: () => fakes.reconcileAllGameSeasons(real) } };
    },
  };
});

const { App } = await import("./App");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

const root = "/media/coach/Film";
const libraryStateKey = "morvane.settings";

function storeLibraryState(state: Partial<{ libraryRoots: string[]; sidebarCollapsed: boolean; lastOpenedGamePath: string }>) {
  localStorage.setItem(
    libraryStateKey,
    JSON.stringify({ version: 4, libraryRoots: [], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: "", ...state }),
  );
}

function putGame(fs: MemoryFs, folder: string, clipCount: number, extra: string[] = []) {
  for (let clip = 1; clip <= clipCount; clip += 1) {
    fs.putFile(`${folder}/Wide - Clip ${String(clip).padStart(3, "0")}.mp4`, "");
  }
  for (const name of extra) fs.putFile(`${folder}/${name}`, "");
}

const settingsFile = (fs: MemoryFs) => fs.appPath("workspace-settings/settings.json");

/** A settings file with one organization and one team of that name, which is the active team. */
function putSettingsWithActiveTeam(fs: MemoryFs, teamName: string) {
  fs.putFile(
    settingsFile(fs),
    JSON.stringify({
      version: 1,
      organizations: [{ localOrganizationId: "org_larkfen", displayName: "Larkfen" }],
      teams: [{ localTeamId: "team_active", localOrganizationId: "org_larkfen", displayName: teamName }],
      activeTeamId: "team_active",
    }),
  );
}
const snapshotFiles = (fs: MemoryFs) => fs.filesIn(fs.appPath("metadata-snapshots"));

let fs: MemoryFs;
let nativeCalls: string[];
/** The folders the open dialog answers, in order; null (Cancel) once they run out. */
let dialogAnswers: string[];
let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  fakes.reconcileAllGameSeasons = vi.fn((real) => real());
  localStorage.clear();
  nativeCalls = [];
  dialogAnswers = [];
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  fs = installMemoryFs({
    fallback: (cmd, args) => {
      nativeCalls.push(cmd);
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "choose_ffmpeg") return { status: "available", message: "FFmpeg is ready.", ffmpegPath: "/usr/bin/ffmpeg" };
      if (cmd === "create_game_folder") {
        const { libraryRoot, seasonName, gameName } = args.args as Record<string, string>;
        const path = `${libraryRoot}/${seasonName}/${gameName}`;
        fs.putFile(`${path}/Wide - Clip 001.mp4`, "");
        return path;
      }
      if (cmd === "set_native_caption_theme") return null;
      if (cmd === "plugin:dialog|open") return dialogAnswers.shift() ?? null;
      if (cmd === "plugin:app|version") return "1.0.1-beta.7";
      throw `Command ${cmd} not found`;
    },
  });
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

// The backup code loads on first use; loaded once here, so a test's start-up snapshot is written
// within that test and never into the next one's file system.
beforeAll(async () => {
  await import("../data/backups");
});

describe("App on first run", () => {
  it("shows the empty workspace with its disabled review tools and the getting-started section", async () => {
    const { container } = render(<App />);
    expect(screen.getByRole("heading", { level: 1, name: "Zizi Review" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Close current game and return to start" })).toBeNull();
    const toolbar = screen.getByRole("region", { name: "Review toolbar" });
    expect(within(toolbar).getByText("No film loaded. Add a game to review clips.")).toBeInTheDocument();
    expect(within(toolbar).getByLabelText("Review status: no film loaded")).toBeInTheDocument();
    for (const name of ["Save selected", "Save visible", "Clear selected", "Clear filters", "Columns", "Export CSV", "Edit Data"]) {
      expect(within(toolbar).getByRole("button", { name })).toBeDisabled();
    }
    const sport = within(toolbar).getByRole("combobox", { name: "Sport profile" });
    expect(sport).toHaveValue("football");
    expect(within(sport).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Football",
      "Soccer",
      "Basketball",
      "Volleyball",
      "Generic",
    ]);
    expect(within(toolbar).getByRole("searchbox", { name: "Search rows" })).toBeDisabled();
    const gettingStarted = screen.getByRole("region", { name: "Getting started" });
    expect(within(gettingStarted).getByRole("heading", { name: "Add film to get started" })).toBeInTheDocument();
    expect(container.querySelector("main")).toHaveClass("workspace-main", "workspace-idle");
    expect(screen.getByText("No libraries added yet.")).toBeInTheDocument();
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    // Nothing is saved yet: no snapshot, and the settings file is not written by loading it.
    expect(snapshotFiles(fs)).toEqual([]);
    expect(fs.fileText(settingsFile(fs))).toBeUndefined();
    expect(nativeCalls).toContain("get_video_export_status");
  });

  it("takes the start-up snapshot once per run and loads the settings, then reconciles seasons", async () => {
    fs.putFile(settingsFile(fs), JSON.stringify({ version: 1, workspace: { organizationName: "Larkfen" } }));
    // One run: the services are composed once and the root component is mounted again over them.
    const services = composeAppServices();
    const first = render(<App services={services} />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(snapshotFiles(fs)).toHaveLength(1));
    const snapshot = JSON.parse(fs.fileText(snapshotFiles(fs)[0])!);
    expect(snapshot.reason).toBe("startup");
    expect(snapshot.workspaceSettings.workspace.organizationName).toBe("Larkfen");
    first.unmount();

    render(<App services={services} />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalledTimes(2));
    expect(snapshotFiles(fs)).toHaveLength(1);
  });

  it("only logs a failed season reconciliation", async () => {
    fakes.reconcileAllGameSeasons.mockRejectedValueOnce(new Error("Could not load workspace settings"));
    render(<App />);
    await waitFor(() =>
      expect(warn).toHaveBeenCalledWith("Historical season reconciliation deferred", "Could not load workspace settings"),
    );
    expect(screen.getByText("No film loaded. Add a game to review clips.")).toBeInTheDocument();
  });

  it("saves a chosen FFmpeg in the workspace settings", async () => {
    const services = composeAppServices();
    const { videoExportStatusStore } = services;
    render(<App services={services} />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    await act(async () => {
      await videoExportStatusStore.choose();
    });
    expect(videoExportStatusStore.getSnapshot().status).toBe("available");
    expect(JSON.parse(fs.fileText(settingsFile(fs))!).export.customFfmpegPath).toBe("/usr/bin/ffmpeg");
  });
});

function fakeTour(handled: boolean): GuidedTourServices {
  return {
    hasHandledTutorial: () => handled,
    markTutorialHandled: () => true,
    shouldAutoOpenTutorial: (state) =>
      state.isAppShellReady &&
      !state.hasAttemptedAutoOpen &&
      !state.hasHandledFirstRunTutorial &&
      !state.isTutorialOpen &&
      !state.hasBlockingDialogOpen,
    stepCount: 15,
  };
}

/** Holds back the listing of one folder until the returned function is called. */
function holdListing(folder: string): () => void {
  const handler = (globalThis as unknown as { webkit: { messageHandlers: { velic: { postMessage(text: string): void } } } })
    .webkit.messageHandlers.velic;
  const post = handler.postMessage.bind(handler);
  const held: string[] = [];
  handler.postMessage = (text: string) => {
    const { cmd, args } = readPostedCall(text);
    if (cmd === "plugin:fs|read_dir" && args.path === folder) held.push(text);
    else post(text);
  };
  return () => {
    handler.postMessage = post;
    for (const text of held) post(text);
  };
}

describe("the guided tour on first run", () => {
  it("opens by itself once the settings are loaded and the start-up scan has ended", async () => {
    fs.putDir(root);
    storeLibraryState({ libraryRoots: [root] });
    const finishScan = holdListing(root);
    const { container } = render(<App services={{ ...composeAppServices(), guidedTour: fakeTour(false) }} />);
    const main = container.querySelector("main")!;
    // The start-up jobs run after the first paint, so their state reaches the page a render later.
    await waitFor(() => {
      expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled();
      expect(screen.getByText("Scanning film folders...")).toBeInTheDocument();
    });
    expect(main).toHaveClass("workspace-idle");
    finishScan();
    await waitFor(() => expect(main).not.toHaveClass("workspace-idle"));
  });

  it("walks a new user through the fifteen steps with the Add Game(s) preview, and remembers the finish", async () => {
    const { unmount } = render(<App />);
    const tour = await screen.findByRole("dialog", { name: "Velic Zizi Tutorial" });
    expect(tour).toHaveTextContent("Step 1 of 15");
    await userEvent.click(within(tour).getByRole("button", { name: "Next" }));
    expect(within(tour).getByRole("heading", { name: "Set Up Your Organization and Team" })).toBeInTheDocument();
    await userEvent.click(within(tour).getByRole("button", { name: "Next" }));
    expect(screen.queryByRole("region", { name: "Tutorial preview of Add Game(s) Review" })).toBeNull();
    await userEvent.click(within(tour).getByRole("button", { name: "Next" }));
    expect(tour).toHaveTextContent("Step 4 of 15");
    expect(screen.getByRole("region", { name: "Tutorial preview of Add Game(s) Review" })).toBeInTheDocument();
    for (let step = 5; step <= 15; step += 1) await userEvent.click(within(tour).getByRole("button", { name: "Next" }));
    expect(screen.queryByRole("region", { name: "Tutorial preview of Add Game(s) Review" })).toBeNull();
    expect(tour).toHaveTextContent("Step 15 of 15");
    await userEvent.click(within(tour).getByRole("button", { name: "Finish" }));
    expect(screen.queryByRole("dialog", { name: "Velic Zizi Tutorial" })).toBeNull();
    expect(localStorage.getItem("velicZizi.tutorial.firstRunHandled")).toBe("true");

    unmount();
    render(<App />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalledTimes(2));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByRole("dialog", { name: "Velic Zizi Tutorial" })).toBeNull();
  }, 40_000);

  it("stays closed once it has been handled on this computer", async () => {
    const { container } = render(<App services={{ ...composeAppServices(), guidedTour: fakeTour(true) }} />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(container.querySelector("main")).toHaveClass("workspace-idle");
  });
});

const films = () => screen.getByRole("navigation", { name: "Library film folders" });

describe("App with saved library folders", () => {
  // This computer has closed the tutorial before, so it does not open over these flows.
  beforeEach(() => localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true"));

  it("scans them at start-up and warns about the unavailable ones", async () => {
    storeLibraryState({ libraryRoots: [root], sidebarCollapsed: true });
    const { container } = render(<App />);
    expect(container.firstElementChild).toHaveClass("app-shell", "sidebar-collapsed");
    expect(screen.getByRole("heading", { name: "Open a game from the Library" })).toBeInTheDocument();
    const warning = await screen.findByText("All 1 saved library folder is unavailable.");
    expect(warning.closest(".first-run-warning")).toHaveAttribute("data-tone", "warning");
    expect(fs.log).toContainEqual({ command: "read_dir", path: root });
  });

  it("lists the games of a stored library folder grouped by season, with the team of the loaded settings", async () => {
    putGame(fs, `${root}/2024-25/1 North`, 3, ["plays.xlsx"]);
    putGame(fs, `${root}/2024-25/2 South`, 2);
    putGame(fs, `${root}/2023-24/5 East`, 1);
    putSettingsWithActiveTeam(fs, "Varsity");
    storeLibraryState({ libraryRoots: [root] });
    render(<App />);

    expect(await screen.findByText("1 library folder - 1 ready film folder - 2 clips-only")).toBeInTheDocument();
    // Once the settings are loaded the sidebar shows the active team's film, and no game is assigned to it yet.
    expect(
      await screen.findByText("No film for Varsity yet. Use Add Game(s) to add film for this team, or switch Library view to All Teams."),
    ).toBeInTheDocument();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose Library Zizi team view" }), "all");

    expect(screen.getByRole("combobox", { name: "Choose Library Zizi season" })).toHaveValue("2024-25");
    expect(within(films()).getByRole("button", { name: /^1 North/ })).toBeInTheDocument();
    expect(within(films()).getByRole("button", { name: /^2 South/ })).toBeInTheDocument();
    expect(within(films()).queryByRole("button", { name: /^5 East/ })).toBeNull();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose Library Zizi season" }), "2023-24");
    expect(within(films()).getByRole("button", { name: /^5 East/ })).toBeInTheDocument();
  });

  it("opens the Create Game Folder dialog from the sidebar and lists the created folder", async () => {
    putGame(fs, `${root}/2024-25/1 North`, 2);
    storeLibraryState({ libraryRoots: [root] });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<App />);
    await screen.findByText("1 library folder - 0 ready film folders - 1 clips-only");

    await userEvent.click(screen.getByRole("button", { name: "New Folder" }));
    const dialog = await screen.findByRole("dialog", { name: "Create Game Folder" });
    expect(within(dialog).getByRole("combobox", { name: "Library folder" })).toHaveValue(root);
    // The dialog takes the focus in an effect after its first frame.
    await waitFor(() => expect(within(dialog).getByLabelText("Season")).toHaveFocus());
    await userEvent.type(within(dialog).getByLabelText("Season"), "2025-26");
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Game name" }), "1 Central");
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Folder" }));
    await screen.findAllByText("Folder created. Add clips named like Clip 001.mp4, then refresh libraries.");
    expect(nativeCalls).toContain("create_game_folder");

    // The dialog blocks the window's keys; Escape closes it.
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "Create Game Folder" })).toBeNull();
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Choose Library Zizi season" }), "2025-26");
    expect(within(films()).getByRole("button", { name: /^1 Central/ })).toBeInTheDocument();
  });

  it("groups a game by its saved details and offers its saved playlists", async () => {
    const game = `${root}/Misc/Larkfen tape`;
    putGame(fs, game, 2, ["plays.csv"]);
    putGame(fs, `${root}/2024-25/2 South`, 1);
    fs.putFile(
      fs.appPath(gameOverlayPath(gameIdForFolder(game))),
      JSON.stringify({
        version: 1,
        gameFolderPath: game,
        gameMetadata: { seasonLabel: "2022", opponent: "Central", gameDate: "2022-09-02", ziziCategory: "game", ourTeam: "Hawks" },
        playlists: [{ id: "p1", name: "Red zone", createdAt: "2022-09-03T00:00:00.000Z", updatedAt: "2022-09-03T00:00:00.000Z", clipIds: ["clip-1"] }],
      }),
    );
    putSettingsWithActiveTeam(fs, "Hawks");
    storeLibraryState({ libraryRoots: [root] });
    render(<App />);

    // The saved team puts the game under the active team; the other game has no team.
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Choose Library Zizi team view" })).toHaveValue("active"));
    const season = await screen.findByRole("combobox", { name: "Choose Library Zizi season" });
    await waitFor(() => expect(within(season).queryByRole("option", { name: "2024-25" })).toBeNull());
    await waitFor(() => expect(within(season).getByRole("option", { name: "2022" })).toBeInTheDocument());
    await userEvent.selectOptions(season, "2022");
    const entry = within(films()).getByRole("button", { name: /^Central/ });
    expect(entry).toHaveAttribute("title", game);
    await userEvent.click(within(films()).getByRole("button", { name: "Show game playlists" }));
    expect(within(films()).getByRole("button", { name: /Red zone/ })).toBeInTheDocument();
  });
});

describe("adding games and editing film details", () => {
  it("adds the reviewed games of a picked folder to the library, then moves a film by its edited details", async () => {
    const season = `${root}/2024 Football`;
    putGame(fs, `${season}/2024-09-06 vs Central`, 2, ["plays.csv"]);
    putGame(fs, `${season}/2024-09-13 at North`, 2);
    dialogAnswers = [root];
    render(<App />);

    const gettingStarted = screen.getByRole("region", { name: "Getting started" });
    await userEvent.click(within(gettingStarted).getByRole("button", { name: "Add film from a folder" }));
    // The dialogs load on first opening.
    const review = await screen.findByRole("dialog", { name: "Add Game(s) Review" }, { timeout: 5000 });
    expect(within(review).getByRole("status")).toHaveTextContent("2 detected2 ready0 excluded");
    await userEvent.click(within(review).getByRole("button", { name: "Add 2 Ready Zizi" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Add Game(s) Review" })).toBeNull());
    await screen.findAllByText("Added 2 new zizi folders to Library Zizi.");
    const saved = JSON.parse(fs.fileText(fs.appPath(gameOverlayPath(gameIdForFolder(`${season}/2024-09-13 at North`))))!);
    expect(saved.gameMetadata).toMatchObject({ sportProfileId: "football", seasonLabel: "2024", opponent: "North", homeAwayNeutral: "away" });
    expect(JSON.parse(localStorage.getItem(libraryStateKey)!).libraryRoots).toEqual([root]);

    const seasonPicker = await screen.findByRole("combobox", { name: "Choose Library Zizi season" });
    await waitFor(() => expect(within(seasonPicker).getByRole("option", { name: "2024" })).toBeInTheDocument());
    const details = within(films()).getByRole("button", { name: /Edit details for .*North/ });
    await waitFor(() => expect(details).toBeEnabled());
    await userEvent.click(details);
    const editor = await screen.findByRole("dialog", { name: "Edit Zizi Details" }, { timeout: 5000 });
    await userEvent.selectOptions(within(editor).getByLabelText("Season"), "2021");
    await userEvent.click(within(editor).getByRole("button", { name: "Save Details" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Edit Zizi Details" })).toBeNull());
    await screen.findAllByText("Zizi details saved. Source files were not changed.");
    await waitFor(() => expect(within(seasonPicker).getByRole("option", { name: "2021" })).toBeInTheDocument());
  });
});

describe("Settings > Help and About", () => {
  it("checks for updates, shows the help and the installed version, and starts the tutorial again", async () => {
    localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
    render(<App />);
    await waitFor(() => expect(fakes.reconcileAllGameSeasons).toHaveBeenCalled());
    await userEvent.click(screen.getAllByRole("button", { name: "Open Workspace Settings" })[0]);
    const dialog = await screen.findByRole("dialog", { name: "Workspace Settings" }, { timeout: 10_000 });
    await userEvent.click(await within(dialog).findByRole("button", { name: "Help" }, { timeout: 10_000 }));

    const updates = within(dialog).getByRole("heading", { name: "Velic Zizi Updates" }).closest("section")!;
    expect(updates).toHaveTextContent("Current version: 1.0.1-beta.7");
    expect(within(dialog).getByRole("region", { name: "Keyboard Shortcuts" })).toHaveAttribute("data-tour-id", "keyboard-shortcuts");
    // This build carries no update key: the check says so and sends nothing.
    await userEvent.click(within(updates).getByRole("button", { name: "Check for Updates" }));
    expect(await within(updates).findByText("Updates are not configured for this build. Contact Velic Zizi support.")).toBeInTheDocument();
    expect(nativeCalls.filter((cmd) => cmd.startsWith("plugin:updater"))).toEqual([]);

    await userEvent.click(within(dialog).getByRole("button", { name: "About" }));
    expect(within(dialog).getByRole("region", { name: "About Velic Zizi" })).toHaveTextContent("Installed version: 1.0.1-beta.7");

    await userEvent.click(within(dialog).getByRole("button", { name: "Help" }));
    await userEvent.click(within(dialog).getByRole("button", { name: /Start Tutorial/ }));
    const tour = await screen.findByRole("dialog", { name: "Velic Zizi Tutorial" });
    expect(tour).toHaveTextContent("Step 1 of 15");
    expect(screen.queryByRole("dialog", { name: "Workspace Settings" })).toBeNull();
  }, 40_000);
});
