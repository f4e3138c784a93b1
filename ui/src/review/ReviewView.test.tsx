import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { memo, useState, type ComponentProps } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { breakdownOf, createTestReview, putGame, type TestReview } from "./reviewTestGame";

// Counts the renders of table rows: the row component as the table uses it, wrapped in a
// counter under the same comparison of its props.
const rowRenders = vi.hoisted(() => ({ count: 0, ids: [] as string[] }));
vi.mock("./ReviewTableRow", async (importOriginal) => {
  const original = await importOriginal<typeof import("./ReviewTableRow")>();
  const Inner = original.ReviewTableRow;
  function CountedRow(props: ComponentProps<typeof Inner>) {
    rowRenders.count += 1;
    rowRenders.ids.push(props.row.id);
    return <Inner {...props} />;
  }
  return { ...original, ReviewTableRow: memo(CountedRow) };
});

// Counts the renders of the review toolbar, under the same comparison of its props.
const toolbarRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("./ReviewToolbar", async (importOriginal) => {
  const original = await importOriginal<typeof import("./ReviewToolbar")>();
  const Inner = original.ReviewToolbar;
  function CountedToolbar(props: ComponentProps<typeof Inner>) {
    toolbarRenders.count += 1;
    return <Inner {...props} />;
  }
  return { ...original, ReviewToolbar: memo(CountedToolbar) };
});

// Counts the table's scrolls to the selected row.
const scrolls = vi.hoisted(() => ({ count: 0 }));
vi.mock("./scrollRowIntoView", async (importOriginal) => {
  const original = await importOriginal<typeof import("./scrollRowIntoView")>();
  return {
    ...original,
    scrollRowIntoView: (...args: Parameters<typeof original.scrollRowIntoView>) => {
      scrolls.count += 1;
      original.scrollRowIntoView(...args);
    },
  };
});

const { ReviewView } = await import("./ReviewView");

const game = "/film/Game A";
let t: TestReview;

beforeEach(() => {
  t = createTestReview();
  putGame(t.fs, game, Array.from({ length: 40 }, (_, index) => `Clip ${String(index + 1).padStart(3, "0")}.mp4`));
});
afterEach(() => t.uninstall());

/** The root component's part around the review: a clock tick is state the table does not read. */
function Root({ onTick }: { onTick: (tick: () => void) => void }) {
  const [time, setTime] = useState(0);
  onTick(() => setTime((value) => value + 1));
  return (
    <>
      <output aria-label="Player time">{time}</output>
      <ReviewView controller={t.review} hasExportSource={false} onExportZizi={() => {}} onExportCsv={() => {}} />
    </>
  );
}

describe("the review view", () => {
  it("renders no row again for a root state change the table does not read, and only the rows a selection or an edit touches", async () => {
    await t.review.openGame(game);
    let tick = () => {};
    render(<Root onTick={(next) => (tick = next)} />);
    const table = await screen.findByRole("region", { name: "Import review table" });
    expect(screen.getByRole("group", { name: "Review status: 40 clips" })).toBeInTheDocument();

    rowRenders.count = 0;
    for (let second = 0; second < 3; second += 1) act(() => tick());
    expect(screen.getByLabelText("Player time")).toHaveTextContent("3");
    expect(rowRenders.count).toBe(0);

    const rows = within(table).getAllByRole("row").filter((row) => row.classList.contains("review-row"));
    await userEvent.click(rows[2]!);
    expect(rows[2]).toHaveAttribute("aria-current", "true");
    expect(rowRenders.count).toBe(2);

    // A favourite marked on one row, shown at once and again when the write answers: that row only,
    // and the table stays where the coach scrolled it rather than going back to the selected row.
    rowRenders.count = 0;
    scrolls.count = 0;
    await userEvent.click(within(rows[5]!).getByRole("button", { name: "Favorite clip 6" }));
    await waitFor(() => expect(document.querySelector(".review-row-save-status")).toHaveTextContent("Saved"));
    expect(within(rows[5]!).getByRole("button", { name: "Remove clip 6 from favorites" })).toHaveAttribute("aria-pressed", "true");
    expect(rowRenders.count).toBeGreaterThan(0);
    expect(rowRenders.count).toBeLessThanOrEqual(2);
    expect(scrolls.count).toBe(0);
  });
});

