import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { memo, useState, type ComponentProps } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTestReview, putGame, type TestReview } from "./reviewTestGame";

// Counts the renders of table rows: the row component as the table uses it, wrapped in a
// counter under the same comparison of its props.
const rowRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("./ReviewTableRow", async (importOriginal) => {
  const original = await importOriginal<typeof import("./ReviewTableRow")>();
  const Inner = original.ReviewTableRow;
  function CountedRow(props: ComponentProps<typeof Inner>) {
    rowRenders.count += 1;
    return <Inner {...props} />;
  }
  return { ...original, ReviewTableRow: memo(CountedRow) };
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

    // A favourite marked on one row, shown at once and again when the write answers: that row only.
    rowRenders.count = 0;
    await userEvent.click(within(rows[5]!).getByRole("button", { name: "Favorite clip 6" }));
    await waitFor(() => expect(document.querySelector(".review-row-save-status")).toHaveTextContent("Saved"));
    expect(within(rows[5]!).getByRole("button", { name: "Remove clip 6 from favorites" })).toHaveAttribute("aria-pressed", "true");
    expect(rowRenders.count).toBeGreaterThan(0);
    expect(rowRenders.count).toBeLessThanOrEqual(2);
  });
});
