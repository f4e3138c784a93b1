// The root component with the playlists: a cutup saved from the review toolbar, edited from its
// bar and picked again in the sidebar; a star that reaches the Favorites; a saved playlist filled
// through a row's "Add to Playlist"; and the Export Zizi dialog opened on either kind of playlist.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it } from "vitest";
import { gameOverlayPath } from "../data/gameDataStore";
import { gameIdForFolder } from "../records/gameData";
import { App } from "./App";

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);
import { oneGameLibraryHooks, libraryRoot as root, northGame as game } from "./oneGameLibraryTesting";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";


// The review's and the playlists' code, and the export dialog, load on demand; loading them once
// ahead keeps that cost out of the tests' own time.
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
const slow = { timeout: 15_000 };
/** The first opening of a test file also loads the player's code. */
const opening = { timeout: 45_000 };
const busyMachineTimeout = 60_000;

const fs = oneGameLibraryHooks();

const films = () => screen.getByRole("navigation", { name: "Library film folders" });
const table = () => screen.getByRole("region", { name: "Import review table" });
const storedOverlay = () => JSON.parse(fs().fileText(fs().appPath(gameOverlayPath(gameIdForFolder(game)))) ?? "null");
const storedSettings = () => JSON.parse(fs().fileText(fs().appPath("workspace-settings/settings.json")) ?? "null");

/** The PLAY # of each row the review table shows, in order. */
function shownPlays(): string[] {
  const headers = within(table()).getAllByRole("columnheader").map((header) => header.textContent?.trim() ?? "");
  const column = headers.findIndex((text) => text === "Play #");
  expect(column, headers.join("|")).toBeGreaterThanOrEqual(0);
  return [...table().querySelectorAll("tbody tr.review-row")].map((row) => row.children[column]?.textContent?.trim() ?? "");
}

/** Clicks the row of a play in the review table (selecting it). */
async function selectPlay(user: ReturnType<typeof userEvent.setup>, play: string) {
  const index = shownPlays().indexOf(play);
  expect(index).toBeGreaterThanOrEqual(0);
  await user.click(table().querySelectorAll<HTMLElement>("tbody tr.review-row")[index]!.children[3] as HTMLElement);
  await waitFor(() => expect(table().querySelectorAll("tbody tr.review-row")[index]).toHaveAttribute("aria-current", "true"));
}

/** Opens the game from the sidebar once the scan has ended, and waits for its table. */
async function openGame(user: ReturnType<typeof userEvent.setup>) {
  render(<App />);
  const entry = await within(films()).findByRole("button", { name: /^1 North/ }, slow);
  await waitFor(() => expect(entry).toBeEnabled(), slow);
  await user.click(entry);
  // The empty workspace's table stands in until the review's view has loaded: wait for the game's rows.
  await waitFor(() => expect(within(table()).getByRole("cell", { name: "Pass" })).toBeInTheDocument(), opening);
}

