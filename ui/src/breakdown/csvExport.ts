// CSV breakdown export: the program's own flavour, which it reads back as a breakdown, and the
// Hudl-compatible football flavour; the line builder is shared with the Hudl-compatible clip folder.
import type { StatusMessage } from "../records/statusMessage";
import { lastPathSegment } from "../primitives/paths";
import type { DialogPort, FileSystemPort } from "../primitives/ports";
import type { ReviewRow } from "../records/reviewRow";
import { sortColumnsCanonically } from "./footballFilters";
import { columnNameKey, type CsvExportPreset, dedupeColumnNames, fieldCsvLabel, isHudlFlavour, matchProfileField, profileFieldForColumn } from "./sportProfiles";

export type { CsvExportPreset } from "./sportProfiles";
export { fieldCsvLabel, matchProfileField } from "./sportProfiles";

/** The twelve football field columns every export carries, in canonical order. */
export const footballExportColumns: readonly string[] = [
  "ODK",
  "DN",
  "DIST",
  "PLAY TYPE",
  "RESULT",
  "GN/LS",
  "YARD LN",
  "HASH",
  "OFF FORM",
  "OFF PLAY",
  "DEF FRONT",
  "COVERAGE",
];

const leadingColumns = ["ODK", "DN", "DIST", "PLAY TYPE", "RESULT", "GN/LS"];
const droppedKeys = new Set([columnNameKey("USER FAVORITE"), columnNameKey("USER NOTES")]);

const plainNumber = /^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)$/;

/**
 * Guards a cell against being run as a formula by a spreadsheet program: a cell beginning with
 * "=", "@", a tab or a carriage return, or with "+" or "-" when it is not a plain number, gets a
 * leading "'". Plain numbers such as "-3" and "+12" stay as they are.
 */
export function guardCsvFormula(text: string): string {
  const first = text.charAt(0);
  if (first === "=" || first === "@" || first === "\t" || first === "\r") return `'${text}`;
  if ((first === "+" || first === "-") && !plainNumber.test(text)) return `'${text}`;
  return text;
}

function cellText(cell: unknown): string {
  if (cell === null || cell === undefined) return "";
  return String(cell);
}

