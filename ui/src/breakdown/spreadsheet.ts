// The spreadsheet reader: the first sheet of an XLSX, XLS or CSV file as a header row and rows of
// displayed text. This module runs both on the page and inside the parsing worker, so it touches
// neither the DOM nor the bridge.
import { read, type CellObject, type WorkSheet, utils } from "@e965/xlsx";
import { breakdownLimits, createTextLimitScanner, fileSizeRefusal, limitRefusals, sheetShapeRefusal } from "./breakdownLimits";
import type { SheetTable } from "./sheetTable";
import { sharedStringsRefusal } from "./workbookLimits";

export { recordOfCells, sheetRecords, type SheetTable } from "./sheetTable";

/** How a file's bytes are handed to the reader. */
export type SpreadsheetContainer = "zip" | "compound" | "text";


// "PK" and a record marker: a local file header (3, 4), an empty archive (5, 6) or a spanned one (7, 8).
// A text file whose first header merely begins with "PK" stays text.
const zipSignatures = [
  [0x50, 0x4b, 0x03, 0x04],
  [0x50, 0x4b, 0x05, 0x06],
  [0x50, 0x4b, 0x07, 0x08],
];
const compoundSignature = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

function startsWith(bytes: Uint8Array, signature: readonly number[]): boolean {
  if (bytes.length < signature.length) return false;
  return signature.every((byte, index) => bytes[index] === byte);
}

/** ZIP (XLSX) and compound-file (XLS) bytes go to the reader as they are; all else is text. */
export function spreadsheetContainerOf(bytes: Uint8Array): SpreadsheetContainer {
  if (startsWith(bytes, compoundSignature)) return "compound";
  if (zipSignatures.some((signature) => startsWith(bytes, signature))) return "zip";
  return "text";
}

// Bytes 0x80 to 0x9F of Windows-1252; the five unassigned ones stay as their C1 control characters.
const windows1252High = [
  0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d, 0x17d,
  0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d,
  0x17e, 0x178,
];

export function decodeWindows1252(bytes: Uint8Array): string {
  const parts: string[] = [];
  const chunk = 8192;
  for (let start = 0; start < bytes.length; start += chunk) {
    const end = Math.min(bytes.length, start + chunk);
    const codes = new Array<number>(end - start);
    for (let index = start; index < end; index += 1) {
      const byte = bytes[index] as number;
      codes[index - start] = byte >= 0x80 && byte <= 0x9f ? (windows1252High[byte - 0x80] as number) : byte;
    }
    parts.push(String.fromCharCode(...codes));
  }
  return parts.join("");
}

// ---- What a ZIP workbook would unpack to ----

const mebibyte = 1024 * 1024;
/** A ZIP workbook is refused before it is unpacked when its entries declare more than this in all. */
export const workbookUnpackedLimit = 256 * mebibyte;
/** An entry larger than this unpacked is refused when it also inflates more than `entryRatioLimit` times. */
export const workbookEntryLimit = 16 * mebibyte;
export const entryRatioLimit = 200;

const endOfDirectorySignature = 0x06054b50;
const zip64LocatorSignature = 0x07064b50;
const directoryEntrySignature = 0x02014b50;
const localHeaderSignature = 0x04034b50;
const escaped32 = 0xffffffff;
const escaped16 = 0xffff;

const unreadableDirectory = "The workbook's ZIP directory cannot be read safely.";

function uint64At(view: DataView, offset: number): number {
  return view.getUint32(offset, true) + view.getUint32(offset + 4, true) * 2 ** 32;
}

/** The ZIP64 extra field (id 1) within an extra area, as its offset and length, or undefined. */
function zip64Field(view: DataView, start: number, length: number): { offset: number; length: number } | undefined {
  for (let at = start; at + 4 <= start + length; ) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    if (at + 4 + size > start + length) return undefined;
    if (id === 1) return { offset: at + 4, length: size };
    at += 4 + size;
  }
  return undefined;
}

/**
 * Every uncompressed size the ZIP64 field may be read as: by the format (the 8-byte values
 * stand only for the 32-bit fields that are escaped, in order) and as the reader takes it (the
 * first 8 bytes always). Undefined when an escaped size or offset has no value there.
 */
