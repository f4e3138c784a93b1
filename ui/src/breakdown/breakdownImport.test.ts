import { utils, write } from "@e965/xlsx";
import type { ClipFile } from "../records/clipFile";
import { fnv1a32Base36 } from "../primitives/fnv";
import type { Steps } from "../primitives/steps";
import { breakdownImportSteps, matchBreakdownToClipsSteps } from "./breakdownImport";
import { angleFromClipFileName, clipNumberFromFileName, isMp4FileName } from "../records/clipFile";
import { type BreakdownImportRow } from "../records/reviewRow";
import { breakdownImportFromSheet, matchBreakdownToClips, parseBreakdownWorkbook, playNumberFromCell, searchReviewRows } from "./breakdownImport";
import { readSpreadsheet } from "./spreadsheet";

/** A breakdown file's bytes read on the calling thread, as the worker reads them. */
const parseBreakdownWorkbookSync = (bytes: Uint8Array) => breakdownImportFromSheet(readSpreadsheet(bytes));

const clip = (name: string, folder = "/film/Game 1"): ClipFile => ({
  name,
  path: `${folder}/${name}`,
  clipNumber: clipNumberFromFileName(name) as number,
  angle: angleFromClipFileName(name),
});

const wideClips = (numbers: number[]) => numbers.map((n) => clip(`Wide - Clip ${String(n).padStart(3, "0")}.mp4`));

const rowsWithPlays = (plays: (number | null)[]): BreakdownImportRow[] =>
  plays.map((playNumber, index) => ({ playNumber, values: { "PLAY #": String(playNumber ?? ""), Row: String(index) } }));

describe("clip numbers and angles from file names", () => {
  it.each([
    ["Wide - Clip 012.mp4", 12, "Wide"],
    ["clip3.mp4", 3, "Unknown"],
    ["Clip 000.mp4", 0, "Unknown"],
    ["Clip 5.mp4", 5, "Unknown"],
    ["End Zone - Clip 3.mp4", 3, "End Zone"],
    ["Tight -clip03.mp4", 3, "Tight"],
    ["Wide - Clip3.mp4", 3, "Wide"],
    ["Wide_Clip 7.mp4", null, null],
    ["Wide_ Clip 7.mp4", 7, "Wide"],
    ["  Sky   Cam  _  CLIP  0042.MP4", 42, "Sky Cam"],
    ["A - B - Clip 9.mp4", 9, "A - B"],
    ["Wide - Clip 007.MP4", 7, "Wide"],
    ["  - Clip 4.mp4", 4, "Unknown"],
    ["myclip 3.mp4", null, null],
    ["Wide_Clip_003.mp4", null, null],
    ["Wide_Clip3.mp4", null, null],
    ["clip 12b.mp4", null, null],
    ["Full Game.mp4", null, null],
    ["Clip 2 - Wide.mp4", 2, "Unknown"],
  ])("%j gives clip %s and angle %s", (name, number, angle) => {
    expect(clipNumberFromFileName(name)).toBe(number);
    if (angle !== null) expect(angleFromClipFileName(name)).toBe(angle);
  });

  it.each([
    ["a.mp4", true],
    ["A.MP4", true],
    ["a.mp4.txt", false],
    ["mp4", false],
  ])("%j is an MP4 name: %s", (name, expected) => {
    expect(isMp4FileName(name)).toBe(expected);
  });
});

describe("play numbers", () => {
  it.each([
    ["12", 12],
    ["Play 12", 12],
    ["12.5", 12],
    ["-3", 3],
    ["007", 7],
    ["  ", null],
    ["", null],
    ["x", null],
  ])("cell %j gives %s", (cell, expected) => {
    expect(playNumberFromCell(cell)).toBe(expected);
  });

  it("takes the play column by key, clip number columns included", () => {
    const build = (columns: string[]) =>
      breakdownImportFromSheet({ columns, rows: [columns.map((_, index) => `Play ${index + 4}`)] });
    expect(build(["ODK", "Play #", "Clip #"]).playNumberColumn).toBe("Play #");
    expect(build(["Clip #", "PLAY #"]).playNumberColumn).toBe("Clip #");
    expect(build(["ODK", "Clip Number"]).rows[0]?.playNumber).toBe(5);
    expect(build(["ODK", "Play"]).playNumberColumn).toBeNull();
    expect(build(["ODK", "Play"]).rows[0]?.playNumber).toBeNull();
  });
});

