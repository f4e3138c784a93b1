// The root component with the game review: opening games from the sidebar and at start-up,
// closing them, choosing a breakdown and the column choices.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { gameOverlayPath } from "../data/gameDataStore";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { gameIdForFolder } from "../records/gameData";
import { App } from "./App";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

const root = "/media/coach/Film";
const libraryStateKey = "morvane.settings";

function storeLibraryState(state: Partial<{ libraryRoots: string[]; lastOpenedGamePath: string }>) {
  localStorage.setItem(
    libraryStateKey,
    JSON.stringify({ version: 4, libraryRoots: [], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: "", ...state }),
  );
}

function putGame(fs: MemoryFs, folder: string, clipCount: number) {
  for (let clip = 1; clip <= clipCount; clip += 1) fs.putFile(`${folder}/Wide - Clip ${String(clip).padStart(3, "0")}.mp4`, "");
}

const films = () => screen.getByRole("navigation", { name: "Library film folders" });

/** Clicks a game of the sidebar once the scan has ended (the entries are disabled while it runs). */
async function openFromSidebar(name: RegExp) {
  await waitFor(() => expect(within(films()).getByRole("button", { name })).toBeEnabled(), slow);
  await userEvent.click(within(films()).getByRole("button", { name }));
}

// The review's code, the spreadsheet reader and the export dialog load on demand; loading them
// once ahead keeps that cost out of the tests' own time.
beforeAll(async () => {
  await Promise.all([
    import("./reviewComposition"),
    import("../review/ReviewView"),
    import("../playlists/PlaylistsRoot"),
    import("../review/EmptyReviewTable"),
    import("../breakdown/spreadsheet"),
    import("../video-export/ExportZiziDialog"),
  ]);
}, 120_000);

/** Waiting for what loads on demand on a busy machine. */
const slow = { timeout: 10_000 };
const busyMachineTimeout = 45_000;

let fs: MemoryFs;
/** What the save dialog answers: a path, or null for Cancel. */
let savePath: string | null;
beforeEach(() => {
  savePath = null;
  localStorage.clear();
  // This computer has closed the tutorial before, so it does not open over the review.
  localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
  vi.spyOn(console, "warn").mockImplementation(() => {});
  fs = installMemoryFs({
    fallback: (cmd) => {
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "set_native_caption_theme") return null;
      if (cmd === "plugin:dialog|save") return savePath;
      throw `Command ${cmd} not found`;
    },
  });
});
afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