function zip64Sizes(
  view: DataView,
  field: { offset: number; length: number } | undefined,
  escaped: { uncompressed: boolean; compressed: boolean; offset: boolean },
): { uncompressed: number[]; compressed?: number } | undefined {
  const needed = [escaped.uncompressed, escaped.compressed, escaped.offset].filter(Boolean).length * 8;
  if (needed > (field?.length ?? 0)) return undefined;
  if (field === undefined) return { uncompressed: [] };
  const uncompressed: number[] = [];
  if (field.length >= 8) uncompressed.push(uint64At(view, field.offset));
  let compressed: number | undefined;
  let at = field.offset;
  if (escaped.uncompressed) at += 8;
  if (escaped.compressed) compressed = uint64At(view, at);
  return { uncompressed, compressed };
}

/**
 * Why a ZIP workbook must not be unpacked, or undefined when it may be. Read from its central
 * directory and the local headers it points to, before anything is inflated: the sizes its
 * entries declare unpacked (the largest of every place a size is declared) may not exceed
 * `workbookUnpackedLimit` in all, and no entry larger than `workbookEntryLimit` may inflate more
 * than `entryRatioLimit` times. A directory that cannot be followed safely (spanned, ZIP64 at the
 * archive level, out of bounds, an escaped size without its value) is refused too.
 */
export function zipWorkbookRefusal(bytes: Uint8Array): string | undefined {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  // The last end-of-directory record in the file, as the reader finds it.
  let end = -1;
  for (let at = bytes.length - 4; at >= 0; at -= 1) {
    if (view.getUint32(at, true) === endOfDirectorySignature) {
      end = at;
      break;
    }
  }
  if (end < 0 || end + 22 > bytes.length) return unreadableDirectory;
  const disk = view.getUint16(end + 4, true);
  const directoryDisk = view.getUint16(end + 6, true);
  const entriesOnDisk = view.getUint16(end + 8, true);
  const entries = view.getUint16(end + 10, true);
  const directorySize = view.getUint32(end + 12, true);
  const directoryOffset = view.getUint32(end + 16, true);
  const zip64 =
    (end >= 20 && view.getUint32(end - 20, true) === zip64LocatorSignature) ||
    entries === escaped16 ||
    directorySize === escaped32 ||
    directoryOffset === escaped32;
  if (zip64 || disk !== 0 || directoryDisk !== 0 || entriesOnDisk !== entries) return unreadableDirectory;
  let unpacked = 0;
  let at = directoryOffset;
  for (let index = 0; index < entries; index += 1) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== directoryEntrySignature) return unreadableDirectory;
    const compressed32 = view.getUint32(at + 20, true);
    const uncompressed32 = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const localOffset32 = view.getUint32(at + 42, true);
    const extraStart = at + 46 + nameLength;
    if (extraStart + extraLength + commentLength > bytes.length) return unreadableDirectory;
    const fromDirectory = zip64Sizes(view, zip64Field(view, extraStart, extraLength), {
      uncompressed: uncompressed32 === escaped32,
      compressed: compressed32 === escaped32,
      offset: localOffset32 === escaped32,
    });
    // An archive with an entry beyond 4 GiB is not a workbook this program reads.
    if (fromDirectory === undefined || localOffset32 === escaped32) return unreadableDirectory;
    const local = localOffset32;
    if (local + 30 > bytes.length || view.getUint32(local, true) !== localHeaderSignature) return unreadableDirectory;
    const localCompressed32 = view.getUint32(local + 18, true);
    const localUncompressed32 = view.getUint32(local + 22, true);
    const localExtraStart = local + 30 + view.getUint16(local + 26, true);
    const localExtraLength = view.getUint16(local + 28, true);
    if (localExtraStart + localExtraLength > bytes.length) return unreadableDirectory;
    const fromLocal = zip64Sizes(view, zip64Field(view, localExtraStart, localExtraLength), {
      uncompressed: localUncompressed32 === escaped32,
      compressed: localCompressed32 === escaped32,
      offset: false,
    });
    if (fromLocal === undefined) return unreadableDirectory;
    const declared = [...fromDirectory.uncompressed, ...fromLocal.uncompressed];
    if (uncompressed32 !== escaped32) declared.push(uncompressed32);
    if (localUncompressed32 !== escaped32) declared.push(localUncompressed32);
    const uncompressed = Math.max(0, ...declared);
    const compressed = Math.min(
      compressed32 === escaped32 ? (fromDirectory.compressed ?? bytes.length) : compressed32,
      bytes.length,
    );
    unpacked += uncompressed;
    if (unpacked > workbookUnpackedLimit) {
      return "The workbook would unpack to more than 256 MiB.";
    }
    if (uncompressed > workbookEntryLimit && uncompressed > entryRatioLimit * compressed) {
      return "The workbook holds a part that would unpack far beyond its size.";
    }
    at = extraStart + extraLength + commentLength;
  }
  return undefined;
}

