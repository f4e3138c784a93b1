import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { createEmptyQuickFilters, toggleQuickFilter } from "../breakdown/footballFilters";
import { hiddenClipEntries } from "./hiddenClips";
import { ReviewToolbar, type ReviewToolbarProps } from "./ReviewToolbar";
import { reviewRow } from "./testRows";

const nineColumns = ["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS", "DEF FRONT", "COVERAGE", "Notes"];

function renderToolbar(changes: Partial<ReviewToolbarProps> = {}) {
  const props: ReviewToolbarProps = {
    shownClipCount: 40,
    totalClipCount: 40,
    summary: { excelRows: 40, unmatchedRows: 0, extraClips: 0, metadataAlignmentStrategy: "play-number" },
    playNumberColumn: "PLAY #",
    activePlaylistName: null,
    selectedCount: 0,
    hasPlayableSelection: false,
    hiddenClips: [],
    onRestoreHiddenClip: vi.fn(),
    onRestoreAllHiddenClips: vi.fn(),
    onClearSelected: vi.fn(),
    searchText: "",
    quickFilters: createEmptyQuickFilters(),
    onSearchTextChange: vi.fn(),
    onClearFilters: vi.fn(),
    sportProfileId: "football",
    onChangeSport: vi.fn(),
    columns: nineColumns,
    visibleColumns: ["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS"],
    onToggleColumn: vi.fn(),
    onResetColumns: vi.fn(),
    hasRows: true,
    isEditDataModeEnabled: false,
    onToggleEditDataMode: vi.fn(),
    hasExportSource: true,
    onExportZizi: vi.fn(),
    onExportCsv: vi.fn(),
    rowSaveStatus: "",
    ...changes,
  };
  const view = render(<ReviewToolbar {...props} />);
  return { ...view, props, rerenderWith: (more: Partial<ReviewToolbarProps>) => view.rerender(<ReviewToolbar {...props} {...more} />) };
}

const toolbar = () => screen.getByRole("region", { name: "Breakdown toolbar" });
const group = (name: string) => within(toolbar()).getByRole("group", { name });

describe("the review toolbar's status chips", () => {
  it("reads the clip count and gives the import summary as tooltip", () => {
    renderToolbar({
      shownClipCount: 3,
      totalClipCount: 40,
      summary: { excelRows: 38, unmatchedRows: 0, extraClips: 2, metadataAlignmentStrategy: "row-index-clip-number" },
      playNumberColumn: null,
    });
    const status = screen.getByRole("group", { name: "Review status: 3 of 40 clips" });
    expect(status).toHaveTextContent(/^3 of 40 clips$/);
    expect(status).toHaveAttribute(
      "title",
      "3 of 40 clips shown · 38 breakdown rows · 2 clips without breakdown metadata · aligned by row index / clip number · Play column: none",
    );
    expect(toolbar()).toHaveAttribute("data-tour-id", "review-toolbar");
  });

  it("shows the active playlist and the ticked rows as chips", () => {
    const { rerenderWith } = renderToolbar();
    expect(screen.getByRole("group", { name: "Review status: 40 clips" })).toHaveTextContent(/^40 clips$/);

    rerenderWith({ activePlaylistName: "Red zone <b>runs</b>", selectedCount: 2, totalClipCount: 5, shownClipCount: 5 });
    const status = screen.getByRole("group", { name: "Review status: 5 clips" });
    const playlistChip = within(status).getByText("Playlist: Red zone <b>runs</b>");
    expect(playlistChip).toHaveAttribute("title", "Playlist: Red zone <b>runs</b>");
    expect(playlistChip).toHaveClass("review-chip", "playlist-mode-status");
    expect(within(status).getByText("2 selected")).toHaveClass("review-chip", "manual-selection-status");
  });

  it("announces the row save status without showing it", () => {
    const { rerenderWith } = renderToolbar({ rowSaveStatus: "Saving..." });
    expect(within(toolbar()).getByRole("status")).toHaveTextContent("Saving...");
    rerenderWith({ rowSaveStatus: "Save failed" });
    expect(within(toolbar()).getByRole("status")).toHaveTextContent("Save failed");
    expect(within(toolbar()).getByRole("status")).toHaveClass("review-row-save-status");
  });
});

