import { CFB, utils, write } from "@e965/xlsx";
import { crc32, deflateRawSync } from "node:zlib";
import {
  decodeSpreadsheetText,
  decodeWindows1252,
  nameHeaderColumns,
  readSpreadsheet,
  sheetRecords,
  spreadsheetContainerOf,
  zipWorkbookRefusal,
} from "./spreadsheet";

type Cell = string | number | boolean | Date | null | { t: "e"; v: number };

function workbookBytes(rows: Cell[][], bookType: "xlsx" | "xls" | "csv", extraSheet = false): Uint8Array {
  const sheet = utils.aoa_to_sheet(rows);
  const book = utils.book_new();
  utils.book_append_sheet(book, sheet, "Plays");
  if (extraSheet) utils.book_append_sheet(book, utils.aoa_to_sheet([["Other"], ["x"]]), "Second");
  if (bookType === "csv") return new TextEncoder().encode(write(book, { type: "string", bookType: "csv" }) as string);
  return new Uint8Array(write(book, { type: "array", bookType }) as ArrayBuffer);
}

const utf8 = (text: string) => new TextEncoder().encode(text);

describe("header naming", () => {
  it.each([
    [["A", "B"], ["A", "B"]],
    [["A", "A", "A"], ["A", "A_1", "A_2"]],
    [["", ""], ["__EMPTY", "__EMPTY_1"]],
    [["A", "A_1", "A"], ["A", "A_1", "A_2"]],
    [["A", "A", "A_1"], ["A", "A_1", "A_1_1"]],
    [["__proto__", "constructor", "toString"], ["__proto__", "constructor", "toString"]],
    [["x ", "x"], ["x ", "x"]],
  ])("%j are named %j", (headers, names) => {
    expect(nameHeaderColumns(headers)).toEqual(names);
  });
});

describe("text decoding", () => {
  it("follows a byte-order mark, else strict UTF-8, else Windows-1252", () => {
    expect(decodeSpreadsheetText(Uint8Array.of(0xef, 0xbb, 0xbf, ...utf8("Café")))).toBe("Café");
    expect(decodeSpreadsheetText(Uint8Array.of(0xff, 0xfe, 0x43, 0, 0x12, 0x22))).toBe("C\u2212");
    expect(decodeSpreadsheetText(Uint8Array.of(0xfe, 0xff, 0, 0x43, 0x22, 0x12))).toBe("C\u2212");
    expect(decodeSpreadsheetText(utf8("Café,−7"))).toBe("Café,−7");
    // "Café" and a euro sign in Windows-1252 are not valid UTF-8.
    expect(decodeSpreadsheetText(Uint8Array.of(0x43, 0x61, 0x66, 0xe9, 0x2c, 0x80))).toBe("Café,€");
    expect(decodeWindows1252(Uint8Array.of(0x93, 0x94, 0x96, 0x81))).toBe("\u201c\u201d\u2013\u0081");
  });

  it("recognises containers by content", () => {
    expect(spreadsheetContainerOf(workbookBytes([["a"], ["1"]], "xlsx"))).toBe("zip");
    expect(spreadsheetContainerOf(workbookBytes([["a"], ["1"]], "xls"))).toBe("compound");
    expect(spreadsheetContainerOf(utf8("a,b\n1,2"))).toBe("text");
    expect(spreadsheetContainerOf(new Uint8Array())).toBe("text");
  });

  it("reads a CSV whose first header begins with PK as text", () => {
    expect(spreadsheetContainerOf(utf8("PK,Taker\n1,Café"))).toBe("text");
    expect(spreadsheetContainerOf(utf8("PK\n1"))).toBe("text");
    expect(readSpreadsheet(utf8("PK,Taker,Score\n1,Café,1-10\n"))).toEqual({
      columns: ["PK", "Taker", "Score"],
      rows: [["1", "Café", "1-10"]],
    });
  });
});