function decodeUtf16(bytes: Uint8Array, littleEndian: boolean): string {
  const parts: string[] = [];
  const chunk = 8192;
  const units = Math.floor(bytes.length / 2);
  for (let start = 0; start < units; start += chunk) {
    const end = Math.min(units, start + chunk);
    const codes = new Array<number>(end - start);
    for (let unit = start; unit < end; unit += 1) {
      const first = bytes[unit * 2] as number;
      const second = bytes[unit * 2 + 1] as number;
      codes[unit - start] = littleEndian ? first | (second << 8) : (first << 8) | second;
    }
    parts.push(String.fromCharCode(...codes));
  }
  return parts.join("");
}

/**
 * Text of a text spreadsheet: a byte-order mark decides the encoding (UTF-8, UTF-16 LE or BE, the
 * mark itself dropped); without one, the bytes are read as strict UTF-8, and when they are not
 * valid UTF-8, as Windows-1252.
 */
export function decodeSpreadsheetText(bytes: Uint8Array): string {
  if (startsWith(bytes, [0xef, 0xbb, 0xbf])) {
    return new TextDecoder("utf-8").decode(bytes.subarray(3));
  }
  if (startsWith(bytes, [0xff, 0xfe])) return decodeUtf16(bytes.subarray(2), true);
  if (startsWith(bytes, [0xfe, 0xff])) return decodeUtf16(bytes.subarray(2), false);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return decodeWindows1252(bytes);
  }
}

/**
 * Names the header cells: an empty cell names its column "__EMPTY"; a text that occurs again gets
 * "_1", "_2" and so on in order (the first occurrence keeps the plain text), skipping names
 * already in use. Any text is an ordinary name, "__proto__" and "constructor" included.
 */
export function nameHeaderColumns(headerTexts: readonly string[]): string[] {
  const used = new Set<string>();
  const counters = new Map<string, number>();
  return headerTexts.map((headerText) => {
    const base = headerText === "" ? "__EMPTY" : headerText;
    let name = base;
    if (used.has(base)) {
      let counter = counters.get(base) ?? 0;
      do {
        counter += 1;
        name = `${base}_${counter}`;
      } while (used.has(name));
      counters.set(base, counter);
    }
    used.add(name);
    return name;
  });
}