describe("the clip selection group", () => {
  it("keeps the playlist buttons off until a save is wired and there is something to save", () => {
    const { rerenderWith } = renderToolbar({ selectedCount: 2, hasPlayableSelection: true });
    const buttons = () => within(group("Clip selection")).getAllByRole("button");
    expect(buttons().map((button) => [button.textContent, button.title, (button as HTMLButtonElement).disabled])).toEqual([
      ["Save selected", "Save manually selected clips as a playlist", true],
      ["Save visible", "Save currently visible clips as a playlist", true],
      ["Clear selected", "Clear manually selected clips", false],
    ]);

    const onSaveSelected = vi.fn();
    const onSaveVisible = vi.fn();
    rerenderWith({ selectedCount: 2, hasPlayableSelection: true, onSaveSelected, onSaveVisible });
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([false, false, false]);
    fireEvent.click(screen.getByRole("button", { name: "Save selected" }));
    fireEvent.click(screen.getByRole("button", { name: "Save visible" }));
    expect(onSaveSelected).toHaveBeenCalledTimes(1);
    expect(onSaveVisible).toHaveBeenCalledTimes(1);

    // Ticks on rows that cannot play, a table that shows no playable row, nothing ticked.
    rerenderWith({ selectedCount: 0, hasPlayableSelection: false, shownClipCount: 0, onSaveSelected, onSaveVisible });
    expect(buttons().map((button) => (button as HTMLButtonElement).disabled)).toEqual([true, true, true]);
  });

  it("clears the ticks", async () => {
    const { props } = renderToolbar({ selectedCount: 1, hasPlayableSelection: true });
    await userEvent.click(screen.getByRole("button", { name: "Clear selected" }));
    expect(props.onClearSelected).toHaveBeenCalledTimes(1);
  });
});

describe("the filters group", () => {
  it.each([
    ["no search and no quick filter", "", false, true],
    ["a search of spaces only", "   ", false, true],
    ["a search text", " run ", false, false],
    ["a quick filter value", "", true, false],
  ])("Clear filters with %s: disabled %s", (_case, searchText, withQuickFilter, disabled) => {
    const quickFilters = withQuickFilter ? toggleQuickFilter(createEmptyQuickFilters(), "odk", "O") : createEmptyQuickFilters();
    renderToolbar({ searchText, quickFilters });
    const clear = within(group("Filters")).getByRole("button", { name: "Clear filters" });
    expect(clear).toHaveClass("clear-table-filters");
    expect((clear as HTMLButtonElement).disabled).toBe(disabled);
  });

  it("hands the typed search on and clears the filters", async () => {
    const { props } = renderToolbar({ searchText: "pass" });
    const search = within(group("Filters")).getByRole("searchbox", { name: "Search rows" });
    expect(search).toHaveValue("pass");
    expect(search).toHaveAttribute("placeholder", "Search rows");
    await userEvent.type(search, "!");
    expect(props.onSearchTextChange).toHaveBeenLastCalledWith("pass!");
    await userEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(props.onClearFilters).toHaveBeenCalledTimes(1);
  });
});

