// The root component with the library sidebar: a review change that the sidebar does not show
// (a selection, Edit Data mode, a cell edit) does not draw it again; one it shows does.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { memo, type ComponentProps } from "react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { gameOverlayPath } from "../data/gameDataStore";
import { gameIdForFolder } from "../records/gameData";
import { oneGameLibraryHooks, northGame as game } from "./oneGameLibraryTesting";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

// Counts the sidebar's renders: the sidebar as the root component uses it, wrapped in a counter
// under the same comparison of its props.
const sidebarRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("../library/LibrarySidebar", async (importOriginal) => {
  const original = await importOriginal<typeof import("../library/LibrarySidebar")>();
  const Inner = original.ZiziLibrarySidebar;
  function CountedSidebar(props: ComponentProps<typeof Inner>) {
    sidebarRenders.count += 1;
    return <Inner {...props} />;
  }
  return { ...original, ZiziLibrarySidebar: memo(CountedSidebar) };
});

const { App } = await import("./App");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);


// The review's and the playlists' code load on demand; loading them once ahead keeps that cost
// out of the test's own time.
beforeAll(async () => {
  await Promise.all([
    import("./reviewComposition"),
    import("../review/ReviewView"),
    import("../playlists/PlaylistsRoot"),
    import("../review/EmptyReviewTable"),
    import("../breakdown/spreadsheet"),
  ]);
}, 120_000);

/** Waiting for what loads on demand on a busy machine. */
const slow = { timeout: 15_000 };
const opening = { timeout: 45_000 };
const busyMachineTimeout = 60_000;

const fs = oneGameLibraryHooks((files) => files.putFile(files.appPath("workspace-settings/settings.json"), JSON.stringify({ version: 1 })));

const films = () => screen.getByRole("navigation", { name: "Library film folders" });
const table = () => screen.getByRole("region", { name: "Import review table" });
/** The table row of a clip, found by its star. */
const rowOf = (clip: number) => within(table()).getByRole("button", { name: `Favorite clip ${clip}` }).closest("tr") as HTMLElement;
const storedOverlay = () => JSON.parse(fs().fileText(fs().appPath(gameOverlayPath(gameIdForFolder(game)))) ?? "null");

describe("App with the library sidebar", () => {
  it("does not draw the sidebar again for a selection, Edit Data mode or a cell edit, and does for a new favourite count", async () => {
    const user = userEvent.setup();
    render(<App />);
    const entry = await within(films()).findByRole("button", { name: /^1 North/ }, slow);
    await waitFor(() => expect(entry).toBeEnabled(), slow);
    await user.click(entry);
    await waitFor(() => expect(within(table()).getByRole("cell", { name: "Pass" })).toBeInTheDocument(), opening);
    // The settings, the game's saved data and the favourites have loaded into the sidebar.
    await screen.findByRole("button", { name: "+ New Playlist" }, slow);
    await waitFor(() => expect(entry).toHaveAttribute("aria-current", "true"), slow);

    sidebarRenders.count = 0;
    await user.click(within(rowOf(2)).getByRole("cell", { name: "Pass" }));
    await waitFor(() => expect(rowOf(2)).toHaveAttribute("aria-current", "true"));
    await user.click(screen.getByRole("button", { name: "Turn on Edit Data mode" }));
    await user.click(within(rowOf(3)).getByText("Run", { selector: ".editable-cell-value" }));
    await user.keyboard("{Control>}a{/Control}Sweep{Enter}");
    await waitFor(() => expect(storedOverlay()?.clips?.["clip-3"]?.fields).toEqual({ "PLAY TYPE": "Sweep" }), slow);
    expect(within(rowOf(3)).getByText("Sweep")).toBeInTheDocument();
    expect(sidebarRenders.count).toBe(0);

    // A star changes the favourite count that the sidebar shows.
    await user.click(within(rowOf(2)).getByRole("button", { name: "Favorite clip 2" }));
    await waitFor(() => expect(screen.getByRole("button", { name: /^All\s*\d+$/ })).toHaveTextContent("1"), slow);
    expect(sidebarRenders.count).toBeGreaterThan(0);
  }, busyMachineTimeout);
});
