// How large a breakdown the program reads. A game's breakdown holds a few hundred plays, a season's
// a few thousand; these bounds leave room far beyond that while keeping what a read holds in
// memory small. Each is checked before the memory it guards is spent: the file's size before it
// is read, a text file's rows, columns and cell lengths as its bytes arrive, a workbook's shared
// strings before it is unpacked, and its sheet's rows and columns before they become text.
// Runs on the page and inside the parsing worker: no DOM, no bridge. A workbook's shared texts are
// counted in workbookLimits.ts, which needs the spreadsheet package and so stays with the reader.
export const breakdownLimits = {
  /** A file larger than this is refused before it is read. */
  maxFileBytes: 64 * 1024 * 1024,
  /** Rows below the header row, blank rows included. */
  maxRows: 100_000,
  maxColumns: 1_000,
  /** Rows times columns of the sheet's used area: what the table holds as text. */
  maxCells: 2_000_000,
  /** Excel's own limit of one cell. */
  maxCellCharacters: 32_767,
  /** Distinct texts a workbook may share between its cells. */
  maxSharedStrings: 1_000_000,
} as const;

const count = (value: number): string => value.toLocaleString("en-US");

/** Why a breakdown was refused; logged with the read error, never shown as the sentence itself. */
export const limitRefusals = {
  fileBytes: `The breakdown file is larger than ${breakdownLimits.maxFileBytes / (1024 * 1024)} MiB.`,
  rows: `The breakdown has more than ${count(breakdownLimits.maxRows)} rows.`,
  columns: `The breakdown has more than ${count(breakdownLimits.maxColumns)} columns.`,
  cells: `The breakdown has more than ${count(breakdownLimits.maxCells)} cells.`,
  cellCharacters: `A cell of the breakdown holds more than ${count(breakdownLimits.maxCellCharacters)} characters.`,
  sharedStrings: `The workbook holds more than ${count(breakdownLimits.maxSharedStrings)} shared texts.`,
} as const;

/** The refusal for a file of `size` bytes, or undefined when it may be read. */
export function fileSizeRefusal(size: number): string | undefined {
  return size > breakdownLimits.maxFileBytes ? limitRefusals.fileBytes : undefined;
}

/** The refusal for a sheet's shape, or undefined: rows below the header and its widest row. */
export function sheetShapeRefusal(rowsBelowHeader: number, columns: number): string | undefined {
  if (rowsBelowHeader > breakdownLimits.maxRows) return limitRefusals.rows;
  if (columns > breakdownLimits.maxColumns) return limitRefusals.columns;
  if ((rowsBelowHeader + 1) * columns > breakdownLimits.maxCells) return limitRefusals.cells;
  return undefined;
}

// ---- Text files, counted as their bytes arrive ----

type TextEncoding = "utf-8" | "utf-16le" | "utf-16be" | "single-byte";

const quote = 0x22;
const carriageReturn = 0x0d;
const lineFeed = 0x0a;
// The separators the spreadsheet reader chooses from, by weight when counts are equal.
const separatorWeights = new Map<number, number>([
  [0x2c, 3],
  [0x09, 2],
  [0x3b, 1],
  [0x7c, 0],
]);
// The reader chooses its separator from this much of the text.
const separatorSample = 1024;

/** The separator the spreadsheet reader picks for text beginning with these code units. */
export function guessSeparator(units: readonly number[]): number {
  const counts = new Map<number, number>();
  let inQuotes = false;
  for (const unit of units) {
    if (unit === quote) inQuotes = !inQuotes;
    else if (!inQuotes && separatorWeights.has(unit)) counts.set(unit, (counts.get(unit) ?? 0) + 1);
  }
  let best = 0x2c;
  let bestCount = -1;
  for (const [separator, weight] of separatorWeights) {
    const seen = counts.get(separator) ?? 0;
    const bestWeight = separatorWeights.get(best) as number;
    if (seen > bestCount || (seen === bestCount && weight > bestWeight)) {
      best = separator;
      bestCount = seen;
    }
  }
  return best;
}

/**
 * Counts a text spreadsheet's rows, columns and cell lengths as its bytes arrive, the way the
 * spreadsheet reader splits it (a field that begins with a double quote may hold separators and
 * line breaks; CR, LF and CR LF end a row), and refuses as soon as a limit is passed, so a file
 * that is too large is never decoded or held whole. `push` and `finish` answer the refusal, or
 * undefined while the text is within the limits.
 */
export interface TextLimitScanner {
  push(bytes: Uint8Array): string | undefined;
  finish(): string | undefined;
}

/**
 * Code units of the bytes in the given encoding, chunk after chunk (a UTF-16 unit may be split
 * between chunks); a UTF-8 continuation byte adds none.
 */
