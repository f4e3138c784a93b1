// The review's menus together: the toolbar's menus, the column quick filters and the row actions
// share one menu behaviour, so only one of them is open at a time.
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import { TableHarness } from "./reviewTableTesting";
import { ReviewToolbar, type ReviewToolbarProps } from "./ReviewToolbar";
import { reviewRow } from "./testRows";

const columns = ["ODK", "PLAY TYPE"];
const rows = [
  reviewRow("clip-1", { playNumber: 1, values: { ODK: "O", "PLAY TYPE": "Run" } }),
  reviewRow("clip-2", { playNumber: 2, values: { ODK: "D", "PLAY TYPE": "Pass" } }),
];

function toolbarProps(): Omit<ReviewToolbarProps, "quickFilters" | "onClearFilters"> {
  return {
    shownClipCount: 2,
    totalClipCount: 2,
    summary: { excelRows: 2, unmatchedRows: 0, extraClips: 0, metadataAlignmentStrategy: "play-number" },
    playNumberColumn: "PLAY #",
    activePlaylistName: null,
    selectedCount: 0,
    hasPlayableSelection: false,
    hiddenClips: [{ id: "clip-9", label: "Clip 9", detail: "Physical clip hidden from review" }],
    onRestoreHiddenClip: vi.fn(),
    onRestoreAllHiddenClips: vi.fn(),
    onClearSelected: vi.fn(),
    searchText: "",
    onSearchTextChange: vi.fn(),
    sportProfileId: "football",
    onChangeSport: vi.fn(),
    columns,
    visibleColumns: columns,
    onToggleColumn: vi.fn(),
    onResetColumns: vi.fn(),
    hasRows: true,
    isEditDataModeEnabled: false,
    onToggleEditDataMode: vi.fn(),
    hasExportSource: true,
    onExportZizi: vi.fn(),
    onExportCsv: vi.fn(),
    rowSaveStatus: "",
  };
}

/** The toolbar over the table, with the quick filters held as the root component holds them. */
function Review() {
  const [quickFilters, setQuickFilters] = useState(createEmptyQuickFilters());
  return (
    <>
      <ReviewToolbar {...toolbarProps()} quickFilters={quickFilters} onClearFilters={() => setQuickFilters(createEmptyQuickFilters())} />
      <TableHarness
        rows={rows}
        columns={columns}
        save={async () => true}
        editMode={false}
        quickFilters={quickFilters}
        overrides={{ onToggleQuickFilter: (key, value) => setQuickFilters((current) => toggleQuickFilter(current, key, value)) }}
      />
    </>
  );
}

const odkFilter = () => screen.queryByRole("group", { name: "Filter ODK" });
const columnsList = () => screen.queryByRole("list", { name: "Table columns" });

describe("the review's menus", () => {
  it("close a quick filter when Clear filters is pressed, and when Columns opens", async () => {
    const user = userEvent.setup();
    render(<Review />);
    await user.click(screen.getByTitle("Filter ODK"));
    await user.click(within(odkFilter()!).getByRole("checkbox", { name: "Offense" }));
    expect(within(odkFilter()!).getByRole("checkbox", { name: "Offense" })).toBeChecked();

    await user.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(odkFilter()).toBeNull();
    expect(screen.getByRole("button", { name: "Clear filters" })).toBeDisabled();

    await user.click(screen.getByTitle("Filter ODK"));
    await user.click(screen.getByTitle("Show or hide table columns"));
    expect(odkFilter()).toBeNull();
    expect(columnsList()).toBeInTheDocument();
  });

  it("leave one open at a time across the toolbar, the headers and the rows, and Escape returns to the opener", async () => {
    const user = userEvent.setup();
    render(<Review />);
    await user.click(screen.getByTitle("Show or hide table columns"));
    await user.click(screen.getByTitle("Filter PLAY TYPE"));
    expect(columnsList()).toBeNull();
    expect(screen.getByRole("group", { name: "Filter PLAY TYPE" })).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Actions for clip 1" }));
    expect(screen.queryByRole("group", { name: "Filter PLAY TYPE" })).toBeNull();
    expect(screen.getByRole("menu", { name: "Actions for clip 1" })).toBeInTheDocument();

    const hidden = screen.getByTitle("Restore clips hidden from review");
    await user.click(hidden);
    expect(screen.queryByRole("menu", { name: "Actions for clip 1" })).toBeNull();
    await user.tab();
    expect(screen.getByRole("button", { name: "Restore" })).toHaveFocus();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("list", { name: "Hidden clips" })).toBeNull();
    expect(hidden).toHaveFocus();
  });
});
