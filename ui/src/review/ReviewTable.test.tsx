import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { clipSequenceByRowId } from "./playableRows";
import { ReviewTable, type ReviewTableProps } from "./ReviewTable";
import { deferredSaves, TableHarness } from "./reviewTableTesting";
import { isFavoriteRow } from "./tableCells";
import { surroundingRowsDelayMs } from "./useRowWindow";
import { reviewRow } from "./testRows";

// Every row render asks whether its row is a favourite once: the spy counts row renders.
vi.mock("./tableCells", async (importOriginal) => {
  const original = await importOriginal<typeof import("./tableCells")>();
  return { ...original, isFavoriteRow: vi.fn(original.isFavoriteRow) };
});

const columns = ["ODK", "DN", "DIST", "PLAY TYPE", "Coach"];

function gameRows(): ReviewRow[] {
  return [
    reviewRow("clip-1", { playNumber: 1, values: { ODK: "O", DIST: "10", "PLAY TYPE": "Run", Coach: "<b>bold</b>" } }),
    reviewRow("clip-2", { playNumber: 2, values: { "PLAY TYPE": "Pass" }, userData: { clipNumber: 2, favorite: true, fields: { "PLAY TYPE": "Pass" } } }),
    reviewRow("metadata-3-0", { playNumber: 3, values: { "PLAY TYPE": "Punt" } }),
    reviewRow("clip-4", { playNumber: 4, values: { DIST: "4" } }),
  ];
}

function tableProps(rows: readonly ReviewRow[], overrides: Partial<ReviewTableProps> = {}): ReviewTableProps {
  return {
    filteredRows: rows,
    metadataColumns: columns,
    selectedRowId: "",
    clipSequenceByRowId: clipSequenceByRowId(rows),
    reviewRowCount: rows.length,
    quickFilters: createEmptyQuickFilters(),
    sportProfileId: "football",
    manualSelectedClipIds: new Set(),
    visibleSelectableClipIds: ["clip-1", "clip-2", "clip-4"],
    isEditDataModeEnabled: false,
    onToggleQuickFilter: vi.fn(),
    onToggleManualSelection: vi.fn(),
    onToggleVisibleManualSelection: vi.fn(),
    onRowClick: vi.fn(),
    onRowDoubleClick: vi.fn(),
    onFavoriteChange: vi.fn(),
    onNotesSave: vi.fn(() => true),
    onRemoveRow: vi.fn(),
    onSaveCell: vi.fn(async () => true),
    ...overrides,
  };
}

const bodyRows = () => screen.getAllByRole("row").filter((row) => row.classList.contains("review-row"));
const rowOf = (clip: string) => screen.getByRole("button", { name: new RegExp(`^Favorite ${clip}$|^Remove ${clip} from favorites$`) }).closest("tr")!;
const editor = (column: string) => screen.getByRole(column === "ODK" || column === "DN" ? "combobox" : "textbox", { name: `Edit ${column}` });

afterEach(() => {
  vi.restoreAllMocks();
  vi.mocked(isFavoriteRow).mockClear();
});