describe("reading a spreadsheet", () => {
  const rows: Cell[][] = [
    ["PLAY #", "ODK", "Notes", "", "Notes"],
    [1, "O", "first", "x", "dup"],
    [null, null, null, null, null],
    [2, "D", " ", null, null],
    [3, true, { t: "e", v: 7 }, "1-10", "−7"],
  ];

  it.each(["xlsx", "xls", "csv"] as const)("reads a %s file by content as header and rows of text", (bookType) => {
    const table = readSpreadsheet(workbookBytes(rows, bookType, true));
    expect(table.columns).toEqual(["PLAY #", "ODK", "Notes", "__EMPTY", "Notes_1"]);
    expect(table.rows[0]).toEqual(["1", "O", "first", "x", "dup"]);
    // The blank row is skipped; a cell holding only a space is a value.
    expect(table.rows[1]).toEqual(["2", "D", " ", "", ""]);
    expect(table.rows[2]?.[0]).toBe("3");
    expect(table.rows[2]?.[1]).toBe("TRUE");
    if (bookType !== "csv") expect(table.rows[2]?.[2]).toBe("");
    expect(table.rows[2]?.slice(3)).toEqual(["1-10", "−7"]);
    expect(table.rows).toHaveLength(3);
  });

  it("shows numbers and dates of a workbook as the sheet displays them", () => {
    const sheet = utils.aoa_to_sheet([["When", "Gain"], [new Date(2024, 0, 2), 3.5]], { cellDates: true });
    const book = utils.book_new();
    utils.book_append_sheet(book, sheet, "S");
    const table = readSpreadsheet(new Uint8Array(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer));
    expect(table.rows).toEqual([["1/2/24", "3.5"]]);
  });

  it("keeps CSV fields as written, quotes, separators and line breaks included", () => {
    const text = 'Clip #,DN,Note\r\n1,007,"a, ""b""\nc"\r\n2,1-10,=SUM(1;2)\r\n3,TRUE,1/2/2024\r\n';
    expect(readSpreadsheet(utf8(text)).rows).toEqual([
      ["1", "007", 'a, "b"\nc'],
      ["2", "1-10", "=SUM(1;2)"],
      ["3", "TRUE", "1/2/2024"],
    ]);
    expect(readSpreadsheet(utf8("a;b\n1;2")).rows).toEqual([["1", "2"]]);
  });

  it("reads UTF-8 without a byte-order mark and Windows-1252 text", () => {
    expect(readSpreadsheet(utf8("Team,GN/LS\nCafé,−7\n")).rows).toEqual([["Café", "−7"]]);
    expect(readSpreadsheet(Uint8Array.of(...utf8("Team\n"), 0x43, 0x61, 0x66, 0xe9, 0x0a)).rows).toEqual([["Café"]]);
  });

  it("gives no columns for an empty sheet or a header row alone", () => {
    expect(readSpreadsheet(workbookBytes([], "xlsx"))).toEqual({ columns: [], rows: [] });
    expect(readSpreadsheet(workbookBytes([["PLAY #", "ODK"]], "xlsx"))).toEqual({ columns: [], rows: [] });
    expect(readSpreadsheet(new Uint8Array())).toEqual({ columns: [], rows: [] });
  });

  it("stops at the last cell present when the sheet states a far larger range", () => {
    // A sheet formatted down to its last row: the stated dimension is rewritten inside the file.
    const zip = CFB.read(workbookBytes([["A"], ["1"]], "xlsx"), { type: "array" });
    const entry = CFB.find(zip, "/xl/worksheets/sheet1.xml")!;
    const xml = new TextDecoder().decode(entry.content as Uint8Array);
    entry.content = utf8(xml.replace(/<dimension ref="[^"]*"\/>/, '<dimension ref="A1:XFD1048576"/>'));
    const bytes = new Uint8Array(CFB.write(zip, { type: "array", fileType: "zip" }) as ArrayBuffer);
    expect(readSpreadsheet(bytes)).toEqual({ columns: ["A"], rows: [["1"]] });
  });

  it("fails with the reader's message for bytes it cannot read", () => {
    expect(() => readSpreadsheet(Uint8Array.of(0x50, 0x4b, 3, 4, 1, 2, 3))).toThrow(Error);
    expect(() => readSpreadsheet(Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0))).toThrow(/CFB/);
  });

  it("builds records whose keys are own names, prototype names included", () => {
    const table = readSpreadsheet(utf8("__proto__,constructor,hasOwnProperty\na,b,c\n"));
    const [record] = sheetRecords(table);
    expect(Object.keys(record!)).toEqual(["__proto__", "constructor", "hasOwnProperty"]);
    expect(Object.getPrototypeOf(record)).toBe(Object.prototype);
    expect(record!["__proto__"]).toBe("a");
    expect(record!.constructor).toBe("b");
  });
});

