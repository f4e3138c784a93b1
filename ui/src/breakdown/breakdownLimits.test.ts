import { CFB } from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { breakdownLimits, createTextLimitScanner, fileSizeRefusal, limitRefusals } from "./breakdownLimits";
import { sharedStringsRefusal } from "./workbookLimits";
import { readSpreadsheet } from "./spreadsheet";

const { maxRows, maxColumns, maxCells, maxCellCharacters, maxSharedStrings, maxFileBytes } = breakdownLimits;

/** A CSV of a header and `rows` rows of `columns` columns, each cell `cell`. */
function csvText(rows: number, columns: number, cell = "a"): string {
  const line = Array.from({ length: columns }, () => cell).join(",");
  return `${line}\n${`${line}\n`.repeat(rows)}`;
}

/** The limit scanner's answer for the text, handed over in pieces of `piece` bytes. */
function scan(text: string | Uint8Array, piece = 65_536): string | undefined {
  const bytes = typeof text === "string" ? new TextEncoder().encode(text) : text;
  const scanner = createTextLimitScanner();
  for (let at = 0; at < bytes.length; at += piece) {
    const refusal = scanner.push(bytes.subarray(at, at + piece));
    if (refusal !== undefined) return refusal;
  }
  return scanner.finish();
}

describe("text breakdown limits, counted as the bytes arrive", () => {
  it.each<[string, string, string | undefined]>([
    ["rows at the limit", csvText(maxRows, 2), undefined],
    ["one row over", csvText(maxRows + 1, 2), limitRefusals.rows],
    ["blank lines count as rows", `A\n${"1\n".repeat(maxRows)}\n`, limitRefusals.rows],
    ["columns at the limit", csvText(2, maxColumns), undefined],
    ["one column over", csvText(2, maxColumns + 1), limitRefusals.columns],
    ["cells at the limit", csvText(maxCells / 20 - 1, 20), undefined],
    ["one row of cells over", csvText(maxCells / 20, 20), limitRefusals.cells],
    ["a cell at the limit", `A,B\nx,${"c".repeat(maxCellCharacters)}\n`, undefined],
    ["a cell one character over", `A,B\nx,${"c".repeat(maxCellCharacters + 1)}\n`, limitRefusals.cellCharacters],
    ["a quoted cell over, line breaks and separators inside", `A\n"${"c,\n".repeat(maxCellCharacters / 3)}cc"\n`, limitRefusals.cellCharacters],
    ["a last line without a line break, one row over", `${csvText(maxRows, 1)}1`, limitRefusals.rows],
    ["semicolons chosen as separators like the reader", `${Array.from({ length: maxColumns + 1 }, () => "a").join(";")}\n1\n`, limitRefusals.columns],
    ["a sep= line names the separator", `sep=|\nA|B\n${",".repeat(maxColumns + 1)}|x\n`, undefined],
  ])("%s", (_name, text, refusal) => {
    expect(scan(text)).toBe(refusal);
    // The answer does not depend on where the pieces break.
    expect(scan(text, 7)).toBe(refusal);
  });

  it("counts UTF-16 text by its characters", () => {
    const units = `A\n${"c".repeat(maxCellCharacters + 1)}\n`;
    const bytes = new Uint8Array(2 + units.length * 2);
    bytes.set([0xff, 0xfe]);
    for (let index = 0; index < units.length; index += 1) bytes[2 + index * 2] = units.charCodeAt(index);
    expect(scan(bytes, 3)).toBe(limitRefusals.cellCharacters);
    expect(scan(bytes.subarray(0, bytes.length - 4), 3)).toBeUndefined();
  });

  it("reads a sheet at the row limit whole, and refuses one more row before it is parsed", () => {
    const table = readSpreadsheet(new TextEncoder().encode(csvText(maxRows, 1, "7")));
    expect(table.rows).toHaveLength(maxRows);
    expect(() => readSpreadsheet(new TextEncoder().encode(csvText(maxRows + 1, 1, "7")))).toThrow(limitRefusals.rows);
  });

  it("refuses a file over the size limit", () => {
    expect(fileSizeRefusal(maxFileBytes)).toBeUndefined();
    expect(fileSizeRefusal(maxFileBytes + 1)).toBe(limitRefusals.fileBytes);
    expect(limitRefusals.fileBytes).toBe("The breakdown file is larger than 64 MiB.");
  });
});