describe("App with a game open in the review", () => {
  const game = `${root}/2024-25/1 North`;
  const breakdown = "PLAY #,PLAY TYPE,RESULT\n1,Run,Gain\n2,Pass,Complete\n3,Run,Loss\n";
  const table = () => screen.getByRole("region", { name: "Import review table" });
  const storedLibrary = () => JSON.parse(localStorage.getItem(libraryStateKey) ?? "{}") as { lastOpenedGamePath?: string; recentGames?: { path: string }[] };

  it("opens a game chosen in the sidebar, remembers it, and closes it back to the empty workspace", async () => {
    putGame(fs, game, 3);
    storeLibraryState({ libraryRoots: [root] });
    const { container } = render(<App />);
    await openFromSidebar(/^1 North/);
    expect(await screen.findByRole("heading", { level: 1, name: "1 North" }, slow)).toBeInTheDocument();
    await screen.findByRole("region", { name: "Import review table" }, slow);
    // The first playable row is selected.
    expect(within(table()).getAllByRole("row", { current: true })).toHaveLength(1);
    expect(screen.getByText("No breakdown file found. Review clips now or select a breakdown to populate the table.")).toBeInTheDocument();
    expect(screen.getByRole("group", { name: "Review status: 3 clips" })).toBeInTheDocument();
    expect(container.querySelector("main")).not.toHaveClass("workspace-idle");
    expect(storedLibrary().lastOpenedGamePath).toBe(game);
    expect(storedLibrary().recentGames?.map((entry) => entry.path)).toEqual([game]);

    await userEvent.click(screen.getByRole("button", { name: "Close current game and return to start" }));
    expect(screen.getByRole("heading", { level: 1, name: "Zizi Review" })).toBeInTheDocument();
    expect(await screen.findByText("Add a game to populate the review table.", undefined, slow)).toBeInTheDocument();
    expect(storedLibrary().lastOpenedGamePath).toBe("");
  }, busyMachineTimeout);

  it("reopens the last game quietly at start-up with its season in the header, and forgets it without an error when it is gone", async () => {
    putGame(fs, game, 2);
    fs.putFile(
      fs.appPath(gameOverlayPath(gameIdForFolder(game))),
      JSON.stringify({ version: 1, gameFolderPath: game, gameMetadata: { seasonLabel: "2024" } }),
    );
    storeLibraryState({ libraryRoots: [root], lastOpenedGamePath: game });
    const first = render(<App />);
    expect(await screen.findByRole("heading", { level: 1, name: "1 North" }, slow)).toBeInTheDocument();
    expect(screen.getByText("Season 2024")).toHaveClass("workspace-season");
    expect(await screen.findByRole("group", { name: "Review status: 2 clips" }, slow)).toBeInTheDocument();
    first.unmount();

    storeLibraryState({ libraryRoots: [root], lastOpenedGamePath: `${root}/2024-25/Gone` });
    render(<App />);
    await waitFor(() => expect(storedLibrary().lastOpenedGamePath).toBe(""), slow);
    expect(screen.getByRole("heading", { level: 1, name: "Zizi Review" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  }, busyMachineTimeout);

  it("loads the breakdown chosen in the sidebar among two, and stores a hidden column for this computer", async () => {
    putGame(fs, game, 3);
    fs.putFile(`${game}/early.csv`, "PLAY #,PLAY TYPE\n1,Punt\n");
    fs.putFile(`${game}/late.csv`, breakdown);
    storeLibraryState({ libraryRoots: [root] });
    render(<App />);
    await openFromSidebar(/^1 North/);
    expect(await screen.findByText(/This folder has 2 breakdown files/, undefined, slow)).toBeInTheDocument();

    await userEvent.selectOptions(screen.getByRole("combobox", { name: /Choose breakdown/ }), `${game}/late.csv`);
    expect(await within(table()).findByRole("cell", { name: "Pass" }, slow)).toBeInTheDocument();
    expect(screen.queryByText(/This folder has 2 breakdown files/)).toBeNull();

    // Hiding a column is stored for this computer and holds for the next game.
    await userEvent.click(screen.getByText("Columns"));
    await userEvent.click(screen.getByRole("checkbox", { name: "RESULT" }));
    expect(within(table()).queryByRole("columnheader", { name: /RESULT/ })).toBeNull();
    expect(localStorage.getItem("morvane.columnVisibility")).toContain("result");
  }, busyMachineTimeout);
});

describe("the CSV export of the open game", () => {
  const game = `${root}/2024-25/Week 3`;

  it("writes the rows from the toolbar's menu and says so under Export messages; Cancel writes nothing", async () => {
    putGame(fs, game, 2);
    fs.putFile(`${game}/plays.csv`, "PLAY #,DN,OFF PLAY\n1,1,\"Trips, Right\"\n2,2,Zoom\n");
    storeLibraryState({ libraryRoots: [root] });
    render(<App />);
    await openFromSidebar(/^Week 3/);
    await screen.findByRole("cell", { name: "Zoom" }, slow);

    const exportCsv = async (flavour: string) => {
      await userEvent.click(screen.getByText("Export CSV"));
      await userEvent.click(within(screen.getByRole("menu", { name: "CSV export options" })).getByRole("menuitem", { name: flavour }));
    };
    await exportCsv("Velic Zizi CSV");
    await waitFor(() => expect(screen.queryByRole("menu", { name: "CSV export options" })).toBeNull(), slow);
    expect(fs.fileText("/out/plays.csv")).toBeUndefined();
    expect(screen.queryByRole("region", { name: "Export messages" })).toBeNull();

    fs.putDir("/out");
    savePath = "/out/plays";
    await exportCsv("Hudl-compatible Football CSV");
    const messages = await screen.findByRole("region", { name: "Export messages" }, slow);
    await waitFor(() => expect(messages).toHaveTextContent("Exported 2 rows as Hudl-compatible Football CSV to plays.csv."), slow);
    const lines = fs.fileText("/out/plays.csv")!.split("\r\n");
    expect(lines[0]).toMatch(/^Clip #,PLAY #,ODK,Down,Distance,/);
    expect(lines).toHaveLength(3);
    expect(lines[1]).toContain('"Trips, Right"');
  }, busyMachineTimeout);
});

describe("Export Zizi on the open game", () => {
  const game = `${root}/2024-25/Week 4`;

  it("opens on the current film with Individual Clips and the saved playlists, and its data-only export closes it and writes the CSV", async () => {
    putGame(fs, game, 2);
    fs.putDir("/out");
    fs.putFile(
      fs.appPath("workspace-settings/settings.json"),
      JSON.stringify({ version: 1, globalPlaylists: [{ id: "saved-1", name: "Red zone", items: [] }] }),
    );
    storeLibraryState({ libraryRoots: [root] });
    render(<App />);
    await openFromSidebar(/^Week 4/);
    const exportZizi = await screen.findByRole("button", { name: "Export Zizi" }, slow);
    await waitFor(() => expect(exportZizi).toBeEnabled(), slow);

    await userEvent.click(exportZizi);
    const dialog = await screen.findByRole("dialog", { name: "Export Zizi" }, slow);
    const source = within(dialog).getByRole("combobox", { name: "Export source" });
    expect(source).toHaveValue("current");
    expect(within(source).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Current Zizi — Week 4",
      "Saved Playlist — Red zone",
    ]);
    expect(within(dialog).getByRole("radio", { name: /Individual Clips/ })).toBeChecked();

    savePath = "/out/week4.csv";
    await userEvent.click(within(dialog).getByText("Export data only"));
    await userEvent.click(within(dialog).getByRole("button", { name: "Hudl-compatible Football CSV" }));
    expect(screen.queryByRole("dialog", { name: "Export Zizi" })).toBeNull();
    await waitFor(() => expect(screen.getByRole("region", { name: "Export messages" })).toHaveTextContent("Exported 2 rows as Hudl-compatible Football CSV to week4.csv."), slow);
    expect(fs.fileText("/out/week4.csv")).toMatch(/^Clip #,PLAY #,ODK,Down,/);
  }, busyMachineTimeout);
});
