import { applyQuickFilters, createEmptyQuickFilters, downOfRow, gainOfRow, hasActiveQuickFilters, isDefaultColumn, playTypeOfRow, quickFilterForColumn, type QuickFilterKey, rowPassesQuickFilter, rowValueFor, shownClipsText, sortColumnsCanonically, toggleQuickFilter } from "./footballFilters";

describe("quick filter state", () => {
  it("toggles values in selection order and leaves the input alone", () => {
    const empty = createEmptyQuickFilters();
    expect(hasActiveQuickFilters(empty)).toBe(false);
    const one = toggleQuickFilter(empty, "playType", "pass");
    const two = toggleQuickFilter(one, "playType", "run");
    expect(two.playType).toEqual(["pass", "run"]);
    expect(toggleQuickFilter(two, "playType", "pass").playType).toEqual(["run"]);
    expect(empty.playType).toEqual([]);
    expect(two.down).toBe(empty.down);
    expect(hasActiveQuickFilters(one)).toBe(true);
    expect(shownClipsText(12, 40)).toBe("12 of 40 clips shown");
  });

  it("passes a row only when every selected group passes (any option within a group)", () => {
    const rows = [
      { id: "a", values: { DN: "3rd", "PLAY TYPE": "Pass" } },
      { id: "b", values: { DN: "3", "PLAY TYPE": "Run" } },
      { id: "c", values: { DN: "2", "PLAY TYPE": "Pass" } },
      { id: "d", values: { DN: "3", "PLAY TYPE": "Punt" } },
    ];
    let state = toggleQuickFilter(createEmptyQuickFilters(), "playType", "pass");
    state = toggleQuickFilter(state, "playType", "run");
    state = toggleQuickFilter(state, "down", "3");
    expect(applyQuickFilters(rows, state).map((row) => row.id)).toEqual(["a", "b"]);
    expect(applyQuickFilters(rows, createEmptyQuickFilters())).toEqual(rows);
  });
});

describe("reading a row's value", () => {
  it.each([
    [{ Down: "3", DN: "4" }, "3"],
    [{ Notes: "x", "d/n": " 2nd " }, "2nd"],
    [{ DN: "-" }, ""],
    [{ DN: "", Down: "4" }, ""],
    [{ Notes: "3" }, ""],
  ])("%j reads as %j", (values, expected) => {
    expect(rowValueFor(values, ["DN", "D/N", "Down"])).toBe(expected);
  });
});

const passes = (values: Record<string, string>, key: QuickFilterKey, option: string) =>
  rowPassesQuickFilter(values, key, option);

describe("ODK", () => {
  it.each([
    ["Offense", ["offense"]],
    ["O", ["offense"]],
    ["D", ["defense"]],
    ["Defense", ["defense"]],
    ["K", ["kicking"]],
    ["ST", ["kicking"]],
    ["Special Teams", ["kicking"]],
    ["Kickoff", ["offense", "kicking"]],
    ["", []],
    ["-", []],
    ["X", []],
  ])("%j passes %j", (odk, expected) => {
    const passed = ["offense", "defense", "kicking"].filter((option) => passes({ "O/D/K": odk }, "odk", option));
    expect(passed).toEqual(expected);
  });
});

describe("down", () => {
  it.each([
    ["3rd", 3],
    ["10", 1],
    ["1st & 10", 1],
    ["and 4", 4],
    ["5", null],
    ["", null],
  ])("%j is down %s", (down, expected) => {
    expect(downOfRow({ Down: down })).toBe(expected);
    const passed = ["1", "2", "3", "4", "null"].filter((option) => passes({ Down: down }, "down", option));
    expect(passed).toEqual(expected === null ? [] : [String(expected)]);
  });
});

describe("play type", () => {
  it.each([
    [{ "PLAY TYPE": "Punt Return" }, "punt"],
    [{ "PLAY TYPE": "Pass - Flag" }, "penalty-other"],
    [{ "PLAY TYPE": "Penalty" }, "penalty-other"],
    [{ "PLAY TYPE": "Sack" }, "pass"],
    [{ "PLAY TYPE": "Screen" }, "pass"],
    [{ "PLAY TYPE": "QB Sneak" }, "penalty-other"],
    [{ "PLAY TYPE": "FG" }, "kick"],
    [{ Type: "Kickoff" }, "kick"],
    [{ Type: "PAT" }, "kick"],
    [{ Type: "KO" }, "kick"],
    [{ Type: "Field Goal" }, "kick"],
    [{ Type: "Extra Point" }, "kick"],
    [{ "PLAY TYPE": "Draw" }, "run"],
    [{ "PLAY TYPE": "Sweep" }, "run"],
    [{ "PLAY TYPE": "Rush" }, "run"],
    [{ "PLAY TYPE": "Passing" }, "penalty-other"],
    [{ "PLAY TYPE": "", "OFF PLAY": "Power Run" }, "run"],
    [{ Play: "Slant", Result: "Sack" }, "pass"],
    [{ "PLAY TYPE": "", "OFF PLAY": "", RESULT: "" }, null],
    [{ Notes: "Pass" }, null],
  ])("%j is %s", (values, expected) => {
    expect(playTypeOfRow(values)).toBe(expected);
    for (const option of ["run", "pass", "kick", "punt", "penalty-other"]) {
      expect(passes(values, "playType", option)).toBe(option === expected);
    }
  });
});