describe("the chart editing group", () => {
  it("offers the five sports in table order and hands a choice on", async () => {
    const { props } = renderToolbar({ sportProfileId: "basketball" });
    const sport = within(group("Chart editing")).getByRole("combobox", { name: "Sport profile" });
    expect(sport).toHaveValue("basketball");
    expect(within(sport).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Football",
      "Soccer",
      "Basketball",
      "Volleyball",
      "Generic",
    ]);
    await userEvent.selectOptions(sport, "Soccer");
    expect(props.onChangeSport).toHaveBeenCalledWith("soccer");
  });

  it("counts Clip # and Play # among the columns and lists them locked", async () => {
    const { props } = renderToolbar();
    const summary = screen.getByTitle("Show or hide table columns");
    expect(summary).toHaveTextContent("Columns 8/11");
    expect(screen.queryByRole("checkbox")).toBeNull();

    await userEvent.click(summary);
    const list = screen.getByRole("list", { name: "Table columns" });
    const boxes = within(list).getAllByRole("checkbox");
    expect(boxes.map((box) => [box.parentElement?.textContent, (box as HTMLInputElement).checked, (box as HTMLInputElement).disabled])).toEqual([
      ["Clip #", true, true],
      ["Play #", true, true],
      ["ODK", true, false],
      ["DN", true, false],
      ["DIST", true, false],
      ["PLAY TYPE", true, false],
      ["RESULT", true, false],
      ["GN/LS", true, false],
      ["DEF FRONT", false, false],
      ["COVERAGE", false, false],
      ["Notes", false, false],
    ]);
    expect(screen.getByRole("checkbox", { name: "Clip #" }).closest("label")).toHaveClass("columns-menu-option", "locked");

    await userEvent.click(screen.getByRole("checkbox", { name: "COVERAGE" }));
    await userEvent.click(screen.getByRole("checkbox", { name: "PLAY TYPE" }));
    expect(props.onToggleColumn).toHaveBeenNthCalledWith(1, "COVERAGE", true);
    expect(props.onToggleColumn).toHaveBeenNthCalledWith(2, "PLAY TYPE", false);
    await userEvent.click(screen.getByRole("button", { name: "Reset columns" }));
    expect(props.onResetColumns).toHaveBeenCalledTimes(1);
  });

  it("ticks a shown column however its name is spelled, and says when there are no columns", async () => {
    const { rerenderWith } = renderToolbar({ columns: ["Play Type", "constructor"], visibleColumns: ["PLAY TYPE"] });
    await userEvent.click(screen.getByTitle("Show or hide table columns"));
    expect(screen.getByRole("checkbox", { name: "Play Type" })).toBeChecked();
    expect(screen.getByRole("checkbox", { name: "constructor" })).not.toBeChecked();

    rerenderWith({ columns: [], visibleColumns: [] });
    expect(screen.getByTitle("Show or hide table columns")).toHaveTextContent("Columns 2/2");
    expect(screen.getByText("No breakdown columns loaded.")).toBeInTheDocument();
    expect(screen.getAllByRole("checkbox")).toHaveLength(2);
  });

  it("turns Edit Data on and off, and only with rows", async () => {
    const { props, rerenderWith } = renderToolbar();
    const turnOn = within(group("Chart editing")).getByRole("button", { name: "Turn on Edit Data mode", pressed: false });
    expect(turnOn).toHaveTextContent("Edit Data");
    expect(turnOn).toHaveAttribute("title", "Edit table data inline");
    expect(turnOn).not.toHaveClass("active");
    await userEvent.click(turnOn);
    expect(props.onToggleEditDataMode).toHaveBeenCalledTimes(1);

    rerenderWith({ isEditDataModeEnabled: true });
    const turnOff = screen.getByRole("button", { name: "Turn off Edit Data mode", pressed: true });
    expect(turnOff).toHaveTextContent("Done Editing");
    expect(turnOff).toHaveAttribute("title", "Done editing table data");
    expect(turnOff).toHaveClass("secondary-button", "toolbar-button", "active");

    rerenderWith({ hasRows: false });
    expect(screen.getByRole("button", { name: "Turn on Edit Data mode" })).toBeDisabled();
  });
});