describe("the review table's markup", () => {
  it("names the table area, its columns and its rows, and renders every text as text", () => {
    const rows = gameRows();
    const props = tableProps(rows, { selectedRowId: "clip-2", manualSelectedClipIds: new Set(["clip-1"]) });
    render(<ReviewTable {...props} />);
    const region = screen.getByRole("region", { name: "Import review table" });
    expect(region).toHaveClass("table-wrap");
    const table = within(region).getByRole("table");
    expect(table).toHaveClass("review-table");
    expect(table).toHaveAttribute("aria-rowcount", "5");
    expect(within(table).getAllByRole("columnheader").map((cell) => cell.getAttribute("aria-label") ?? (cell.querySelector("summary") ?? cell).textContent)).toEqual([
      "Favorite", "", "Clip #", "Play #", "ODK▾", "DN▾", "DIST", "PLAY TYPE▾", "Coach", "Actions",
    ]);
    expect(screen.getByRole("checkbox", { name: "Select visible clips" })).not.toBeChecked();

    expect(bodyRows().map((row) => row.getAttribute("aria-rowindex"))).toEqual(["2", "3", "4", "5"]);
    const [first, second, metadata] = bodyRows();
    expect(second).toHaveClass("review-row selected-row");
    expect(second).toHaveAttribute("aria-current", "true");
    expect(first).not.toHaveAttribute("aria-current");
    expect(within(first!).getByText("<b>bold</b>")).toBeInTheDocument();
    expect(first!.querySelector("b")).toBeNull();
    expect(within(first!).getByRole("checkbox", { name: "Remove clip from manual playlist selection" })).toBeChecked();
    expect(within(first!).getByRole("button", { name: "Favorite clip 1" })).toHaveAttribute("title", "Mark as favorite");
    const star = within(second!).getByRole("button", { name: "Remove clip 2 from favorites" });
    expect(star).toHaveAttribute("aria-pressed", "true");
    expect(star).toHaveTextContent("★");
    expect(within(second!).getAllByRole("cell")[7]).toHaveAttribute("title", "Velic Zizi edit");

    // A breakdown row without a clip: no sequence, no favourite, no tick, no actions.
    const metadataCells = within(metadata!).getAllByRole("cell");
    expect(metadataCells.map((cell) => cell.textContent)).toEqual(["☆", "", "-", "3", "", "", "", "Punt", "", ""]);
    expect(within(metadata!).getByRole("button", { name: "Favorite clip -" })).toBeDisabled();
    expect(within(metadata!).getByRole("checkbox")).toHaveAttribute("title", "Metadata-only rows cannot be added to playlists");
    expect(within(metadata!).queryByRole("button", { name: /Actions for/ })).toBeNull();
    expect(within(first!).getByRole("button", { name: "Actions for clip 1" })).toBeInTheDocument();
  });

  it.each([
    ["no visible clip ticked", [], "Select visible clips", false, false],
    ["some visible clips ticked", ["clip-2"], "Select visible clips", false, true],
    ["every visible clip ticked", ["clip-1", "clip-2", "clip-4"], "Clear visible selected clips", true, false],
  ])("shows the header's box as unticked, partly ticked or ticked: %s", (_, ticked, name, isChecked, isPartly) => {
    const { rerender } = render(<ReviewTable {...tableProps(gameRows())} />);
    rerender(<ReviewTable {...tableProps(gameRows(), { manualSelectedClipIds: new Set(ticked) })} />);
    const box = screen.getByRole<HTMLInputElement>("checkbox", { name });
    expect(box.checked).toBe(isChecked);
    expect(box.indeterminate).toBe(isPartly);
    if (isPartly) expect(box).toBePartiallyChecked();
  });

  it("shows the column's filter with its count and calls back for row clicks, stars and ticks", async () => {
    const user = userEvent.setup();
    const rows = gameRows();
    const quickFilters = toggleQuickFilter(toggleQuickFilter(createEmptyQuickFilters(), "odk", "offense"), "odk", "defense");
    const props = tableProps(rows, { quickFilters, manualSelectedClipIds: new Set(["clip-1", "clip-2", "clip-4"]) });
    render(<ReviewTable {...props} />);
    const odk = screen.getByTitle("Filter ODK");
    expect(odk.closest("th")).toHaveClass("filtered-column");
    expect(odk.closest("details")).toHaveClass("column-filter active");
    expect(odk).toHaveTextContent("ODK▾2");
    await user.click(odk);
    expect(screen.getByRole("checkbox", { name: "Offense" })).toBeChecked();
    await user.click(screen.getByRole("checkbox", { name: "Kicking/ST" }));
    expect(props.onToggleQuickFilter).toHaveBeenCalledWith("odk", "kicking");

    await user.click(screen.getByRole("checkbox", { name: "Clear visible selected clips" }));
    expect(props.onToggleVisibleManualSelection).toHaveBeenCalledWith(["clip-1", "clip-2", "clip-4"], false);

    await user.click(within(rowOf("clip 1")).getByText("Run"));
    expect(props.onRowClick).toHaveBeenCalledWith(rows[0]);
    await user.dblClick(within(rowOf("clip 3")).getByText("4", { selector: "td:nth-child(4)" }));
    expect(props.onRowDoubleClick).toHaveBeenCalledWith(rows[3]);
    vi.mocked(props.onRowClick).mockClear();
    await user.click(screen.getByRole("button", { name: "Favorite clip 1" }));
    expect(props.onFavoriteChange).toHaveBeenCalledWith(rows[0], true);
    await user.click(within(rowOf("clip 1")).getByRole("checkbox", { name: "Remove clip from manual playlist selection" }));
    expect(props.onToggleManualSelection).toHaveBeenCalledWith(rows[0], false);
    expect(props.onRowClick).not.toHaveBeenCalled();
  });

  it.each<[string, Partial<ReviewTableProps>, string]>([
    ["a filter that matches nothing", { reviewRowCount: 4 }, "No rows match the current filters."],
    ["a game without rows", { reviewRowCount: 0 }, "This game has no review rows yet."],
    ["the empty workspace", { reviewRowCount: 0, isEmptyState: true, emptyStateMessage: "Open a game to review." }, "Open a game to review."],
  ])("explains an empty table for %s", (_case, overrides, message) => {
    render(<ReviewTable {...tableProps([], { visibleSelectableClipIds: [], ...overrides })} />);
    const cell = screen.getByRole("cell");
    expect(cell).toHaveClass("empty-state");
    expect(cell).toHaveAttribute("colspan", String(columns.length + 5));
    expect(cell).toHaveTextContent(message);
    expect(screen.getByRole("checkbox", { name: "Select visible clips" })).toBeDisabled();
    if (overrides.isEmptyState) {
      expect(screen.getByRole("region")).toHaveClass("table-wrap empty-review-table");
      expect(screen.queryByTitle("Filter ODK")).toBeNull();
    }
  });

  it("keeps column names such as __proto__ and constructor as plain keys", () => {
    const row = reviewRow("clip-1", { values: JSON.parse('{"__proto__": "inner", "constructor": "built"}') });
    render(<ReviewTable {...tableProps([row], { metadataColumns: ["__proto__", "constructor", "toString"] })} />);
    expect(within(bodyRows()[0]!).getAllByRole("cell").slice(4, 7).map((cell) => cell.textContent)).toEqual(["inner", "built", ""]);
  });
});