function createUnitDecoder(encoding: TextEncoding): (bytes: Uint8Array) => number[] {
  let pendingByte = -1;
  return (bytes) => {
    const units: number[] = [];
    if (encoding === "utf-16le" || encoding === "utf-16be") {
      const little = encoding === "utf-16le";
      let index = 0;
      if (pendingByte >= 0 && bytes.length > 0) {
        const second = bytes[0] as number;
        units.push(little ? pendingByte | (second << 8) : (pendingByte << 8) | second);
        pendingByte = -1;
        index = 1;
      }
      for (; index + 1 < bytes.length; index += 2) {
        const first = bytes[index] as number;
        const second = bytes[index + 1] as number;
        units.push(little ? first | (second << 8) : (first << 8) | second);
      }
      if (index < bytes.length) pendingByte = bytes[index] as number;
      return units;
    }
    for (let index = 0; index < bytes.length; index += 1) {
      const byte = bytes[index] as number;
      if (byte < 0x80 || byte > 0xbf) units.push(byte);
    }
    return units;
  };
}

/** The encoding a leading byte-order mark names (UTF-8 without one) and the bytes after the mark. */
function splitByteOrderMark(bytes: Uint8Array): { encoding: TextEncoding; rest: Uint8Array } {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { encoding: "utf-16le", rest: bytes.subarray(2) };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { encoding: "utf-16be", rest: bytes.subarray(2) };
  const hasUtf8Mark = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
  return { encoding: "utf-8", rest: hasUtf8Mark ? bytes.subarray(3) : bytes };
}

export function createTextLimitScanner(): TextLimitScanner {
  let phase: "encoding" | "head" | "body" = "encoding";
  let unitsOf = createUnitDecoder("utf-8");
  let headBytes = new Uint8Array(0);
  let head: number[] = [];
  let separator = 0x2c;
  let refusal: string | undefined;

  // The row being read.
  let rows = 0;
  let widest = 0;
  let fields = 1;
  let fieldLength = 0;
  let fieldStartsQuoted = false;
  let inQuotes = false;
  let rowHasUnits = false;
  let afterCarriageReturn = false;

  function endRow(): string | undefined {
    if (fields > widest) widest = fields;
    rows += 1;
    fields = 1;
    fieldLength = 0;
    inQuotes = false;
    rowHasUnits = false;
    return sheetShapeRefusal(rows - 1, widest);
  }

  function take(unit: number): string | undefined {
    if (afterCarriageReturn) {
      afterCarriageReturn = false;
      if (unit === lineFeed) return undefined;
    }
    if (fieldLength === 0) fieldStartsQuoted = unit === quote;
    if (unit === quote && fieldStartsQuoted) {
      inQuotes = !inQuotes;
    } else if (!inQuotes && (unit === carriageReturn || unit === lineFeed)) {
      afterCarriageReturn = unit === carriageReturn;
      return endRow();
    } else if (!inQuotes && unit === separator) {
      fields += 1;
      fieldLength = 0;
      rowHasUnits = true;
      return fields > breakdownLimits.maxColumns ? limitRefusals.columns : undefined;
    }
    rowHasUnits = true;
    fieldLength += 1;
    return fieldLength > breakdownLimits.maxCellCharacters ? limitRefusals.cellCharacters : undefined;
  }

  function takeAll(units: readonly number[]): string | undefined {
    for (const unit of units) {
      const found = take(unit);
      if (found !== undefined) return found;
    }
    return undefined;
  }

  // The encoding follows a byte-order mark. Without one the bytes are counted as UTF-8: the
  // separators, quotes and line breaks of single-byte text are the same bytes.
  function chooseEncoding(bytes: Uint8Array): Uint8Array {
    const found = splitByteOrderMark(bytes);
    unitsOf = createUnitDecoder(found.encoding);
    return found.rest;
  }

  // The first units wait until the separator is chosen as the reader chooses it, after a
  // leading "sep=" line when there is one.
  function chooseSeparator(): string | undefined {
    let units = head;
    head = [];
    phase = "body";
    const lineEnd = units[5];
    if (String.fromCharCode(...units.slice(0, 4)) === "sep=" && (lineEnd === carriageReturn || lineEnd === lineFeed)) {
      separator = units[4] as number;
      units = units.slice(lineEnd === carriageReturn && units[6] === lineFeed ? 7 : 6);
    } else {
      separator = guessSeparator(units.slice(0, separatorSample));
    }
    return takeAll(units);
  }

  function feed(bytes: Uint8Array): string | undefined {
    if (phase === "encoding") {
      const joined = new Uint8Array(headBytes.length + bytes.length);
      joined.set(headBytes);
      joined.set(bytes, headBytes.length);
      if (joined.length < 3) {
        headBytes = joined;
        return undefined;
      }
      headBytes = new Uint8Array(0);
      phase = "head";
      return feed(chooseEncoding(joined));
    }
    const units = unitsOf(bytes);
    if (phase === "head") {
      head = head.concat(units);
      return head.length >= separatorSample + 8 ? chooseSeparator() : undefined;
    }
    return takeAll(units);
  }

  return {
    push(bytes) {
      if (refusal === undefined) refusal = feed(bytes);
      return refusal;
    },
    finish() {
      if (refusal !== undefined) return refusal;
      if (phase === "encoding") {
        phase = "head";
        head = unitsOf(chooseEncoding(headBytes));
      }
      if (phase === "head") refusal = chooseSeparator();
      if (refusal === undefined && rowHasUnits) refusal = endRow();
      return refusal;
    },
  };
}
