// What a change in the review renders of the whole page: the root component (counted through the
// workspace it renders each time) and the table's rows.
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { memo, type ComponentProps } from "react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { northGame, oneGameLibraryHooks } from "./oneGameLibraryTesting";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

const renders = vi.hoisted(() => ({ root: 0, rows: [] as string[] }));

// The workspace renders exactly when the root component does: it is neither kept (memo) nor
// subscribed to anything of its own.
vi.mock("./WorkspaceMain", async (importOriginal) => {
  const original = await importOriginal<typeof import("./WorkspaceMain")>();
  const Inner = original.WorkspaceMain;
  function CountedWorkspace(props: ComponentProps<typeof Inner>) {
    renders.root += 1;
    return <Inner {...props} />;
  }
  return { ...original, WorkspaceMain: CountedWorkspace };
});

// The table's row under the same comparison of its props, counting each render by row id.
vi.mock("../review/ReviewTableRow", async (importOriginal) => {
  const original = await importOriginal<typeof import("../review/ReviewTableRow")>();
  const Inner = original.ReviewTableRow;
  function CountedRow(props: ComponentProps<typeof Inner>) {
    renders.rows.push(props.row.id);
    return <Inner {...props} />;
  }
  return { ...original, ReviewTableRow: memo(CountedRow) };
});

const { App } = await import("./App");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

beforeAll(async () => {
  await Promise.all([import("./reviewComposition"), import("../review/ReviewView"), import("../playlists/PlaylistsRoot")]);
}, 120_000);

const slow = { timeout: 10_000 };

// The shared one-game library, grown to twelve clips with a play for each.
oneGameLibraryHooks((fs) => {
  for (let clip = 5; clip <= 12; clip += 1) fs.putFile(`${northGame}/Wide - Clip ${String(clip).padStart(3, "0")}.mp4`, "");
  const plays = Array.from({ length: 12 }, (_, index) => `${index + 1},${index % 2 ? "Pass" : "Run"}`);
  fs.putFile(`${northGame}/plays.csv`, `PLAY #,PLAY TYPE\n${plays.join("\n")}\n`);
});

const table = () => screen.getByRole("region", { name: "Import review table" });
const rows = () => within(table()).getAllByRole("row").filter((row) => row.classList.contains("review-row"));
const saveStatus = () => document.querySelector(".review-row-save-status");

/** Opens the game from the sidebar in Edit Data mode and waits until the page has settled. */
async function openGame() {
  render(<App />);
  const films = screen.getByRole("navigation", { name: "Library film folders" });
  await waitFor(() => expect(within(films).getByRole("button", { name: /^1 North/ })).toBeEnabled(), slow);
  await userEvent.click(within(films).getByRole("button", { name: /^1 North/ }));
  await screen.findAllByRole("cell", { name: "Pass" }, slow);
  await userEvent.click(screen.getByRole("button", { name: "Turn on Edit Data mode" }));
  await waitFor(() => expect(rows()[1]!.querySelector(".editable-cell-value")).not.toBeNull());
}

describe("a change in the open game's review", () => {
  it.each([
    {
      change: "a star, and its save's answer",
      run: async () => {
        await userEvent.click(within(rows()[3]!).getByRole("button", { name: "Favorite clip 4" }));
        await waitFor(() => expect(saveStatus()).toHaveTextContent("Saved"));
        expect(within(rows()[3]!).getByRole("button", { name: "Remove clip 4 from favorites" })).toBeInTheDocument();
      },
      // The sidebar's count of favourites is the root's to draw.
      rootRenders: 1,
      rowIds: ["clip-4"],
    },
    {
      change: "a cell edit, and its save's answer",
      run: async () => {
        await userEvent.click(within(rows()[3]!).getByText("Pass"));
        const editor = within(rows()[3]!).getByRole("textbox", { name: "Edit PLAY TYPE" });
        await userEvent.clear(editor);
        await userEvent.type(editor, "Screen");
        renders.root = 0;
        renders.rows = [];
        act(() => editor.blur());
        await waitFor(() => expect(document.querySelector(".inline-cell-editor")).toBeNull());
        await waitFor(() => expect(saveStatus()).toHaveTextContent("Saved"));
        expect(within(rows()[3]!).getByText("Screen")).toBeInTheDocument();
      },
      rootRenders: 0,
      rowIds: ["clip-4"],
    },
    {
      change: "search keystrokes",
      run: async () => {
        await userEvent.type(screen.getByRole("searchbox", { name: "Search rows" }), "as");
        expect(await screen.findByRole("group", { name: "Review status: 6 of 12 clips" })).toBeInTheDocument();
      },
      rootRenders: 0,
      rowIds: null,
    },
  ])("renders the root $rootRenders time(s) for $change, and no row it leaves alone", async ({ run, rootRenders, rowIds }) => {
    await openGame();
    renders.root = 0;
    renders.rows = [];
    await run();
    expect(renders.root).toBe(rootRenders);
    if (rowIds) expect(new Set(renders.rows)).toEqual(new Set(rowIds));
  }, 45_000);
});