/** The text a sheet displays for a cell; error cells and empty cells give the empty text. */
function displayedText(cell: CellObject | undefined): string {
  if (!cell) return "";
  switch (cell.t) {
    case "e":
    case "z":
      return "";
    case "b":
      return cell.v ? "TRUE" : "FALSE";
    default:
      if (typeof cell.w === "string") return cell.w;
      if (cell.v === undefined || cell.v === null) return "";
      return utils.format_cell(cell);
  }
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

// The reader stops taking rows after this many. Rows beyond the limit are told by a cell in the
// last row taken; the margin lets a header a little way down the sheet still reach the limit.
const rowsTaken = breakdownLimits.maxRows + 1_002;

// The used range as the sheet states it can reach far past the cells it holds (a sheet formatted
// down to its last row); the rows and columns looked at stop at the last cell present. A sheet
// beyond the limits is refused before any of its cells becomes text.
function sheetRowsAsText(sheet: WorkSheet): string[][] {
  const ref = sheet["!ref"];
  if (!ref) return [];
  const range = utils.decode_range(ref);
  const dense = (sheet as { "!data"?: (CellObject | undefined)[][] })["!data"];
  const cellAt = (rowIndex: number, columnIndex: number): CellObject | undefined =>
    dense
      ? dense[rowIndex]?.[columnIndex]
      : (sheet[utils.encode_cell({ r: rowIndex, c: columnIndex })] as CellObject | undefined);
  let lastRow = range.e.r;
  let lastColumn = range.e.c;
  if (dense) {
    lastRow = Math.min(lastRow, dense.length - 1);
    let widest = range.s.c - 1;
    for (let rowIndex = range.s.r; rowIndex <= lastRow; rowIndex += 1) {
      const denseRow = dense[rowIndex];
      if (denseRow) widest = Math.max(widest, denseRow.length - 1);
    }
    lastColumn = Math.min(lastColumn, widest);
  }
  const truncated = lastRow >= rowsTaken - 1;
  const refusal = sheetShapeRefusal(truncated ? Infinity : lastRow - range.s.r, lastColumn - range.s.c + 1);
  if (refusal !== undefined) throw new Error(refusal);
  const rows: string[][] = [];
  for (let rowIndex = range.s.r; rowIndex <= lastRow; rowIndex += 1) {
    const row: string[] = [];
    for (let columnIndex = range.s.c; columnIndex <= lastColumn; columnIndex += 1) {
      const text = displayedText(cellAt(rowIndex, columnIndex));
      if (text.length > breakdownLimits.maxCellCharacters) throw new Error(limitRefusals.cellCharacters);
      row.push(text);
    }
    rows.push(row);
  }
  return rows;
}

export interface ReadSpreadsheetOptions {
  /** The bytes of a text file have already passed `createTextLimitScanner` as they arrived. */
  textChecked?: boolean;
}

/**
 * Reads the first sheet of a spreadsheet file. The format is recognised by content. The first row
 * of the sheet's used range is the header row; later rows in which no cell holds text are skipped.
 * Throws an Error with the reader's message when the bytes are not a spreadsheet it can read, and
 * with the limit's reason, before the memory it guards is spent, when the file passes one of
 * `breakdownLimits` or a ZIP workbook would unpack too large (`zipWorkbookRefusal`).
 */
export function readSpreadsheet(data: Uint8Array | ArrayBuffer, options: ReadSpreadsheetOptions = {}): SheetTable {
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  let workbook;
  try {
    const tooLarge = fileSizeRefusal(bytes.length);
    if (tooLarge !== undefined) throw new Error(tooLarge);
    const container = spreadsheetContainerOf(bytes);
    if (container === "text") {
      if (!options.textChecked) {
        const scanner = createTextLimitScanner();
        const refusal = scanner.push(bytes) ?? scanner.finish();
        if (refusal !== undefined) throw new Error(refusal);
      }
      // Text is read as written: no field is turned into a number or a date.
      workbook = read(decodeSpreadsheetText(bytes), { type: "string", dense: true, raw: true, sheetRows: rowsTaken });
    } else {
      const refusal = container === "zip" ? (zipWorkbookRefusal(bytes) ?? sharedStringsRefusal(bytes)) : undefined;
      if (refusal !== undefined) throw new Error(refusal);
      // Only the first sheet is read, and only its text: no formulas, styles or markup are kept.
      workbook = read(bytes, {
        type: "array",
        dense: true,
        sheets: 0,
        sheetRows: rowsTaken,
        cellFormula: false,
        cellHTML: false,
        cellStyles: false,
      });
    }
  } catch (error) {
    throw new Error(errorText(error));
  }
  const firstName = workbook.SheetNames[0];
  const sheet = firstName === undefined ? undefined : workbook.Sheets[firstName];
  if (!sheet) return { columns: [], rows: [] };
  const [header, ...body] = sheetRowsAsText(sheet);
  const rows = body.filter((row) => row.some((cell) => cell !== ""));
  if (!header || rows.length === 0) return { columns: [], rows: [] };
  return { columns: nameHeaderColumns(header), rows };
}
