import { describe, expect, it } from "vitest";
import { nextEditCell, type EditMoveKey } from "./cellNavigation";
import { editableColumnFor, editableColumnLabels, editableColumnsOf, isEditableColumn } from "./editableColumns";
import { clipLabel, clipSequenceByRowId, isPlayableRow } from "./playableRows";
import { rowPopoverPosition, rowPopoverWidth } from "./popoverPlacement";
import { rowValueForColumns } from "./rowValues";
import { scrollTargetFor, type ScrollMetrics, type ScrollMode } from "./scrollTarget";
import { reviewRow } from "./testRows";

describe("editable columns", () => {
  it.each<[string, unknown, ReturnType<typeof editableColumnFor>]>([
    ["ODK", "football", { name: "ODK", label: "ODK", type: "select", options: ["O", "D", "K"] }],
    ["odk", undefined, { name: "ODK", label: "ODK", type: "select", options: ["O", "D", "K"] }],
    ["Off Play", "football", { name: "OFF PLAY", label: "OFF PLAY", type: "text" }],
    ["SOURCE VIDEO", "football", null],
    ["", "football", null],
    ["ODK", "soccer", null],
  ])("%s for %s", (column, sport, expected) => {
    const found = editableColumnFor(column, sport);
    if (expected === null) expect(found).toBeNull();
    else expect(found).toMatchObject(expected);
    expect(isEditableColumn(column, sport)).toBe(expected !== null);
  });

  it("edits a time field as text and keeps the profile's options of a select", () => {
    const soccer = editableColumnLabels("soccer").map((label) => editableColumnFor(label, "soccer"));
    expect(soccer.every((column) => column !== null)).toBe(true);
    expect(soccer.some((column) => column?.type === "select" && (column.options?.length ?? 0) > 0)).toBe(true);
    expect(soccer.every((column) => column?.type === "select" || column?.type === "text")).toBe(true);
  });

  it("keeps the editable columns of a list in order", () => {
    expect(editableColumnsOf(["Notes", "RESULT", "ODK", "__proto__"], "football")).toEqual(["RESULT", "ODK"]);
  });
});

describe("clip sequence and label", () => {
  const rows = [
    reviewRow("clip-3"),
    reviewRow("metadata-7-0"),
    reviewRow("clip-9"),
    reviewRow("clip-10", { status: "unmatched" }),
    reviewRow("virtual-a"),
  ];
  const sequence = clipSequenceByRowId(rows);

  it("numbers the playable rows from 1 in row order", () => {
    expect([...sequence]).toEqual([["clip-3", 1], ["clip-9", 2], ["virtual-a", 3]]);
    expect(rows.map(isPlayableRow)).toEqual([true, false, true, false, true]);
  });

  it.each<[string, number | null, string]>([
    ["clip-9", 9, "clip 2"],
    ["clip-10", 10, "clip 10"],
    ["metadata-7-0", null, "clip -"],
  ])("labels %s", (id, clipNumber, expected) => {
    expect(clipLabel({ id, clipNumber }, sequence)).toBe(expected);
  });
});