describe("App with per-game playlists", () => {
  it("saves the rows a search leaves from the toolbar, lists the cutup in the sidebar at once, and picking it there shows its clips in its order", async () => {
    const user = userEvent.setup();
    await openGame(user);
    await user.type(screen.getByRole("searchbox", { name: "Search rows" }), "Run");
    await waitFor(() => expect(shownPlays()).toEqual(["1", "3", "4"]));

    await user.click(screen.getByRole("button", { name: "Save visible" }));
    const prompt = await screen.findByRole("dialog", { name: "Name playlist" });
    const name = within(prompt).getByRole("textbox", { name: "Playlist name" });
    expect(name).toHaveValue("Playlist 1");
    await user.clear(name);
    await user.type(name, "Runs{Enter}");
    expect(await screen.findByRole("region", { name: "Playlist messages" }, slow)).toHaveTextContent("Playlist saved.");
    await waitFor(() => expect(storedOverlay()?.playlists).toEqual([expect.objectContaining({ name: "Runs", clipIds: ["clip-1", "clip-3", "clip-4"] })]), slow);

    // The bar edits the active cutup: play 4 moves to the front.
    await user.clear(screen.getByRole("searchbox", { name: "Search rows" }));
    await selectPlay(user, "4");
    const bar = screen.getByRole("region", { name: "Playlist editor" });
    expect(within(bar).getByText("3 of 3")).toBeInTheDocument();
    await user.click(within(bar).getByRole("button", { name: "Move up" }));
    await user.click(within(bar).getByRole("button", { name: "Move up" }));
    await waitFor(() => expect(storedOverlay()?.playlists[0].clipIds).toEqual(["clip-4", "clip-1", "clip-3"]), slow);
    expect(within(bar).getByRole("button", { name: "Move up" })).toBeDisabled();

    // The sidebar lists the cutup under its game; "Full Game" shows every row again, the cutup only its own.
    await user.click(within(films()).getByRole("button", { name: "Show game playlists" }));
    const cutup = within(films()).getByRole("button", { name: /^Runs/ });
    expect(cutup).toHaveTextContent("3 clips");
    await user.click(within(films()).getByRole("button", { name: /^Full Game/ }));
    await waitFor(() => expect(shownPlays()).toEqual(["1", "2", "3", "4"]));
    expect(screen.queryByRole("region", { name: "Playlist editor" })).toBeInTheDocument();
    await user.click(cutup);
    await waitFor(() => expect(shownPlays()).toEqual(["4", "1", "3"]));
  }, busyMachineTimeout);

  it("keeps a new cutup in the sidebar when the Favorites open another game in the background", async () => {
    const other = `${root}/2024-25/2 South`;
    for (let clip = 1; clip <= 2; clip += 1) fs().putFile(`${other}/Wide - Clip 00${clip}.mp4`, "");
    fs().putFile(
      fs().appPath(gameOverlayPath(gameIdForFolder(other))),
      JSON.stringify({ version: 1, gameFolderPath: other, clips: { "clip-2": { clipNumber: 2, favorite: true } } }),
    );
    const user = userEvent.setup();
    await openGame(user);
    await user.click(screen.getByRole("button", { name: "Save visible" }));
    await user.type(within(await screen.findByRole("dialog", { name: "Name playlist" })).getByRole("textbox", { name: "Playlist name" }), "{Enter}");
    await waitFor(() => expect(storedOverlay()?.playlists).toHaveLength(1), slow);

    // The only favourite is the other game's: playing it opens that game behind the Favorites.
    const favorites = screen.getByRole("button", { name: /^All\s*\d+$/ });
    await waitFor(() => expect(favorites).toHaveTextContent("1"), slow);
    await user.click(favorites);
    expect(await screen.findByRole("heading", { level: 1, name: "2 South" }, slow)).toBeInTheDocument();
    const north = within(films()).getByRole("button", { name: /^1 North/ }).closest(".library-game") as HTMLElement;
    await user.click(within(north).getByRole("button", { name: "Show game playlists" }));
    expect(within(north).getByRole("button", { name: /^Playlist 1/ })).toHaveTextContent("4 clips");
  }, busyMachineTimeout);

  it("lists the open game's cutups after the saved playlists in the Export Zizi dialog, opened from the bar on the cutup as a single video", async () => {
    fs().putFile(
      fs().appPath("workspace-settings/settings.json"),
      JSON.stringify({ version: 1, globalPlaylists: [{ id: "saved-1", name: "Red zone", items: [] }] }),
    );
    fs().putFile(
      fs().appPath(gameOverlayPath(gameIdForFolder(game))),
      JSON.stringify({ version: 1, gameFolderPath: game, playlists: [{ id: "cutup-1", name: "Goal line", clipIds: ["clip-2", "clip-1"] }] }),
    );
    const user = userEvent.setup();
    await openGame(user);
    await user.click(within(films()).getByRole("button", { name: "Show game playlists" }));
    await user.click(within(films()).getByRole("button", { name: /^Goal line/ }));
    await waitFor(() => expect(shownPlays()).toEqual(["2", "1"]));

    await user.click(within(screen.getByRole("region", { name: "Playlist editor" })).getByRole("button", { name: "Export Zizi" }));
    const dialog = await screen.findByRole("dialog", { name: "Export Zizi" }, slow);
    const source = within(dialog).getByRole("combobox", { name: "Export source" });
    expect(source).toHaveValue("game:cutup-1");
    expect(within(source).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Current Zizi — 1 North",
      "Saved Playlist — Red zone",
      "Saved Playlist — Goal line (current film)",
    ]);
    expect(within(dialog).getByRole("radio", { name: /^Single Video/ })).toBeChecked();
  }, busyMachineTimeout);
});

