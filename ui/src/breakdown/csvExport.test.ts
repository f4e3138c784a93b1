import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { shellDialogs, shellFileSystem } from "../shell/shellPorts";
import type { ClipFile } from "../records/clipFile";
import { matchBreakdownToClips, parseBreakdownWorkbook } from "./breakdownImport";
import { type ReviewRow } from "../records/reviewRow";
import { breakdownCsvFileName, breakdownExportColumns, buildBreakdownCsv, type CsvExportMessage, csvLine, fieldCsvLabel, matchProfileField, createBreakdownCsvExport, withCsvExtension } from "./csvExport";

// The export over the shell's ports, which the fake shell of each test answers.
const { runBreakdownCsvExport } = createBreakdownCsvExport({ fs: shellFileSystem, dialogs: shellDialogs });

const footballColumns = ["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS", "YARD LN", "HASH", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE"];

function row(values: Record<string, string>, extra: Partial<ReviewRow> = {}): ReviewRow {
  return {
    id: "clip-1",
    rowKind: "physical",
    clipNumber: 1,
    playNumber: 1,
    clipName: "Wide - Clip 001.mp4",
    clipPath: "/film/Wide - Clip 001.mp4",
    clips: [],
    hasMetadata: true,
    metadataRowIndex: 1,
    status: "matched",
    values,
    ...extra,
  };
}

const headerOf = (csv: string) => csv.split("\r\n")[0]!.split(",");

describe("CSV cells", () => {
  it.each([
    ["plain", "plain"],
    ["a,b", '"a,b"'],
    ['say "hi", ok', '"say ""hi"", ok"'],
    ["two\nlines", '"two\nlines"'],
    ["cr\rhere", '"cr\rhere"'],
    [" leading space; semicolon", " leading space; semicolon"],
    ["Café −7", "Café −7"],
    [12, "12"],
    [null, ""],
    [undefined, ""],
  ])("%j is written as %j", (cell, written) => {
    expect(csvLine([cell])).toBe(written);
  });

  it.each([
    ["=SUM(A1:A2)", "'=SUM(A1:A2)"],
    ["@cmd", "'@cmd"],
    ["\tx", "'\tx"],
    ["\rx", "\"'\rx\""],
    ["+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"],
    ["-2+3", "'-2+3"],
    ["-", "'-"],
    ["=1,2", "\"'=1,2\""],
    ["-3", "-3"],
    ["+12", "+12"],
    ["-0.5", "-0.5"],
    ["+.5", "+.5"],
    ["1-10", "1-10"],
    ["−7", "−7"],
    ["a=b", "a=b"],
  ])("guards %j against formulas as %j", (cell, written) => {
    expect(csvLine([cell])).toBe(written);
  });

  it("joins cells with commas", () => {
    expect(csvLine(["Clip #", "PLAY #", "a,b", 3])).toBe('Clip #,PLAY #,"a,b",3');
  });

  it("re-exports the profile lookups the clip folder uses", () => {
    expect(fieldCsvLabel(matchProfileField("football", "Formation", true)!, "hudl")).toBe("Offensive Formation");
  });
});

describe("CSV headers", () => {
  it("writes both flavours of a football breakdown with tags", () => {
    const columns = breakdownExportColumns(["PLAY #", ...footballColumns], "PLAY #", false, ["USER TAGS"]);
    expect(headerOf(buildBreakdownCsv([], columns))).toEqual([
      "Clip #", "PLAY #", "ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS", "YARD LN", "HASH", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE", "USER TAGS", "Favorite", "Coach Note",
    ]);
    expect(headerOf(buildBreakdownCsv([], columns, "hudl-football"))).toEqual([
      "Clip #", "PLAY #", "ODK", "Down", "Distance", "Play Type", "Result", "Gain/Loss", "Yard Line", "Hash", "Offensive Formation", "Offensive Play", "Defensive Front", "Coverage", "USER TAGS", "Favorite", "Coach Note",
    ]);
  });

  it.each([
    ["a column spelled like a fixed one is written under the fixed name", ["Dist"], "tessa", []],
    ["user favourite and notes columns are left to the last two cells", ["USER FAVORITE", "User Notes", "USER TAGS"], "tessa", ["USER TAGS"]],
    ["a name of only punctuation is left out", [" - ", "Notes"], "tessa", ["Notes"]],
    ["a re-imported file numbers the repeated headers", ["PLAY #", "Favorite", "Coach Note"], "tessa", ["PLAY # 2", "Favorite", "Coach Note", "Favorite 2", "Coach Note 2"]],
    ["a third repeat gets 3", ["PLAY # 2", "PLAY #"], "tessa", ["PLAY # 2", "PLAY # 3"]],
    ["the Hudl flavour fills a field from the first column naming it and keeps the others under their own names", ["DN", "Down", "D/N", "Distance"], "hudl-football", ["Down 2", "Distance 2"]],
    ["the own flavour keeps columns of one field apart", ["DN", "Down"], "tessa", ["Down"]],
    ["a column matching only a Hudl name takes its Hudl label", ["Outcome", "Formation", "OFF FORM"], "hudl-football", ["Result 2", "Offensive Formation", "Offensive Formation 2"]],
    ["an unknown column keeps its name", ["Custom"], "hudl-football", ["Custom"]],
  ] as const)("%s", (_label, columns, flavour, expectedTail) => {
    const headers = headerOf(buildBreakdownCsv([], [...columns], flavour));
    const fixed = flavour === "tessa" ? ["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS"] : ["ODK", "Down", "Distance", "Play Type", "Result", "Gain/Loss"];
    expect(headers.slice(0, 8)).toEqual(["Clip #", "PLAY #", ...fixed]);
    const tail = expectedTail.at(-1) === "Coach Note 2" ? [...expectedTail] : [...expectedTail, "Favorite", "Coach Note"];
    expect(headers.slice(8)).toEqual(tail);
  });

  it("orders a soccer game's columns after the twelve football columns", () => {
    const columns = breakdownExportColumns(["Period", "Result", "Player"], null, true, []);
    expect(columns).toEqual([...footballColumns.slice(0, 4), "Result", ...footballColumns.slice(5), "Period", "Player", "SOURCE VIDEO", "ZIZI TYPE"]);
    const csv = buildBreakdownCsv([row({ Period: "1", Result: "Goal", Player: "9" })], columns);
    expect(headerOf(csv)).toEqual(["Clip #", "PLAY #", ...footballColumns, "Period", "Player", "SOURCE VIDEO", "ZIZI TYPE", "Favorite", "Coach Note"]);
    expect(csv.split("\r\n")[1]).toBe("1,1,,,,,Goal,,,,,,,,1,9,,,,");
  });
});

describe("CSV rows", () => {
  it("fills the fixed football columns from the columns that stand for the same field in the Hudl flavour", () => {
    const rows = [row({ Down: "3", Distance: "7", Play: "Slant" }), row({ DN: "2", Down: "4" }, { clipNumber: 2, playNumber: null })];
    const csv = buildBreakdownCsv(rows, ["Down", "Distance", "Play", ...footballColumns], "hudl-football");
    const [header, first, second] = csv.split("\r\n").map((line) => line.split(","));
    const cell = (line: string[] | undefined, name: string) => line?.[header!.indexOf(name)];
    expect(header!.filter((name) => name.startsWith("Down"))).toEqual(["Down", "Down 2"]);
    expect(cell(first, "Down")).toBe("3");
    expect(cell(first, "Down 2")).toBe("3");
    expect(cell(first, "Distance")).toBe("7");
    expect(cell(first, "Offensive Play")).toBe("Slant");
    expect(cell(second, "Down")).toBe("2");
    expect(cell(second, "Down 2")).toBe("4");
    expect(second?.slice(0, 2)).toEqual(["2", ""]);
  });

  it("writes the saved favourite and note, else the row's user columns", () => {
    const rows = [
      row({ "USER FAVORITE": "Yes", "USER NOTES": "old" }, { userData: { clipNumber: 1, favorite: true, notes: 'Watch "7", left' } }),
      row({ "USER FAVORITE": "Yes", "USER NOTES": "line one\nline two" }, { userData: null }),
      row({}, { clipNumber: null, playNumber: null, userData: { clipNumber: 3, notes: "" } }),
    ];
    const lines = buildBreakdownCsv(rows, []).split("\r\n");
    expect(lines).toHaveLength(4);
    expect(lines[1]!.endsWith(',Yes,"Watch ""7"", left"')).toBe(true);
    expect(lines[2]!.endsWith(',Yes,"line one\nline two"')).toBe(true);
    expect(lines[3]).toBe(",,,,,,,,,");
  });

  it("reads a value by column key when the row lacks the exact name, never from the object prototype", () => {
    const values = JSON.parse('{"Dist": "10", "__proto__": "p"}') as Record<string, string>;
    const csv = buildBreakdownCsv([row(values)], ["constructor", "__proto__", "toString"]);
    const [header, line] = csv.split("\r\n");
    expect(header).toBe("Clip #,PLAY #,ODK,DN,DIST,PLAY TYPE,RESULT,GN/LS,constructor,__proto__,toString,Favorite,Coach Note");
    expect(line).toBe("1,1,,,10,,,,,p,,,");
  });
});

describe("round trip", () => {
  const clips: ClipFile[] = [1, 2, 3].map((n) => ({ name: `Wide - Clip ${n}.mp4`, path: `/film/Wide - Clip ${n}.mp4`, clipNumber: n, angle: "Wide" }));

  it("reads its own export back with every value intact", async () => {
    const original = [
      { "PLAY #": "1", ODK: "O", DN: "1", DIST: "10", "GN/LS": "-3", "OFF PLAY": "Power, Right", Notes: 'He said "go"', ["__proto__"]: "x", Date: "1/2/2024" },
      { "PLAY #": "2", ODK: "D", DN: "3", DIST: "1-10", "GN/LS": "+12", "OFF PLAY": " Slant ", Notes: "two\nlines", ["__proto__"]: "", Date: "007" },
      { "PLAY #": "3", ODK: "K", DN: "", DIST: "", "GN/LS": "−7", "OFF PLAY": "Café", Notes: "TRUE", ["__proto__"]: "y", Date: "3.50" },
    ] as Record<string, string>[];
    const breakdownColumns = Object.keys(original[0]!);
    expect(breakdownColumns).toContain("__proto__");
    const firstImport = matchBreakdownToClips(
      original.map((values) => ({ playNumber: Number(values["PLAY #"]), values })),
      clips,
    );
    const rows = firstImport.reviewRows.map((reviewRow, index) =>
      index === 1 ? { ...reviewRow, userData: { clipNumber: index + 1, favorite: true as const, notes: "Re-watch, then \"decide\"" } } : reviewRow,
    );
    const columns = breakdownExportColumns(breakdownColumns, "PLAY #", false, ["USER FAVORITE", "USER NOTES"]);
    const csv = buildBreakdownCsv(rows, columns);

    const reread = await parseBreakdownWorkbook(new TextEncoder().encode(csv));
    expect(reread.playNumberColumn).toBe("Clip #");
    const matched = matchBreakdownToClips(reread.rows, clips);
    expect(matched.summary).toMatchObject({ metadataAlignmentStrategy: "play-number", unmatchedRows: 0, extraClips: 0 });
    matched.reviewRows.forEach((reviewRow, index) => {
      for (const [name, value] of Object.entries(original[index]!)) {
        expect(reviewRow.values[name], name).toBe(value);
      }
    });
    expect(matched.reviewRows[1]!.values.Favorite).toBe("Yes");
    expect(matched.reviewRows[1]!.values["Coach Note"]).toBe('Re-watch, then "decide"');
    expect(matched.reviewRows[0]!.values.Favorite).toBe("");
  });
});

describe("file name", () => {
  it.each([
    ["Week 3: Home?", "tessa", "Velic-Zizi-Week 3- Home--breakdown.csv"],
    ["...", "tessa", "Velic-Zizi-Game-breakdown.csv"],
    ["  Game\t 1 ", "tessa", "Velic-Zizi-Game- 1-breakdown.csv"],
    ["Game   2.", "tessa", "Velic-Zizi-Game 2-breakdown.csv"],
    ['a<b>c"d/e\\f|g*h', "hudl-football", "a-b-c-d-e-f-g-h-Hudl-compatible-Football.csv"],
    ["", "hudl-football", "Game-Hudl-compatible-Football.csv"],
  ] as const)("%j in %s gives %j", (name, flavour, expected) => {
    expect(breakdownCsvFileName(name, flavour)).toBe(expected);
  });

  it.each([
    ["/out/plays.CSV", "/out/plays.CSV"],
    ["/out/plays", "/out/plays.csv"],
    ["C:\\out\\plays", "C:\\out\\plays.csv"],
  ])("writes %j to %j", (chosen, written) => {
    expect(withCsvExtension(chosen)).toBe(written);
  });
});

describe("the export operation", () => {
  let host: FakeHost | null = null;
  afterEach(() => {
    host?.uninstall();
    host = null;
    vi.restoreAllMocks();
  });

  function run(requested: string, sport: string, answer: (cmd: string, args: Record<string, unknown>) => unknown, rows = [row({ DN: "2" })]) {
    host = installFakeHost((cmd, args) => answer(cmd, args));
    const messages: (CsvExportMessage | null)[] = [];
    const outcome = runBreakdownCsvExport(
      { gameFolderPath: "/film/2024/Week 3: Home?/", sportProfileId: sport, rows, columns: ["DN"], requested },
      (message) => messages.push(message),
    );
    return { outcome, messages };
  }

  it("asks for a file, writes the text and says how many rows went out", async () => {
    const { outcome, messages } = run("tessa", "football", (cmd) => (cmd === "plugin:dialog|save" ? "/out/plays" : null));
    expect(await outcome).toBe("exported");
    expect(host!.calls[0]).toEqual({
      cmd: "plugin:dialog|save",
      args: { title: "Export CSV", defaultPath: "Velic-Zizi-Week 3- Home--breakdown.csv", filters: [{ name: "CSV", extensions: ["csv"] }] },
    });
    expect(host!.calls[1]?.cmd).toBe("plugin:fs|write_text_file");
    expect(host!.calls[1]?.args.path).toBe("/out/plays.csv");
    expect(String(host!.calls[1]?.args.contents).startsWith("Clip #,PLAY #,ODK,DN")).toBe(true);
    expect(messages).toEqual([
      null,
      { key: "export-writing", tone: "info", message: "Exporting CSV..." },
      { key: "export-saved", tone: "info", message: "Exported 1 row as Velic Zizi CSV to plays.csv." },
    ]);
  });

  it("writes the Hudl flavour only for football", async () => {
    const football = run("hudl-football", "football", (cmd) => (cmd === "plugin:dialog|save" ? "/out/h.CSV" : null), [row({}), row({})]);
    await football.outcome;
    expect(host!.calls[0]?.args.defaultPath).toBe("Week 3- Home--Hudl-compatible-Football.csv");
    expect(football.messages.at(-1)?.message).toBe("Exported 2 rows as Hudl-compatible Football CSV to h.CSV.");
    host!.uninstall();
    const basketball = run("hudl-football", "basketball", (cmd) => (cmd === "plugin:dialog|save" ? "/out/b.csv" : null));
    await basketball.outcome;
    expect(basketball.messages.at(-1)?.message).toBe("Exported 1 row as Velic Zizi CSV to b.csv.");
  });

  it("ends silently when the dialog is cancelled and does nothing without rows", async () => {
    const cancelled = run("tessa", "football", () => null);
    expect(await cancelled.outcome).toBe("cancelled");
    expect(cancelled.messages).toEqual([null]);
    host!.uninstall();
    const empty = run("tessa", "football", () => null, []);
    expect(await empty.outcome).toBe("nothing-to-export");
    expect(empty.messages).toEqual([]);
    expect(host!.calls).toEqual([]);
  });

  it("warns and logs when the write fails", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { outcome, messages } = run("tessa", "football", (cmd) => {
      if (cmd === "plugin:dialog|save") return "/locked/plays.csv";
      throw new Error("forbidden path: /locked/plays.csv");
    });
    expect(await outcome).toBe("failed");
    expect(messages.at(-1)).toEqual({
      key: "export-failed",
      tone: "warning",
      message: "Velic Zizi could not export the CSV. Choose another location or file name and try again.",
    });
    expect(log).toHaveBeenCalledWith("CSV export error", { gameFolder: "/film/2024/Week 3: Home?/", error: "forbidden path: /locked/plays.csv" });
  });
});