/** A ZIP of one stored entry, as the workbook check walks it (no checksum is looked at). */
function storedZip(name: string, data: Uint8Array): Uint8Array {
  const nameBytes = new TextEncoder().encode(name);
  const local = new DataView(new ArrayBuffer(30));
  local.setUint32(0, 0x04034b50, true);
  local.setUint32(18, data.length, true);
  local.setUint32(22, data.length, true);
  local.setUint16(26, nameBytes.length, true);
  const directory = new DataView(new ArrayBuffer(46));
  directory.setUint32(0, 0x02014b50, true);
  directory.setUint32(20, data.length, true);
  directory.setUint32(24, data.length, true);
  directory.setUint16(28, nameBytes.length, true);
  const directoryOffset = 30 + nameBytes.length + data.length;
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, 1, true);
  end.setUint16(10, 1, true);
  end.setUint32(12, 46 + nameBytes.length, true);
  end.setUint32(16, directoryOffset, true);
  const parts = [new Uint8Array(local.buffer), nameBytes, data, new Uint8Array(directory.buffer), nameBytes, new Uint8Array(end.buffer)];
  const zip = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    zip.set(part, at);
    at += part.length;
  }
  return zip;
}

const sharedTextsXml = (count: number, item = "<si><t>x</t></si>") =>
  new TextEncoder().encode(`<?xml version="1.0"?><sst xmlns="x" count="${count}" uniqueCount="${count}">${item.repeat(count)}</sst>`);

describe("workbook limits, counted before the workbook is unpacked", () => {
  it.each<[string, number, string | undefined]>([
    ["shared texts at the limit", maxSharedStrings, undefined],
    ["one shared text over", maxSharedStrings + 1, limitRefusals.sharedStrings],
  ])("%s", { timeout: 120_000 }, (_name, count, refusal) => {
    expect(sharedStringsRefusal(storedZip("xl/sharedStrings.xml", sharedTextsXml(count)))).toBe(refusal);
    // Items with a namespace prefix count alike.
    expect(sharedStringsRefusal(storedZip("xl/sharedStrings.xml", sharedTextsXml(count, "<x:si><x:t>x</x:t></x:si>")))).toBe(refusal);
  });

  it("inflates a packed shared-texts part by itself to count it", { timeout: 120_000 }, () => {
    const zip = CFB.utils.cfb_new();
    CFB.utils.cfb_add(zip, "xl/sharedStrings.xml", sharedTextsXml(maxSharedStrings + 1));
    const packed = new Uint8Array(CFB.write(zip, { fileType: "zip", type: "array", compression: true }) as ArrayBuffer);
    expect(sharedStringsRefusal(packed)).toBe(limitRefusals.sharedStrings);
  });

  // A sheet of a workbook is read only up to a little past the row limit, and refused there.
  it.each<[string, number, number, string | undefined]>([
    ["one row over", maxRows + 1, 1, limitRefusals.rows],
    ["columns at the limit", 1, maxColumns, undefined],
    ["one column over", 1, maxColumns + 1, limitRefusals.columns],
  ])("an XLSX sheet: %s", { timeout: 120_000 }, async (_name, rows, columns, refusal) => {
    const { utils, write } = await import("@e965/xlsx");
    const sheet: Record<string, unknown> = { "!ref": utils.encode_range({ s: { r: 0, c: 0 }, e: { r: rows, c: columns - 1 } }) };
    for (let column = 0; column < columns; column += 1) sheet[utils.encode_cell({ r: 0, c: column })] = { t: "s", v: `H${column}` };
    for (let row = 1; row <= rows; row += 1) sheet[utils.encode_cell({ r: row, c: 0 })] = { t: "n", v: row };
    const book = utils.book_new();
    utils.book_append_sheet(book, sheet, "Plays");
    const bytes = new Uint8Array(write(book, { type: "array", bookType: "xlsx", compression: true }) as ArrayBuffer);
    if (refusal === undefined) expect(readSpreadsheet(bytes).rows).toHaveLength(rows);
    else expect(() => readSpreadsheet(bytes)).toThrow(refusal);
  });
});