describe("alignment", () => {
  it.each([
    ["play numbers equal to clip numbers", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], "play-number"],
    ["clips 101 to 110", [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], [101, 102, 103, 104, 105, 106, 107, 108, 109, 110], "row-index-clip-number"],
    ["nine of ten agreeing", [1, 2, 3, 4, 5, 6, 7, 8, 9, 11], [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], "play-number"],
    ["first row disagreeing", [2, 3, 4, 5], [1, 2, 3, 4], "row-index-clip-number"],
    ["no play numbers", [null, null], [1, 2], "row-index-clip-number"],
    ["seven of nine agreeing", [1, 2, 3, 4, 5, 6, 7, 30, 40], [1, 2, 3, 4, 5, 6, 7, 8, 9], "row-index-clip-number"],
    ["four of five agreeing with blanks", [1, null, 3, 4, 9, 6], [1, 2, 3, 4, 5, 6], "play-number"],
    ["no clips", [1, 2], [], "row-index-clip-number"],
  ] as const)("%s: %s", (_label, plays, clipNumbers, strategy) => {
    const result = matchBreakdownToClips(rowsWithPlays([...plays]), wideClips([...clipNumbers]));
    expect(result.summary.metadataAlignmentStrategy).toBe(strategy);
  });

  it("aligns by play number, leaving a clip without its row and a row without its clip", () => {
    const result = matchBreakdownToClips(rowsWithPlays([1, 2, 3, 4, 5, 6, 7, 8, 9, 11]), wideClips([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]));
    const byId = new Map(result.reviewRows.map((row) => [row.id, row]));
    expect(byId.get("clip-9")?.values.Row).toBe("8");
    expect(byId.get("clip-10")).toMatchObject({ hasMetadata: false, playNumber: null, metadataRowIndex: null, values: {} });
    expect(byId.get("metadata-11-9")).toMatchObject({ status: "unmatched", playNumber: 11, metadataRowIndex: 10, clips: [] });
    expect(result.summary).toEqual({ excelRows: 10, unmatchedRows: 1, extraClips: 1, metadataAlignmentStrategy: "play-number" });
  });

  it("aligns by row index when clip numbers are far from the play numbers", () => {
    const result = matchBreakdownToClips(rowsWithPlays([1, 2, 3]), wideClips([101, 102, 103]));
    expect(result.reviewRows.map((row) => row.id)).toEqual([
      "clip-101", "clip-102", "clip-103", "metadata-1-0", "metadata-2-1", "metadata-3-2",
    ]);
    expect(result.reviewRows.slice(0, 3).every((row) => !row.hasMetadata)).toBe(true);
    expect(result.summary).toMatchObject({ unmatchedRows: 3, extraClips: 3 });
  });

  it("aligns row k with clip k + 1 when the first play number disagrees", () => {
    const result = matchBreakdownToClips(rowsWithPlays([2, 3, 4]), wideClips([1, 2, 3]));
    expect(result.reviewRows.map((row) => [row.id, row.playNumber, row.metadataRowIndex])).toEqual([
      ["clip-1", 2, 1],
      ["clip-2", 3, 2],
      ["clip-3", 4, 3],
    ]);
  });

  it("gives a repeated play number to the first row only", () => {
    const rows = rowsWithPlays([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3]);
    const result = matchBreakdownToClips(rows, wideClips([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]));
    expect(result.summary.metadataAlignmentStrategy).toBe("play-number");
    expect(result.reviewRows.find((row) => row.id === "clip-3")?.values.Row).toBe("2");
    expect(result.reviewRows.at(-1)).toMatchObject({ id: "metadata-3-10", values: { Row: "10" } });
  });

  it("names breakdown-only rows without a play number by their row index", () => {
    const result = matchBreakdownToClips(rowsWithPlays([null, null]), []);
    expect(result.reviewRows.map((row) => row.id)).toEqual(["metadata-row-0", "metadata-row-1"]);
  });
});

/** Runs the steps to their end, counting the pieces they gave way between. */
function runCounting<T>(steps: Steps<T>): { result: T; pauses: number } {
  let pauses = 0;
  for (;;) {
    const next = steps.next();
    if (next.done) return { result: next.value, pauses };
    pauses += 1;
  }
}