describe("a workbook that would unpack too large", () => {
  interface ZipPart {
    name: string;
    stored: Uint8Array;
    crc: number;
    size: number;
    /** The unpacked size the central directory states, when it lies. */
    directorySize?: number;
  }

  const deflatedPart = (name: string, content: Uint8Array): ZipPart => ({
    name,
    stored: Uint8Array.from(deflateRawSync(content)),
    crc: crc32(content),
    size: content.length,
  });

  // The parts of a real one-sheet workbook, each deflated.
  function workbookParts(): ZipPart[] {
    const container = CFB.read(workbookBytes([["A"], ["1"]], "xlsx"), { type: "array" }) as {
      FullPaths: string[];
      FileIndex: Array<{ name: string; type: number; content: unknown }>;
    };
    const root = container.FullPaths[0]!;
    const parts: ZipPart[] = [];
    container.FileIndex.forEach((entry, index) => {
      if (entry.type !== 2 || entry.name.startsWith("\u0001")) return;
      parts.push(deflatedPart(container.FullPaths[index]!.slice(root.length), Uint8Array.from(entry.content as Uint8Array)));
    });
    return parts;
  }

  function zipBytes(parts: readonly ZipPart[], directoryCount = parts.length): Uint8Array {
    const chunks: Uint8Array[] = [];
    const directory: Uint8Array[] = [];
    let offset = 0;
    for (const part of parts) {
      const name = utf8(part.name);
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, 0x04034b50, true);
      local.setUint16(4, 20, true);
      local.setUint16(8, 8, true);
      local.setUint16(12, 0x21, true);
      local.setUint32(14, part.crc, true);
      local.setUint32(18, part.stored.length, true);
      local.setUint32(22, part.size, true);
      local.setUint16(26, name.length, true);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014b50, true);
      entry.setUint16(4, 20, true);
      entry.setUint16(6, 20, true);
      entry.setUint16(10, 8, true);
      entry.setUint16(14, 0x21, true);
      entry.setUint32(16, part.crc, true);
      entry.setUint32(20, part.stored.length, true);
      entry.setUint32(24, part.directorySize ?? part.size, true);
      entry.setUint16(28, name.length, true);
      entry.setUint32(42, offset, true);
      chunks.push(new Uint8Array(local.buffer), name, part.stored);
      directory.push(new Uint8Array(entry.buffer), name);
      offset += 30 + name.length + part.stored.length;
    }
    const directorySize = directory.reduce((sum, chunk) => sum + chunk.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, directoryCount, true);
    end.setUint16(10, directoryCount, true);
    end.setUint32(12, directorySize, true);
    end.setUint32(16, offset, true);
    const all = [...chunks, ...directory, new Uint8Array(end.buffer)];
    const bytes = new Uint8Array(all.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of all) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  const mebibytes = (count: number) => new Uint8Array(count * 1024 * 1024);

  it("still reads a workbook whose parts stay small, however well they pack", () => {
    const bytes = zipBytes([...workbookParts(), deflatedPart("xl/media/blank.bin", mebibytes(16))]);
    expect(bytes.length).toBeLessThan(100_000);
    expect(zipWorkbookRefusal(bytes)).toBeUndefined();
    expect(readSpreadsheet(bytes)).toEqual({ columns: ["A"], rows: [["1"]] });
  });

  const sixteenMebibytes = deflatedPart("xl/media/zeros.bin", mebibytes(16));
  it.each([
    ["a part of 20 MiB packed a thousand times", () => [deflatedPart("xl/media/zeros.bin", mebibytes(20))], /would unpack far beyond its size/],
    [
      "seventeen parts of 16 MiB, 272 MiB in all",
      () => Array.from({ length: 17 }, (_, index) => ({ ...sixteenMebibytes, name: `xl/media/zeros${index}.bin` })),
      /would unpack to more than 256 MiB/,
    ],
    [
      "a directory that understates the size its local header gives",
      () => [{ ...deflatedPart("xl/media/zeros.bin", mebibytes(20)), directorySize: 1000 }],
      /would unpack far beyond its size/,
    ],
  ])("refuses %s before unpacking it", (_label, bomb, reason) => {
    const bytes = zipBytes([...workbookParts(), ...bomb()]);
    expect(bytes.length).toBeLessThan(400_000);
    expect(() => readSpreadsheet(bytes)).toThrow(reason);
  });

  it("refuses a directory it cannot follow safely", () => {
    const parts = workbookParts();
    expect(() => readSpreadsheet(zipBytes(parts, 0xffff))).toThrow(/cannot be read safely/);
    expect(() => readSpreadsheet(zipBytes(parts, parts.length + 1))).toThrow(/cannot be read safely/);
    expect(() => readSpreadsheet(zipBytes(parts).subarray(0, 200))).toThrow(/cannot be read safely/);
  });
});