describe("nextEditCell", () => {
  const columns = ["ODK", "DN", "RESULT"];
  const rowIds = ["clip-1", "clip-2", "clip-3"];
  const cell = (rowId: string, column: string, entryStartColumn = column) => ({ rowId, column, entryStartColumn });

  it.each<[string, ReturnType<typeof cell>, EditMoveKey, boolean, [string, string] | null]>([
    ["Tab moves right", cell("clip-2", "ODK"), "Tab", false, ["clip-2", "DN"]],
    ["Tab stops at the row's end", cell("clip-2", "RESULT"), "Tab", false, null],
    ["Shift+Tab moves left", cell("clip-2", "DN"), "Tab", true, ["clip-2", "ODK"]],
    ["Shift+Tab stops at the row's start", cell("clip-2", "ODK"), "Tab", true, null],
    ["ArrowRight moves right", cell("clip-1", "DN"), "ArrowRight", false, ["clip-1", "RESULT"]],
    ["ArrowLeft moves left", cell("clip-1", "DN"), "ArrowLeft", false, ["clip-1", "ODK"]],
    ["ArrowLeft ignores Shift", cell("clip-1", "DN"), "ArrowLeft", true, ["clip-1", "ODK"]],
    ["Enter goes down to the entry column", cell("clip-1", "RESULT", "ODK"), "Enter", false, ["clip-2", "ODK"]],
    ["Shift+Enter goes up to the entry column", cell("clip-2", "RESULT", "DN"), "Enter", true, ["clip-1", "DN"]],
    ["Enter keeps the column when the entry column is gone", cell("clip-1", "DN", "HASH"), "Enter", false, ["clip-2", "DN"]],
    ["Enter stops on the last row", cell("clip-3", "DN"), "Enter", false, null],
    ["Shift+Enter stops on the first row", cell("clip-1", "DN"), "Enter", true, null],
    ["ArrowDown keeps the current column", cell("clip-1", "RESULT", "ODK"), "ArrowDown", false, ["clip-2", "RESULT"]],
    ["ArrowUp keeps the current column", cell("clip-3", "DN", "ODK"), "ArrowUp", false, ["clip-2", "DN"]],
    ["ArrowUp stops on the first row", cell("clip-1", "DN"), "ArrowUp", false, null],
    ["a row no longer shown has no next cell", cell("clip-9", "DN"), "ArrowDown", false, null],
  ])("%s", (_label, current, key, shift, expected) => {
    const next = nextEditCell(current, key, shift, columns, rowIds);
    expect(next === null ? null : [next.rowId, next.column]).toEqual(expected);
  });

  it("Enter falls back to the first editable column when neither column is editable any more", () => {
    expect(nextEditCell(cell("clip-1", "HASH", "COVERAGE"), "Enter", false, columns, rowIds)).toEqual({ rowId: "clip-2", column: "ODK" });
  });
});

describe("scrollTargetFor", () => {
  const metrics = (change: Partial<ScrollMetrics>): ScrollMetrics => ({
    viewportHeight: 200,
    scrollTop: 500,
    scrollHeight: 5000,
    headerHeight: 31,
    rowTop: 600,
    rowHeight: 31,
    ...change,
  });

  // Viewport 200, header 31: margin 12, top limit 43, bottom limit 157, 25 % places at 50.
  it.each<[string, Partial<ScrollMetrics>, ScrollMode, number | null]>([
    ["reveal: a row under the header comes 12 px below it", { rowTop: 520 }, "reveal", 477],
    ["reveal: a row below the view comes to the bottom limit", { rowTop: 800 }, "reveal", 643],
    ["reveal: a row inside the limits stays", { rowTop: 600 }, "reveal", null],
    ["reveal: a row at the top limit stays", { rowTop: 543 }, "reveal", null],
    ["reveal: within one pixel counts as there", { rowTop: 542 }, "reveal", null],
    ["navigation: a row at 22.5 % stays", { rowTop: 545 }, "navigation", null],
    ["navigation: a row at 30 % stays", { rowTop: 560 }, "navigation", null],
    ["navigation: a row at 35 % comes to 25 %", { rowTop: 570 }, "navigation", 520],
    ["navigation: the header wins over the 20 % example", { rowTop: 541 }, "navigation", 491],
    ["navigation: a row far below comes to 25 %", { rowTop: 3000 }, "navigation", 2950],
    ["clamped to the top", { scrollTop: 100, rowTop: 20 }, "reveal", 0],
    ["clamped to the bottom", { scrollTop: 4000, rowTop: 4990, scrollHeight: 5000 }, "reveal", 4800],
    ["a short content never scrolls", { scrollHeight: 150, scrollTop: 0, rowTop: 10 }, "reveal", null],
    ["no view", { viewportHeight: 0 }, "reveal", null],
    ["no row height", { rowHeight: 0 }, "navigation", null],
    ["a header filling the view", { headerHeight: 250 }, "reveal", null],
    ["a negative header counts as none", { headerHeight: -20, rowTop: 505 }, "reveal", 493],
  ])("%s", (_label, change, mode, expected) => {
    expect(scrollTargetFor(metrics(change), mode)).toBe(expected);
  });

  it("fits a row taller than the free space to the header in a tiny view", () => {
    // Viewport 40, header 31: free 9, the row counts 9 high, no margin; both limits are 31.
    expect(scrollTargetFor(metrics({ viewportHeight: 40, rowTop: 900 }), "reveal")).toBe(869);
    expect(scrollTargetFor(metrics({ viewportHeight: 40, rowTop: 900 }), "navigation")).toBe(869);
    expect(scrollTargetFor(metrics({ viewportHeight: 40, rowTop: 531 }), "navigation")).toBeNull();
  });

  it("uses the row's own half of the free space as margin when it is under 12 px", () => {
    // Viewport 60, header 31: free 29, margin (29 - 20) / 2 = 4.5; top limit 35.5.
    expect(scrollTargetFor(metrics({ viewportHeight: 60, rowHeight: 20, rowTop: 520 }), "reveal")).toBe(484.5);
  });
});