describe("inline editing", () => {
  it("starts on a click, moves with Shift+Tab and Enter only after the write answered, and returns to the entry column", async () => {
    const user = userEvent.setup();
    const saves = deferredSaves();
    render(<TableHarness rows={gameRows()} columns={columns} save={saves.save} />);
    await user.click(within(rowOf("clip 1")).getByText("Run"));
    expect(rowOf("clip 1")).toHaveAttribute("aria-current", "true");
    const playType = editor("PLAY TYPE");
    expect(playType).toHaveFocus();
    expect(playType).toHaveValue("Run");
    expect([(playType as HTMLInputElement).selectionStart, (playType as HTMLInputElement).selectionEnd]).toEqual([0, 3]);
    expect(playType.closest("td")).toHaveClass("editable-table-cell editing");

    // Unchanged: no write, the move happens at once.
    await user.keyboard("{Shift>}{Tab}{/Shift}");
    expect(saves.pending).toHaveLength(0);
    expect(editor("DIST")).toHaveFocus();
    await user.keyboard("12");
    await user.keyboard("{Enter}");
    expect(saves.pending.map(({ column, value }) => [column, value])).toEqual([["DIST", "12"]]);
    expect(editor("DIST")).toHaveValue("12");
    expect(rowOf("clip 1")).toContainElement(editor("DIST"));
    await act(async () => saves.pending[0]!.resolve(true));
    // The next playable row (the breakdown row without a clip is skipped), in the column where editing began.
    expect(rowOf("clip 2")).toHaveAttribute("aria-current", "true");
    expect(editor("PLAY TYPE")).toHaveFocus();
    expect(editor("PLAY TYPE")).toHaveValue("Pass");
    expect(within(rowOf("clip 1")).getByText("12")).toBeInTheDocument();
  });

  it("keeps the editor and the typed value when the write fails, and stays on the last cell", async () => {
    const user = userEvent.setup();
    const saves = deferredSaves();
    render(<TableHarness rows={gameRows()} columns={columns} save={saves.save} />);
    await user.click(within(rowOf("clip 3")).getByText("4", { selector: ".editable-cell-value" }));
    await user.keyboard("{Control>}a{/Control}7");
    await user.keyboard("{ArrowDown}");
    await act(async () => saves.pending[0]!.resolve(false));
    expect(editor("DIST")).toHaveValue("7");
    expect(rowOf("clip 3")).toContainElement(editor("DIST"));
    // The last playable row: a stored value, and the editor stays.
    await user.keyboard("{Enter}");
    await act(async () => saves.pending[1]!.resolve(true));
    expect(rowOf("clip 3")).toContainElement(editor("DIST"));
    expect(editor("DIST")).toHaveFocus();
    // Tab past the last editable column saves nothing new and stays.
    await user.keyboard("{Tab}");
    expect(editor("PLAY TYPE")).toHaveFocus();
    await user.keyboard("{Tab}");
    expect(editor("PLAY TYPE")).toHaveFocus();
    expect(saves.pending).toHaveLength(2);
  });

  it("ends without saving on Escape, saves on blur, and offers a drop-down whose first entry is empty", async () => {
    const user = userEvent.setup();
    const saves = deferredSaves();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    render(<TableHarness rows={gameRows()} columns={columns} save={saves.save} />);
    await user.click(within(rowOf("clip 1")).getByText("Run"));
    await user.keyboard("Sweep{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(within(rowOf("clip 1")).getByText("Run")).toBeInTheDocument();
    expect(saves.pending).toHaveLength(0);
    expect(pageKeys.mock.calls.map(([event]) => (event as KeyboardEvent).key)).not.toContain("Escape");
    window.removeEventListener("keydown", pageKeys);

    const odkCell = within(rowOf("clip 1")).getByText("O");
    await user.click(odkCell);
    const odk = editor("ODK") as HTMLSelectElement;
    expect([...odk.options].map((option) => [option.value, option.text])).toEqual([["", "-"], ["O", "O"], ["D", "D"], ["K", "K"]]);
    await user.selectOptions(odk, "");
    await user.click(within(rowOf("clip 2")).getByText("Pass"));
    expect(saves.pending.map(({ row, column, value }) => [row.id, column, value])).toEqual([["clip-1", "ODK", ""]]);
    // The click moved the editor on; the answer does not end the new editing.
    await act(async () => saves.pending[0]!.resolve(true));
    expect(editor("PLAY TYPE")).toHaveValue("Pass");

    // A breakdown row without a clip does not edit.
    await user.click(within(bodyRows()[2]!).getByText("Punt"));
    expect(saves.pending).toHaveLength(1);
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("leaves the focus where the user went when a move's write answers after the editor was left", async () => {
    const user = userEvent.setup();
    const saves = deferredSaves();
    render(<TableHarness rows={gameRows()} columns={columns} save={saves.save} />);
    await user.click(within(rowOf("clip 1")).getByText("Run"));
    await user.keyboard("{Control>}a{/Control}Sweep{Enter}");
    // Before the write answers, the user opens the next row's coach note.
    await user.click(within(rowOf("clip 2")).getByRole("button", { name: "Actions for clip 2" }));
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    const note = within(screen.getByRole("dialog", { name: "Coach note for clip 2" })).getByRole("textbox");
    await act(async () => saves.pending.forEach((save) => save.resolve(true)));

    expect(screen.getByRole("dialog", { name: "Coach note for clip 2" })).toBeInTheDocument();
    expect(note).toHaveFocus();
    expect(screen.queryByRole("textbox", { name: "Edit PLAY TYPE" })).toBeNull();
    expect(within(rowOf("clip 1")).getByText("Sweep")).toBeInTheDocument();
    await user.keyboard("Late rotation");
    expect(note).toHaveValue("Late rotation");
  });

  it("ends without saving when a search hides the edited row, and saves when Edit Data mode goes off", async () => {
    const user = userEvent.setup();
    const saves = deferredSaves();
    const { rerender } = render(<TableHarness rows={gameRows()} columns={columns} save={saves.save} />);
    await user.click(within(rowOf("clip 1")).getByText("Run"));
    await user.keyboard("Sweep");
    rerender(<TableHarness rows={gameRows()} columns={columns} save={saves.save} shows={(row) => row.id !== "clip-1"} />);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(saves.pending).toHaveLength(0);

    await user.click(within(rowOf("clip 2")).getByText("Pass"));
    await user.keyboard("{Control>}a{/Control}Screen");
    rerender(<TableHarness rows={gameRows()} columns={columns} save={saves.save} shows={(row) => row.id !== "clip-1"} editMode={false} />);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(saves.pending.map(({ column, value }) => [column, value])).toEqual([["PLAY TYPE", "Screen"]]);
  });
});

describe("windowing", () => {
  const manyRows = (count: number) =>
    Array.from({ length: count }, (_, index) => reviewRow(`clip-${index + 1}`, { playNumber: index + 1, values: { DIST: String(index + 1) } }));

  /** A view 310 pixels high (ten rows) over a table of `count` rows without a measured header. */
  function stubView(count: number) {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(310);
    vi.spyOn(HTMLElement.prototype, "scrollHeight", "get").mockReturnValue(count * 31);
  }

  function scrollTo(section: HTMLElement, top: number) {
    act(() => {
      section.scrollTop = top;
      fireEvent.scroll(section);
    });
  }

  it("mounts the rows near the view between two hidden spacers and always keeps the selected row", () => {
    stubView(2000);
    const rows = manyRows(2000);
    render(<ReviewTable {...tableProps(rows, { selectedRowId: "clip-1", visibleSelectableClipIds: rows.map((row) => row.id) })} />);
    const section = screen.getByRole("region");
    expect(screen.getByRole("table")).toHaveAttribute("aria-rowcount", "2001");
    const spacers = () => [...section.querySelectorAll("tr.review-spacer-row")];
    expect(bodyRows().length).toBeLessThanOrEqual(120);
    expect(bodyRows()[0]).toHaveAttribute("aria-rowindex", "2");
    expect(spacers()).toHaveLength(2);
    expect(spacers().every((row) => row.getAttribute("aria-hidden") === "true")).toBe(true);

    scrollTo(section, 31 * 1000);
    const indices = bodyRows().map((row) => Number(row.getAttribute("aria-rowindex")));
    expect(indices.length).toBeLessThanOrEqual(120);
    expect(indices[0]).toBe(2);
    expect(indices).toContain(1002);
    expect(indices.slice(1).every((index) => index > 900 && index < 1100)).toBe(true);
    // Every row keeps its place: the spacers stand for exactly the rows between.
    const heights = spacers().map((row) => parseFloat((row.firstElementChild as HTMLElement).style.height));
    expect(heights.reduce((sum, height) => sum + height, 0) + bodyRows().length * 31).toBe(2000 * 31);
    expect(rowOf("clip 1")).toHaveAttribute("aria-current", "true");
  });

  it("draws no row again while the view moves within the mounted rows, and mounts the rows of a new place in one step", () => {
    stubView(2000);
    const rows = manyRows(2000);
    render(<ReviewTable {...tableProps(rows, { visibleSelectableClipIds: rows.map((row) => row.id) })} />);
    const section = screen.getByRole("region");
    const before = bodyRows();
    const renders = () => vi.mocked(isFavoriteRow).mock.calls.length;
    const first = renders();
    // Row by row, as a steady scroll moves the view a few rows.
    for (let top = 31; top <= 31 * 4; top += 31) scrollTo(section, top);
    expect(renders()).toBe(first);
    expect(bodyRows()).toEqual(before);

    scrollTo(section, 31 * 40);
    const indices = bodyRows().map((row) => Number(row.getAttribute("aria-rowindex")));
    expect(indices).toContain(42);
    expect(indices).toContain(52);
    expect(renders()).toBeGreaterThan(first);
  });

  it("shows the rows of the view at once when it moves past the rows drawn while a step ahead is still rendering", async () => {
    stubView(2000);
    const rows = manyRows(2000);
    render(<ReviewTable {...tableProps(rows, { visibleSelectableClipIds: rows.map((row) => row.id) })} />);
    const section = screen.getByRole("region");
    const shownIndices = () => bodyRows().map((row) => Number(row.getAttribute("aria-rowindex")));
    expect(Math.max(...shownIndices())).toBeLessThan(38);
    const environment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    environment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      // Rows 20 to 29 are drawn already: the step ahead renders when the page has time for it.
      section.scrollTop = 31 * 20;
      section.dispatchEvent(new Event("scroll"));
      // Rows 36 to 45 were never drawn: they show before anything else happens.
      section.scrollTop = 31 * 36;
      section.dispatchEvent(new Event("scroll"));
      for (let index = 36; index <= 45; index += 1) expect(shownIndices()).toContain(index + 2);
    } finally {
      environment.IS_REACT_ACT_ENVIRONMENT = true;
    }
    await act(async () => {});
    expect(shownIndices()).toContain(47);
  });

  it("mounts only the rows in view when other rows come to be shown, and the rows around them once typing pauses or at once on a scroll", async () => {
    stubView(2000);
    const rows = manyRows(2000);
    const shownProps = (shown: ReviewRow[]) => tableProps(shown, { visibleSelectableClipIds: shown.map((row) => row.id) });
    const { rerender } = render(<ReviewTable {...shownProps(rows)} />);
    const section = screen.getByRole("region");
    const shownIndices = () => bodyRows().map((row) => Number(row.getAttribute("aria-rowindex")));
    const pause = () => act(() => new Promise((resolve) => setTimeout(resolve, surroundingRowsDelayMs + 50)));
    // The view shows rows 0 to 9 (aria-rowindex 2 to 11); the window around it reaches row 33.
    expect(Math.max(...shownIndices())).toBe(35);

    // A search: the ten rows of the view and two beyond it, the rows around them not yet.
    const odd = rows.filter((_row, index) => index % 2 === 0);
    rerender(<ReviewTable {...shownProps(odd)} />);
    expect(shownIndices()).toEqual([2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(rowOf("clip 1")).toBeInTheDocument();
    // Typing on keeps building only the view.
    const everyThird = rows.filter((_row, index) => index % 3 === 0);
    rerender(<ReviewTable {...shownProps(everyThird)} />);
    expect(shownIndices()).toHaveLength(12);
    await pause();
    expect(Math.max(...shownIndices())).toBe(35);
    // An edit of a row's data shows no other rows: the window stays as it is.
    rerender(<ReviewTable {...shownProps(everyThird.map((row, index) => (index === 1 ? { ...row, values: { DIST: "edited" } } : row)))} />);
    expect(Math.max(...shownIndices())).toBe(35);

    // Other rows again, and a scroll before the pause: the window of the new place at once.
    rerender(<ReviewTable {...shownProps(odd)} />);
    expect(shownIndices()).toHaveLength(12);
    scrollTo(section, 31 * 20);
    for (let index = 20; index <= 29; index += 1) expect(shownIndices()).toContain(index + 2);
    expect(shownIndices().length).toBeGreaterThan(30);
  });

  it("keeps the editor of a row scrolled far away, and reveals a row out of view before its editor takes the focus", async () => {
    stubView(2000);
    const user = userEvent.setup();
    const saves = deferredSaves();
    const wrap = createRef<HTMLElement>();
    render(<TableHarness rows={manyRows(2000)} columns={columns} save={saves.save} tableWrapRef={wrap} />);
    const section = wrap.current!;
    await user.click(within(rowOf("clip 6")).getByText("6", { selector: ".editable-cell-value" }));
    await user.keyboard("{Control>}a{/Control}99");
    scrollTo(section, 31 * 1500);
    expect(editor("DIST")).toHaveFocus();
    expect(editor("DIST")).toHaveValue("99");
    expect(rowOf("clip 6")).toContainElement(editor("DIST"));

    let scrollTopAtFocus = -1;
    const onFocus = () => (scrollTopAtFocus = section.scrollTop);
    document.addEventListener("focusin", onFocus);
    await user.keyboard("{Enter}");
    await act(async () => saves.pending[0]!.resolve(true));
    document.removeEventListener("focusin", onFocus);
    expect(rowOf("clip 7")).toContainElement(editor("DIST"));
    expect(editor("DIST")).toHaveFocus();
    // The row at 6 × 31 pixels stands 12 pixels below the top of the view.
    expect(section.scrollTop).toBe(6 * 31 - 12);
    expect(scrollTopAtFocus).toBe(6 * 31 - 12);
  });
});

describe("row renders", () => {
  it("renders no row again when the parent renders for something else, and only the changed row when one changes", () => {
    const rows = gameRows();
    // The root component builds new callbacks, sets, maps and column lists on every render.
    function Parent({ tick, rows: shown }: { tick: number; rows: ReviewRow[] }) {
      return (
        <>
          <p>time {tick}</p>
          <ReviewTable {...tableProps(shown, { metadataColumns: [...columns], manualSelectedClipIds: new Set(["clip-1"]), onRowClick: () => {} })} />
        </>
      );
    }
    const { rerender } = render(<Parent tick={0} rows={rows} />);
    const renders = () => vi.mocked(isFavoriteRow).mock.calls.length;
    const first = renders();
    expect(first).toBeGreaterThanOrEqual(4);
    rerender(<Parent tick={1} rows={rows} />);
    rerender(<Parent tick={2} rows={rows} />);
    expect(screen.getByText("time 2")).toBeInTheDocument();
    expect(renders()).toBe(first);
    const changed = [rows[0]!, { ...rows[1]!, values: { "PLAY TYPE": "Screen" } }, rows[2]!, rows[3]!];
    rerender(<Parent tick={3} rows={changed} />);
    expect(renders()).toBe(first + 1);
    expect(screen.getByText("Screen")).toBeInTheDocument();
  });
});