describe("in pieces", () => {
  const table = {
    columns: ["Down", "Play #", "Notes"],
    rows: [["1", "1", "a"], ["2", "P2", ""], ["3", "", "c"], ["4", "3", "d"], ["1", "3", "again"], ["2", "9", "f"], ["3", "5", "g"]],
  };

  it.each([1, 2, 3, 7])("builds the same import a %s rows at a time", (size) => {
    const { result, pauses } = runCounting(breakdownImportSteps(table, size));
    expect(result).toEqual(breakdownImportFromSheet(table));
    expect(pauses).toBe(Math.ceil(table.rows.length / size) - 1);
  });

  const videos = [{ name: "Full Game.mp4", path: "/film/Game 1/Full Game.mp4" }];
  it.each([
    { what: "by play number, a repeated play and a row without its clip", plays: [1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 3], clips: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10] },
    { what: "by row index, with clips beyond the rows", plays: [2, 3, 4, null, 6], clips: [1, 2, 3, 4, 5, 6, 7, 8] },
    { what: "far clip numbers, every row left over", plays: [1, 2, 3, 4, 5], clips: [101, 102, 103] },
  ])("matches $what the same in pieces of any size", ({ plays, clips }) => {
    const rows = rowsWithPlays(plays);
    const whole = matchBreakdownToClips(rows, wideClips(clips), videos);
    for (const size of [1, 2, 3]) {
      const { result, pauses } = runCounting(matchBreakdownToClipsSteps(rows, wideClips(clips), videos, size));
      expect(result).toEqual(whole);
      expect(pauses).toBeGreaterThanOrEqual(Math.ceil(rows.length / size) - 1);
    }
  });
});

describe("review rows", () => {
  it("groups a play's angles in natural order, the last one representing the row", () => {
    const clips = [clip("Wide - Clip 1.mp4"), clip("End Zone - Clip 1.mp4"), clip("wide - Clip 10.mp4"), clip("Angle 10 - Clip 2.mp4"), clip("Angle 9 - Clip 2.mp4")];
    const result = matchBreakdownToClips([], clips);
    const [first, second, third] = result.reviewRows;
    expect(first?.clips.map((entry) => entry.name)).toEqual(["End Zone - Clip 1.mp4", "Wide - Clip 1.mp4"]);
    expect(first).toMatchObject({ id: "clip-1", clipName: "Wide - Clip 1.mp4", clipPath: "/film/Game 1/Wide - Clip 1.mp4", rowKind: "physical", status: "matched" });
    expect(second?.clips.map((entry) => entry.angle)).toEqual(["Angle 9", "Angle 10"]);
    expect(third?.id).toBe("clip-10");
    expect(result.summary).toEqual({ excelRows: 0, unmatchedRows: 0, extraClips: 3, metadataAlignmentStrategy: "row-index-clip-number" });
  });

  it("adds source video rows after the play rows, numbered on from them", () => {
    const videos = [{ name: "Full Game.mp4", path: "/film/Game 1/Full Game.mp4" }, { name: "Second.mp4", path: "" }];
    const result = matchBreakdownToClips(rowsWithPlays([7]), wideClips([5]), videos);
    const [, firstVideo, secondVideo, unmatched] = result.reviewRows;
    expect(firstVideo).toEqual({
      id: `source-video-${fnv1a32Base36("/film/Game 1/Full Game.mp4")}-1`,
      rowKind: "sourceVideo",
      clipNumber: 2,
      playNumber: null,
      clipName: "Full Game.mp4",
      clipPath: "/film/Game 1/Full Game.mp4",
      clips: [{ name: "Full Game.mp4", path: "/film/Game 1/Full Game.mp4", clipNumber: 2, angle: "Source Video" }],
      hasMetadata: true,
      metadataRowIndex: null,
      status: "matched",
      values: { "SOURCE VIDEO": "Full Game.mp4", "ZIZI TYPE": "Long Video" },
      sourceFilePath: "/film/Game 1/Full Game.mp4",
      sourceFileName: "Full Game.mp4",
    });
    expect(secondVideo?.id).toBe(`source-video-${fnv1a32Base36("Second.mp4")}-2`);
    expect(secondVideo?.clipNumber).toBe(3);
    expect(unmatched?.id).toBe("metadata-7-0");
    expect(matchBreakdownToClips([], [], videos).reviewRows.map((row) => row.clipNumber)).toEqual([1, 2]);
  });

  it.each([
    ["", "811c9dc5"],
    ["a", "e40c292c"],
    ["foobar", "bf9cf968"],
  ])("hashes %j with 32-bit FNV-1a", (text, hex) => {
    expect(fnv1a32Base36(text)).toBe(Number.parseInt(hex, 16).toString(36));
  });

  it("hashes UTF-16 code units, not UTF-8 bytes", () => {
    // "é" is the one unit 0xE9; over UTF-8 it would be the two bytes C3 A9.
    expect(fnv1a32Base36("é")).toBe((Math.imul(0x811c9dc5 ^ 0xe9, 0x01000193) >>> 0).toString(36));
    expect(fnv1a32Base36("é")).not.toBe(fnv1a32Base36("\u00c3\u00a9"));
  });

  it("searches numbers, names, status and values without regard to case", () => {
    const result = matchBreakdownToClips(
      [{ playNumber: 4, values: { "PLAY #": "4", "OFF PLAY": "Power Right" } }, { playNumber: 9, values: { "PLAY #": "9", "OFF PLAY": "Zone" } }],
      wideClips([4]),
    );
    const ids = (query: string) => searchReviewRows(result.reviewRows, query).map((row) => row.id);
    expect(ids("  power ")).toEqual(["clip-4"]);
    expect(ids("UNMATCHED")).toEqual(["metadata-9-1"]);
    expect(ids("wide - clip")).toEqual(["clip-4"]);
    expect(ids("")).toEqual(["clip-4", "metadata-9-1"]);
    expect(ids("nothing")).toEqual([]);
  });
});