describe("result", () => {
  it.each([
    [{ Result: "Gain" }, ["positive"]],
    [{ Result: "Complete" }, ["positive"]],
    [{ Result: "Punt Return" }, ["positive"]],
    [{ Result: "No Gain" }, ["positive", "negative-no-gain"]],
    [{ Result: "Loss" }, ["negative-no-gain"]],
    [{ Result: "Incomplete" }, ["negative-no-gain"]],
    [{ "Play Result": "Sack" }, ["negative-no-gain"]],
    [{ Result: "INT" }, ["turnover"]],
    [{ Result: "Interception" }, ["turnover"]],
    [{ Result: "Fumble" }, ["turnover"]],
    [{ Result: "Picked off" }, ["turnover"]],
    [{ Result: "Turnover" }, ["turnover"]],
    [{ Result: "Touchdown" }, ["score"]],
    [{ Result: "TD" }, ["score"]],
    [{ Result: "Safety" }, ["score"]],
    [{ Result: "FG Good" }, ["score"]],
    [{ Result: "Field Goal Good" }, ["score"]],
    [{ Result: "Scored" }, []],
    [{ Result: "", "PLAY TYPE": "Sack" }, ["negative-no-gain"]],
    [{ Result: "", Type: "Sack" }, []],
    [{ Result: "", "OFF PLAY": "Interception" }, ["turnover"]],
    [{ Result: "" }, []],
    [{ Result: "Goal" }, []],
  ])("%j passes %j", (values, expected) => {
    const passed = ["positive", "negative-no-gain", "turnover", "score"].filter((option) => passes(values, "result", option));
    expect(passed).toEqual(expected);
  });
});

describe("gain", () => {
  it.each([
    ["+12", 12, ["positive", "explosive"]],
    ["\u22123", -3, ["negative-no-gain"]],
    ["\u22127", -7, ["negative-no-gain"]],
    ["\u20135", -5, ["negative-no-gain"]],
    ["\u20148", -8, ["negative-no-gain"]],
    ["0", 0, ["negative-no-gain"]],
    ["3.5", 3, ["positive"]],
    ["10", 10, ["positive", "explosive"]],
    ["9 yds", 9, ["positive"]],
    ["Lost 4", 4, ["positive"]],
    ["no gain", null, []],
    ["-", null, []],
  ])("%j gains %s", (gain, expected, options) => {
    expect(gainOfRow({ "GN/LS": gain })).toBe(expected);
    const passed = ["positive", "negative-no-gain", "explosive"].filter((option) => passes({ Yards: gain }, "gainLoss", option));
    expect(passed).toEqual(options);
  });
});

describe("columns", () => {
  it.each([
    ["ODK", "football", "odk"],
    ["Down", "football", "down"],
    ["D/N", "football", "down"],
    ["Type", "football", "playType"],
    ["Play Result", "football", "result"],
    ["Yards", "football", "gainLoss"],
    ["Gain/Loss", "football", "gainLoss"],
    ["Play", "football", null],
    ["constructor", "football", null],
    ["Result", "soccer", "result"],
    ["Down", "soccer", null],
    ["result", "generic", "result"],
    ["Result", "anything", "result"],
  ])("%j in %s offers %s", (column, sport, group) => {
    expect(quickFilterForColumn(column, sport)).toBe(group);
  });

  it("lets soccer's result group test for score words", () => {
    expect(passes({ Result: "Goal" }, "result", "score")).toBe(false);
    expect(passes({ Result: "Score" }, "result", "score")).toBe(true);
  });

  it.each([
    [["HASH", "Notes", "Down", "ODK", "Play"], "football", ["ODK", "Down", "HASH", "Notes", "Play"]],
    [["Formation", "Cov", "DN", "Down", "Front", "Dist"], "football", ["DN", "Down", "Dist", "Front", "Cov", "Formation"]],
    [["Player", "Period", "Custom"], "soccer", ["Period", "Player", "Custom"]],
    [["Notes", "Shot Type", "Team"], "basketball", ["Team", "Shot Type", "Notes"]],
  ] as const)("sorts %j for %s", (columns, sport, expected) => {
    const input = [...columns];
    expect(sortColumnsCanonically(input, sport)).toEqual(expected);
    expect(input).toEqual(columns);
  });

  it("sorts football by default", () => {
    expect(sortColumnsCanonically(["Notes", "ODK"])).toEqual(["ODK", "Notes"]);
  });

  it.each([
    ["ODK", "football", true],
    ["Yard Line", "football", true],
    ["Offense Formation", "football", true],
    ["Type", "football", false],
    ["Gain", "football", false],
    ["Front", "football", false],
    ["Play", "football", false],
    ["COVERAGE", "football", false],
    ["Player", "soccer", true],
    ["Zone", "soccer", false],
    ["Notes", "generic", true],
    ["Notes", "soccer", false],
    ["", "soccer", false],
  ])("%j is a default column of %s: %s", (column, sport, expected) => {
    expect(isDefaultColumn(column, sport)).toBe(expected);
  });
});