describe("App with the Favorites and saved playlists", () => {
  it("shows a clip starred in the table in the Favorites, and a star taken off there leaves the list and the file", async () => {
    const user = userEvent.setup();
    await openGame(user);
    await user.click(within(table()).getByRole("button", { name: "Favorite clip 2" }));
    await waitFor(() => expect(storedOverlay()?.clips?.["clip-2"]?.favorite).toBe(true), slow);
    const favorites = screen.getByRole("button", { name: /^All\s*\d+$/ });
    await waitFor(() => expect(favorites).toHaveTextContent("1"), slow);

    await user.click(favorites);
    const view = await screen.findByRole("region", { name: "All Favorites" }, slow);
    const row = await within(view).findByRole("row", { name: "1 North: Clip 2 · Play 2" }, slow);
    expect(row).toHaveAttribute("aria-current", "true");
    expect(screen.queryByRole("region", { name: "Import review table" })).toBeNull();

    await user.click(within(row).getByRole("button", { name: "Remove clip 2 from favorites" }));
    expect(await within(view).findByText("No favorite clips yet.")).toBeInTheDocument();
    await waitFor(() => expect(storedOverlay()?.clips?.["clip-2"]?.favorite ?? false).toBe(false), slow);
    expect(favorites).toHaveTextContent("0");

    // The open game picked in the sidebar leaves the Favorites for its review.
    await user.click(within(films()).getByRole("button", { name: /^1 North/ }));
    await waitFor(() => expect(within(table()).getByRole("cell", { name: "Pass" })).toBeInTheDocument(), slow);
    expect(screen.queryByRole("region", { name: "All Favorites" })).toBeNull();
  }, busyMachineTimeout);

  it("adds a row to a new saved playlist through its actions menu, lists it in the sidebar and opens it with its Export Zizi on it", async () => {
    fs().putFile(fs().appPath("workspace-settings/settings.json"), JSON.stringify({ version: 1 }));
    const user = userEvent.setup();
    await openGame(user);
    await user.click(within(table()).getByRole("button", { name: "Actions for clip 3" }));
    await user.click(await screen.findByRole("menuitem", { name: "Add to Playlist" }));
    const dialog = await screen.findByRole("dialog", { name: "Add to Playlist" });
    await user.click(within(dialog).getByRole("button", { name: "New Playlist..." }));
    await user.type(within(dialog).getByRole("textbox", { name: "Playlist name" }), "Third downs");
    await user.click(within(dialog).getByRole("button", { name: "Save Playlist" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: /Playlist/ })).toBeNull(), slow);
    expect(screen.getByText("Added to playlist.")).toHaveClass("global-playlist-status");
    const saved = storedSettings().globalPlaylists;
    expect(saved).toEqual([expect.objectContaining({ name: "Third downs", items: [{ gamePath: game, clipId: "clip-3" }] })]);

    const entry = screen.getByRole("button", { name: /^Third downs\s*\d+$/ });
    expect(entry).toHaveTextContent("1");
    await user.click(entry);
    const view = await screen.findByRole("region", { name: "User playlist" }, slow);
    expect(within(view).getByRole("heading", { name: "Third downs" })).toBeInTheDocument();
    await within(view).findByRole("row", { name: "1 North: Clip 3 · Play 3" }, slow);

    await user.click(within(view).getByRole("button", { name: "Export Zizi" }));
    const exportDialog = await screen.findByRole("dialog", { name: "Export Zizi" }, slow);
    expect(within(exportDialog).getByRole("combobox", { name: "Export source" })).toHaveValue(saved[0].id);
    expect(within(exportDialog).getByRole("radio", { name: /^Single Video/ })).toBeChecked();
  }, busyMachineTimeout);
});