describe("parsing a breakdown file", () => {
  const sheetRows = [["PLAY #", "ODK", "Notes"], [1, "O", "a"], [], [2, "D", "b"]];

  function bytesOf(bookType: "xlsx" | "xls" | "csv"): Uint8Array {
    const book = utils.book_new();
    utils.book_append_sheet(book, utils.aoa_to_sheet(sheetRows), "Plays");
    if (bookType === "csv") return new TextEncoder().encode(write(book, { type: "string", bookType }) as string);
    return new Uint8Array(write(book, { type: "array", bookType }) as ArrayBuffer);
  }

  it.each(["xlsx", "xls", "csv"] as const)("reads %s, a blank line taking no row index", async (bookType) => {
    const parsed = await parseBreakdownWorkbook(bytesOf(bookType));
    expect(parsed).toEqual({
      columns: ["PLAY #", "ODK", "Notes"],
      playNumberColumn: "PLAY #",
      rows: [
        { playNumber: 1, values: { "PLAY #": "1", ODK: "O", Notes: "a" } },
        { playNumber: 2, values: { "PLAY #": "2", ODK: "D", Notes: "b" } },
      ],
    });
    const matched = matchBreakdownToClips(parsed.rows, wideClips([1, 2]));
    expect(matched.reviewRows.map((row) => row.values.Notes)).toEqual(["a", "b"]);
  });

  it("reads a UTF-8 CSV without a byte-order mark", () => {
    const parsed = parseBreakdownWorkbookSync(new TextEncoder().encode("PLAY #,Team,GN/LS\n1,Café,−7\n"));
    expect(parsed.rows[0]?.values).toEqual({ "PLAY #": "1", Team: "Café", "GN/LS": "−7" });
  });

  it("keeps prototype names as ordinary columns in header order", () => {
    const parsed = parseBreakdownWorkbookSync(new TextEncoder().encode("2024,__proto__,constructor\nx,y,z\n"));
    expect(parsed.columns).toEqual(["2024", "__proto__", "constructor"]);
    const values = parsed.rows[0]!.values;
    expect(Object.hasOwn(values, "__proto__")).toBe(true);
    expect(values["__proto__"]).toBe("y");
    expect(values.constructor).toBe("z");
  });

  it("gives an empty import for a sheet with only a header row, and every clip stays playable", async () => {
    const book = utils.book_new();
    utils.book_append_sheet(book, utils.aoa_to_sheet([["PLAY #", "ODK"]]), "Plays");
    const parsed = await parseBreakdownWorkbook(new Uint8Array(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer));
    expect(parsed).toEqual({ columns: [], playNumberColumn: null, rows: [] });
    const matched = matchBreakdownToClips(parsed.rows, wideClips([1, 2]));
    expect(matched.reviewRows.map((row) => [row.id, row.status, row.hasMetadata])).toEqual([
      ["clip-1", "matched", false],
      ["clip-2", "matched", false],
    ]);
    expect(matched.summary.metadataAlignmentStrategy).toBe("row-index-clip-number");
  });

  it("rejects bytes that are not a spreadsheet with the reader's error, leaving the caller's bytes intact", async () => {
    const bytes = Uint8Array.of(0x50, 0x4b, 3, 4, 9, 9, 9, 9);
    await expect(parseBreakdownWorkbook(bytes)).rejects.toThrow(Error);
    expect(bytes.byteLength).toBe(8);
  });
});