describe("row popover placement", () => {
  const window = { width: 1000, height: 700 };

  it.each<[string, { top: number; bottom: number; right: number }, { width: number; height: number }, { width: number; height: number }, { top: number; left: number }]>([
    ["below the toggle, right edges aligned", { top: 100, bottom: 124, right: 900 }, { width: 200, height: 150 }, window, { top: 130, left: 700 }],
    ["above the toggle near the window's bottom", { top: 600, bottom: 624, right: 900 }, { width: 200, height: 150 }, window, { top: 444, left: 700 }],
    ["exactly fitting below", { top: 500, bottom: 536, right: 900 }, { width: 200, height: 150 }, window, { top: 542, left: 700 }],
    ["8 px from the top in a very small window", { top: 60, bottom: 84, right: 300 }, { width: 200, height: 150 }, { width: 320, height: 120 }, { top: 8, left: 100 }],
    ["kept 8 px inside the left edge", { top: 100, bottom: 124, right: 120 }, { width: 200, height: 150 }, window, { top: 130, left: 8 }],
    ["kept 8 px inside the right edge", { top: 100, bottom: 124, right: 1200 }, { width: 320, height: 150 }, window, { top: 130, left: 672 }],
  ])("%s", (_label, toggle, popover, size, expected) => {
    expect(rowPopoverPosition(toggle, popover, size)).toEqual(expected);
  });

  it.each<["menu" | "note", number, number]>([
    ["menu", 1000, 200],
    ["note", 1000, 320],
    ["note", 300, 284],
    ["menu", 150, 134],
  ])("is %s wide at most its width in a window %i wide", (mode, width, expected) => {
    expect(rowPopoverWidth(mode, width)).toBe(expected);
  });
});

describe("rowValueForColumns", () => {
  it.each<[Record<string, string>, string[], string]>([
    [{ "Play Type": "  Run " }, ["PLAY TYPE"], "Run"],
    [{ PLAYTYPE: "", "PLAY TYPE": "Pass" }, ["Play Type"], "-"],
    [{ Result: "   " }, ["RESULT"], "-"],
    [{ Other: "x" }, ["RESULT"], "-"],
    [{ DN: "3", Down: "2" }, ["Down", "DN"], "3"],
    [JSON.parse('{"__proto__":"kept","constructor":"also"}') as Record<string, string>, ["__proto__"], "kept"],
    [JSON.parse('{"constructor":"also"}') as Record<string, string>, ["Constructor"], "also"],
  ])("%j by %j", (values, names, expected) => {
    expect(rowValueForColumns({ values }, names)).toBe(expected);
  });
});