describe("the export group", () => {
  it("offers Export Zizi only with an export source", async () => {
    const { props, rerenderWith } = renderToolbar();
    await userEvent.click(within(group("Export")).getByRole("button", { name: "Export Zizi" }));
    expect(props.onExportZizi).toHaveBeenCalledTimes(1);
    rerenderWith({ hasExportSource: false });
    expect(screen.getByRole("button", { name: "Export Zizi" })).toBeDisabled();
  });

  it("offers both CSV flavours for football and closes the menu before exporting", async () => {
    const { props } = renderToolbar();
    const summary = within(group("Export")).getByLabelText("Choose CSV export format");
    expect(summary).toHaveTextContent("Export CSV");
    expect(summary).toHaveAttribute("title", "Choose a CSV export format");
    expect(summary.closest("details")).toHaveAttribute("data-tour-id", "export-csv");

    await userEvent.click(summary);
    const menu = screen.getByRole("menu", { name: "CSV export options" });
    const items = within(menu).getAllByRole("menuitem");
    expect(items.map((item) => [item.textContent, item.title])).toEqual([
      ["Velic Zizi CSV", ""],
      ["Hudl-compatible Football CSV", "Exports football headers using Hudl-compatible labels. Not affiliated with Hudl."],
    ]);
    await userEvent.click(items[1]!);
    expect(props.onExportCsv).toHaveBeenCalledWith("hudl-football");
    expect(screen.queryByRole("menu")).toBeNull();

    await userEvent.click(summary);
    await userEvent.click(screen.getByRole("menuitem", { name: "Velic Zizi CSV" }));
    expect(props.onExportCsv).toHaveBeenLastCalledWith("tessa");
  });

  it("offers a soccer game only the own CSV flavour", async () => {
    renderToolbar({ sportProfileId: "soccer" });
    const summary = screen.getByLabelText("Choose CSV export format");
    expect(summary).toHaveAttribute("title", "Export current game breakdown as Velic Zizi CSV");
    await userEvent.click(summary);
    expect(within(screen.getByRole("menu", { name: "CSV export options" })).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Velic Zizi CSV",
    ]);
  });

  it("does not open the CSV menu for a game without rows", async () => {
    const { props } = renderToolbar({ hasRows: false });
    const summary = screen.getByLabelText("Choose CSV export format");
    expect(summary).toHaveAttribute("aria-disabled", "true");
    await userEvent.click(summary);
    summary.focus();
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(summary.closest("details")).not.toHaveAttribute("open");
    expect(props.onExportCsv).not.toHaveBeenCalled();
  });
});

describe("the toolbar's menus", () => {
  it("open from the keyboard, close on Escape with the focus back on their summary, and on a press outside", async () => {
    const { props } = renderToolbar();
    const summary = screen.getByTitle("Show or hide table columns");
    summary.focus();
    await userEvent.keyboard("{Enter}");
    // The locked boxes take no focus.
    await userEvent.tab();
    expect(screen.getByRole("checkbox", { name: "ODK" })).toHaveFocus();
    await userEvent.keyboard(" ");
    expect(props.onToggleColumn).toHaveBeenCalledWith("ODK", false);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("list", { name: "Table columns" })).toBeNull();
    expect(summary).toHaveFocus();

    await userEvent.click(summary);
    expect(screen.getByRole("list", { name: "Table columns" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("searchbox", { name: "Search rows" }));
    expect(screen.queryByRole("list", { name: "Table columns" })).toBeNull();
  });
});

describe("the hidden clips menu", () => {
  // Clip 7's file is gone from the folder; clip 12 still has its row.
  const clip12 = reviewRow("clip-12", { playNumber: 14, clipName: "Q2 Wide.mp4" });
  const entries = hiddenClipEntries(["clip-7", "clip-12"], [{ ...clip12, clips: [...clip12.clips, { ...clip12.clips[0]!, angle: "Tight" }] }]);

  it("shows only while clips are hidden", () => {
    renderToolbar();
    expect(screen.queryByTitle("Restore clips hidden from review")).toBeNull();
  });

  it("lists each hidden clip with a way back", async () => {
    const { props } = renderToolbar({ hiddenClips: entries });
    const summary = within(toolbar()).getByTitle("Restore clips hidden from review");
    expect(summary).toHaveTextContent("Hidden Clips 2");
    expect(summary.closest("details")).toHaveClass("hidden-clips-menu");

    await userEvent.click(summary);
    const items = within(screen.getByRole("list", { name: "Hidden clips" })).getAllByRole("listitem");
    expect(items.map((item) => item.textContent)).toEqual([
      "Clip 7Physical clip hidden from reviewRestore",
      "Clip 12PLAY # 14 · Q2 Wide.mp4 · 2 anglesRestore",
    ]);
    const restoreClip7 = within(items[0]!).getByRole("button", { name: "Restore", description: "Clip 7" });
    expect(restoreClip7).toHaveClass("secondary-button", "hidden-clips-restore");
    await userEvent.click(restoreClip7);
    expect(props.onRestoreHiddenClip).toHaveBeenCalledWith("clip-7");

    const restoreAll = screen.getByRole("button", { name: "Restore all" });
    expect(restoreAll).toHaveClass("secondary-button", "hidden-clips-restore-all");
    await userEvent.click(restoreAll);
    expect(props.onRestoreAllHiddenClips).toHaveBeenCalledTimes(1);
  });
});