/** One CSV cell: guarded, then quoted when it holds a double quote, a comma, a CR or a LF. */
export function csvCell(cell: unknown): string {
  const text = guardCsvFormula(cellText(cell));
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** One CSV line: the cells (null or undefined as the empty text) joined by ",". */
export function csvLine(cells: readonly unknown[]): string {
  return cells.map(csvCell).join(",");
}

interface ExportColumn {
  /** The column's name: the fixed spelling or the first spelling that appeared. */
  name: string;
  /** Names whose values fill the column, in the order they are tried. */
  sources: string[];
  /** Written under its own name in every flavour (a further column of a field already written). */
  ownHeader: boolean;
}

function exportColumnsFor(columns: readonly string[], flavour: CsvExportPreset): ExportColumn[] {
  const seenKeys = new Set<string>();
  const names: string[] = [];
  for (const name of [...leadingColumns, ...columns]) {
    const key = columnNameKey(name);
    if (key === "" || droppedKeys.has(key) || seenKeys.has(key)) continue;
    seenKeys.add(key);
    names.push(name);
  }
  const exportColumns: ExportColumn[] = [];
  if (!isHudlFlavour(flavour)) {
    for (const name of names) exportColumns.push({ name, sources: [name], ownHeader: false });
    return exportColumns;
  }
  // In the Hudl flavour the peer looks for a football field's value in that field's own column:
  // the first column standing for a field fills it (a blank cell taken from the field's other
  // columns), and every further column of that field is still written, under its own name, so
  // nothing of the breakdown is lost.
  const byField = new Map<string, ExportColumn>();
  for (const name of names) {
    const field = profileFieldForColumn("football", name);
    const existing = field ? byField.get(field.id) : undefined;
    if (existing) {
      existing.sources.push(name);
      exportColumns.push({ name, sources: [name], ownHeader: true });
      continue;
    }
    const column = { name, sources: [name], ownHeader: false };
    if (field) byField.set(field.id, column);
    exportColumns.push(column);
  }
  return exportColumns;
}

function headerFor(column: ExportColumn, flavour: CsvExportPreset): string {
  if (!isHudlFlavour(flavour) || column.ownHeader) return column.name;
  const field = matchProfileField("football", column.name, true);
  return field ? fieldCsvLabel(field, flavour) : column.name;
}

/** Numbers repeated headers: a header whose key is taken gets " 2", " 3", … until its key is new. */
function distinctHeaders(headers: readonly string[]): string[] {
  const used = new Set<string>();
  return headers.map((header) => {
    let name = header;
    for (let suffix = 2; used.has(columnNameKey(name)); suffix += 1) name = `${header} ${suffix}`;
    used.add(columnNameKey(name));
    return name;
  });
}

function ownValue(values: Readonly<Record<string, string>>, name: string): string | undefined {
  return Object.hasOwn(values, name) ? cellText(values[name]) : undefined;
}

/** The row's value under the name, else under the first of its names with the same column key. */
function valueUnder(values: Readonly<Record<string, string>>, name: string): string {
  const own = ownValue(values, name);
  if (own !== undefined && own !== "") return own;
  const key = columnNameKey(name);
  for (const candidate of Object.keys(values)) {
    if (candidate === name || columnNameKey(candidate) !== key) continue;
    const value = cellText(values[candidate]);
    if (value !== "") return value;
  }
  return own ?? "";
}

function columnValue(values: Readonly<Record<string, string>>, column: ExportColumn): string {
  for (const source of column.sources) {
    const value = valueUnder(values, source);
    if (value !== "") return value;
  }
  return "";
}

function favoriteCell(row: ReviewRow): string {
  if (row.userData?.favorite === true) return "Yes";
  return ownValue(row.values, "USER FAVORITE") ?? "";
}

function coachNoteCell(row: ReviewRow): string {
  const notes = row.userData?.notes;
  if (typeof notes === "string" && notes !== "") return notes;
  return ownValue(row.values, "USER NOTES") ?? "";
}

/**
 * The CSV text of the review rows under the export columns: a header line, then one line per row,
 * lines joined by CR LF without a line break after the last. No byte-order mark.
 */
export function buildBreakdownCsv(
  rows: readonly ReviewRow[],
  columns: readonly string[],
  flavour: CsvExportPreset = "tessa",
): string {
  const exportColumns = exportColumnsFor(columns, flavour);
  const headers = distinctHeaders([
    "Clip #",
    "PLAY #",
    ...exportColumns.map((column) => headerFor(column, flavour)),
    "Favorite",
    "Coach Note",
  ]);
  const lines = [csvLine(headers)];
  for (const row of rows) {
    lines.push(
      csvLine([
        row.clipNumber,
        row.playNumber,
        ...exportColumns.map((column) => columnValue(row.values, column)),
        favoriteCell(row),
        coachNoteCell(row),
      ]),
    );
  }
  return lines.join("\r\n");
}

/**
 * The export column list of a game: its breakdown columns without the play column, the source
 * video columns when it has source videos, the saved data's extra columns and the twelve football
 * columns; each column key once, the first spelling winning; in football's canonical order.
 */
export function breakdownExportColumns(
  breakdownColumns: readonly string[],
  playNumberColumn: string | null,
  hasSourceVideos: boolean,
  overlayColumns: readonly string[],
): string[] {
  const names = dedupeColumnNames([
    ...breakdownColumns.filter((column) => column !== playNumberColumn),
    ...(hasSourceVideos ? ["SOURCE VIDEO", "ZIZI TYPE"] : []),
    ...overlayColumns,
    ...footballExportColumns,
  ]);
  return sortColumnsCanonically(names, "football");
}

/** The suggested file name of a game's CSV export. */
export function breakdownCsvFileName(gameName: string, flavour: CsvExportPreset = "tessa"): string {
  let name = gameName
    .trim()
    .replace(/[<>:"/\\|?*\u0000-\u001f]/g, "-")
    .replace(/\s+/g, " ")
    .replace(/\.+$/, "")
    .trim();
  if (name === "") name = "Game";
  return isHudlFlavour(flavour) ? `${name}-Hudl-compatible-Football.csv` : `Velic-Zizi-${name}-breakdown.csv`;
}

/** The chosen path with ".csv" appended unless it already ends so in any letter case. */
export function withCsvExtension(path: string): string {
  return path.toLowerCase().endsWith(".csv") ? path : `${path}.csv`;
}

/** The flavour an export uses: the Hudl-compatible one only when asked for and the game is football. */
export function csvExportPresetFor(requested: string, sportProfileId: string): CsvExportPreset {
  return requested === "hudl-football" && sportProfileId === "football" ? "hudl-football" : "tessa";
}

/** A user-facing message of the export, in the page's `StatusMessage` form. */
export interface CsvExportMessage extends StatusMessage {
  key: "export-writing" | "export-saved" | "export-failed";
}

export interface BreakdownCsvExportRequest {
  /** The open game's folder; its last segment is the game name. */
  gameFolderPath: string;
  /** The game's sport (the review's sport of the game). */
  sportProfileId: string;
  /** Every review row of the open game after the merge of saved data. */
  rows: readonly ReviewRow[];
  /** The export column list (`breakdownExportColumns`). */
  columns: readonly string[];
  /** The flavour asked for: "hudl-football" or anything else for the own flavour. */
  requested: string;
}

export type BreakdownCsvExportOutcome = "nothing-to-export" | "cancelled" | "exported" | "failed";

export const csvExportFailedMessage =
  "Velic Zizi could not export the CSV. Choose another location or file name and try again.";

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** What the CSV export asks and writes through, given when it is created. */
export interface BreakdownCsvExportPorts {
  fs: Pick<FileSystemPort, "writeTextFile">;
  dialogs: Pick<DialogPort, "save">;
}

export interface BreakdownCsvExport {
  /**
   * The root component's CSV export after it has closed the export menu: asks for a file with the
   * save dialog, writes the CSV there (replacing a file of that name) and reports through
   * `setExportMessage`, which is cleared first. Cancelling the dialog ends silently.
   */
  runBreakdownCsvExport(
    request: BreakdownCsvExportRequest,
    setExportMessage: (message: CsvExportMessage | null) => void,
  ): Promise<BreakdownCsvExportOutcome>;
}

export function createBreakdownCsvExport(ports: BreakdownCsvExportPorts): BreakdownCsvExport {
  return { runBreakdownCsvExport: (request, setExportMessage) => runBreakdownCsvExport(ports, request, setExportMessage) };
}

async function runBreakdownCsvExport(
  { fs, dialogs }: BreakdownCsvExportPorts,
  request: BreakdownCsvExportRequest,
  setExportMessage: (message: CsvExportMessage | null) => void,
): Promise<BreakdownCsvExportOutcome> {
  if (request.rows.length === 0) return "nothing-to-export";
  const flavour = csvExportPresetFor(request.requested, request.sportProfileId);
  setExportMessage(null);
  try {
    const chosen = await dialogs.save({
      title: "Export CSV",
      defaultPath: breakdownCsvFileName(lastPathSegment(request.gameFolderPath), flavour),
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    if (chosen === null || chosen === undefined) return "cancelled";
    const path = withCsvExtension(chosen);
    const text = buildBreakdownCsv(request.rows, request.columns, flavour);
    setExportMessage({ key: "export-writing", tone: "info", message: "Exporting CSV..." });
    await fs.writeTextFile(path, text);
    const count = request.rows.length;
    const flavourName = flavour === "hudl-football" ? "Hudl-compatible Football" : "Velic Zizi";
    setExportMessage({
      key: "export-saved",
      tone: "info",
      message: `Exported ${count} ${count === 1 ? "row" : "rows"} as ${flavourName} CSV to ${lastPathSegment(path)}.`,
    });
    return "exported";
  } catch (error) {
    setExportMessage({ key: "export-failed", tone: "warning", message: csvExportFailedMessage });
    console.error("CSV export error", { gameFolder: request.gameFolderPath, error: errorText(error) });
    return "failed";
  }
}
