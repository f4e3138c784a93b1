import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import type { ReviewRow } from "../records/reviewRow";
import { clipSequenceByRowId } from "./playableRows";
import { ReviewTable, type ReviewTableProps } from "./ReviewTable";
import { deferredSaves, TableHarness } from "./reviewTableTesting";
import { reviewRow } from "./testRows";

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

afterEach(() => vi.restoreAllMocks());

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