describe("a change of one row", () => {
  const savedStatus = () => document.querySelector(".review-row-save-status");

  /** A game whose rows 2 and 3 already carry saved data, shown in Edit Data mode. */
  async function openEditedGame() {
    putGame(t.fs, game, [], ["plays.csv"]);
    t.breakdowns.set(`${game}/plays.csv`, breakdownOf("PLAY TYPE", Array.from({ length: 40 }, (_, index) => (index % 2 ? "Pass" : "Run"))));
    await t.review.openGame(game);
    render(<Root onTick={() => {}} />);
    const table = await screen.findByRole("region", { name: "Import review table" });
    const rows = () => within(table).getAllByRole("row").filter((row) => row.classList.contains("review-row"));
    for (const index of [1, 2]) {
      await userEvent.click(within(rows()[index]!).getByRole("button", { name: `Favorite clip ${index + 1}` }));
      await waitFor(() => expect(savedStatus()).toHaveTextContent("Saved"));
    }
    act(() => t.review.toggleEditDataMode());
    return rows;
  }

  it.each([
    {
      change: "a star",
      act: async (row: HTMLElement) => {
        rowRenders.ids = [];
        await userEvent.click(within(row).getByRole("button", { name: "Favorite clip 6" }));
      },
      shown: (row: HTMLElement) => expect(within(row).getByRole("button", { name: "Remove clip 6 from favorites" })).toBeInTheDocument(),
    },
    {
      change: "a cell edit",
      act: async (row: HTMLElement) => {
        await userEvent.click(within(row).getByText("Pass"));
        const editor = within(row).getByRole("textbox", { name: "Edit PLAY TYPE" });
        await userEvent.clear(editor);
        await userEvent.type(editor, "Screen");
        rowRenders.ids = [];
        act(() => editor.blur());
      },
      shown: (row: HTMLElement) => expect(within(row).getByText("Screen")).toBeInTheDocument(),
    },
  ])("renders only the changed row for $change, at once and when the write answers", async ({ act: change, shown }) => {
    const rows = await openEditedGame();
    await change(rows()[5]!);
    // The editor closes only once its write has answered; the status may still read "Saved" from the stars before.
    await waitFor(() => {
      expect(document.querySelector(".inline-cell-editor")).toBeNull();
      expect(savedStatus()).toHaveTextContent("Saved");
    });
    shown(rows()[5]!);
    expect(rowRenders.ids.length).toBeGreaterThan(0);
    expect(new Set(rowRenders.ids)).toEqual(new Set(["clip-6"]));
    expect(t.stored(game)?.clips["clip-2"]?.favorite).toBe(true);
  });
});

describe("the save's answer", () => {
  it("changes the status alone when it confirms what is shown: neither a row nor the toolbar renders for it", async () => {
    await t.review.openGame(game);
    render(<Root onTick={() => {}} />);
    const table = await screen.findByRole("region", { name: "Import review table" });
    const rows = within(table).getAllByRole("row").filter((row) => row.classList.contains("review-row"));
    const status = () => document.querySelector(".review-row-save-status");

    t.gate.held = true;
    await userEvent.click(within(rows[4]!).getByRole("button", { name: "Favorite clip 5" }));
    expect(within(rows[4]!).getByRole("button", { name: "Remove clip 5 from favorites" })).toBeInTheDocument();
    expect(status()).toHaveTextContent("Saving...");

    rowRenders.count = 0;
    toolbarRenders.count = 0;
    act(() => t.gate.releaseAll());
    await waitFor(() => expect(status()).toHaveTextContent("Saved"));
    expect(rowRenders.count).toBe(0);
    expect(toolbarRenders.count).toBe(0);
    expect(t.stored(game)?.clips["clip-5"]?.favorite).toBe(true);
  });
});
