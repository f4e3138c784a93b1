// Breakdown import and clip matching: a breakdown file becomes rows of text, clip file names give
// clip numbers and camera angles, and the two are matched into the game's review rows.
import { fnv1a32Base36 } from "../primitives/fnv";
import { inRanges, rowsPerStep, runSteps, type Steps } from "../primitives/steps";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { BreakdownImportRow, ReviewRow } from "../records/reviewRow";
import { compareNatural } from "../primitives/naturalOrder";
import { columnNameKey } from "./sportProfiles";
import { recordOfCells, type SheetTable } from "./sheetTable";
import { readSpreadsheetOffThread } from "./spreadsheetClient";

export interface BreakdownImport {
  /** Column names in header order. */
  columns: string[];
  playNumberColumn: string | null;
  /** Data rows in sheet order, blank rows excluded; the position is the row index. */
  rows: BreakdownImportRow[];
}

export type AlignmentStrategy = "play-number" | "row-index-clip-number";

export interface ReviewSummary {
  excelRows: number;
  unmatchedRows: number;
  extraClips: number;
  metadataAlignmentStrategy: AlignmentStrategy;
}

export interface ReviewMatchResult {
  reviewRows: ReviewRow[];
  summary: ReviewSummary;
}

/** The import of a workbook without sheets or without data rows. */
export function createEmptyBreakdownImport(): BreakdownImport {
  return { columns: [], playNumberColumn: null, rows: [] };
}

const playColumnKeys = new Set(["play#", "playnumber", "clip#", "clipnumber"]);

/** The first column whose key names a play or clip number, or null. */
export function playNumberColumnOf(columns: readonly string[]): string | null {
  return columns.find((column) => playColumnKeys.has(columnNameKey(column))) ?? null;
}

/** The first run of the digits 0-9 in the trimmed cell as a decimal integer; null when there is none. */
export function playNumberFromCell(cell: string): number | null {
  const trimmed = cell.trim();
  if (trimmed === "") return null;
  const digits = /[0-9]+/.exec(trimmed);
  return digits ? Number.parseInt(digits[0], 10) : null;
}

/** Builds the import from a sheet read by the spreadsheet reader. */
export function breakdownImportFromSheet(table: SheetTable): BreakdownImport {
  return runSteps(breakdownImportSteps(table));
}

/** `breakdownImportFromSheet` in steps of `size` rows. */
export function* breakdownImportSteps(table: SheetTable, size = rowsPerStep): Steps<BreakdownImport> {
  if (table.rows.length === 0) return createEmptyBreakdownImport();
  const columns = table.columns.slice();
  const playNumberColumn = playNumberColumnOf(columns);
  const playIndex = playNumberColumn === null ? -1 : columns.indexOf(playNumberColumn);
  const rows: BreakdownImportRow[] = [];
  yield* inRanges(
    table.rows.length,
    (start, end) => {
      for (let index = start; index < end; index += 1) {
        const cells = table.rows[index] as string[];
        const values = recordOfCells(columns, cells);
        const playNumber = playIndex < 0 ? null : playNumberFromCell(cells[playIndex] ?? "");
        rows.push({ playNumber, values });
      }
    },
    size,
  );
  return { columns, playNumberColumn, rows };
}

/**
 * Reads a breakdown file's bytes (XLSX, XLS or CSV, recognised by content), parsing off the page's
 * main thread where a worker is available. Rejects with the reader's error.
 */
export async function parseBreakdownWorkbook(bytes: Uint8Array | ArrayBuffer): Promise<BreakdownImport> {
  return breakdownImportFromSheet(await readSpreadsheetOffThread(bytes));
}

/** The row id of the source video at `position` (from 0). */
export function sourceVideoRowId(video: SourceVideo, position: number): string {
  return `source-video-${fnv1a32Base36(video.path || video.name)}-${position + 1}`;
}

interface ClipGroup {
  clipNumber: number;
  clips: ClipFile[];
}

function* groupClipsSteps(clips: readonly ClipFile[], size: number): Steps<ClipGroup[]> {
  const byNumber = new Map<number, ClipFile[]>();
  yield* inRanges(
    clips.length,
    (start, end) => {
      for (let index = start; index < end; index += 1) {
        const clip = clips[index] as ClipFile;
        const group = byNumber.get(clip.clipNumber);
        if (group) group.push(clip);
        else byNumber.set(clip.clipNumber, [clip]);
      }
    },
    size,
  );
  const groups: ClipGroup[] = [];
  for (const [clipNumber, group] of byNumber) {
    if (groups.length > 0 && groups.length % size === 0) yield;
    group.sort((left, right) => compareNatural(left.angle, right.angle) || compareNatural(left.name, right.name));
    groups.push({ clipNumber, clips: group });
  }
  return groups.sort((left, right) => left.clipNumber - right.clipNumber);
}

function chooseAlignment(rows: readonly BreakdownImportRow[], groups: readonly ClipGroup[]): AlignmentStrategy {
  const sample = Math.min(10, rows.length, groups.length);
  let kept = 0;
  let agreeing = 0;
  let firstAgrees = false;
  for (let index = 0; index < sample; index += 1) {
    const playNumber = (rows[index] as BreakdownImportRow).playNumber;
    if (playNumber === null) continue;
    const agrees = playNumber === (groups[index] as ClipGroup).clipNumber;
    if (kept === 0) firstAgrees = agrees;
    kept += 1;
    if (agrees) agreeing += 1;
  }
  if (kept === 0) return "row-index-clip-number";
  return firstAgrees && agreeing / kept >= 0.8 ? "play-number" : "row-index-clip-number";
}

/**
 * Matches breakdown rows to clip files: one play row per clip number, one row per source video,
 * then one row per breakdown row that found no clip. Never fails.
 */
export function matchBreakdownToClips(
  rows: readonly BreakdownImportRow[],
  clips: readonly ClipFile[],
  sourceVideos: readonly SourceVideo[] = [],
): ReviewMatchResult {
  return runSteps(matchBreakdownToClipsSteps(rows, clips, sourceVideos));
}

/** `matchBreakdownToClips` in steps of `size` rows or clip numbers. */
export function* matchBreakdownToClipsSteps(
  rows: readonly BreakdownImportRow[],
  clips: readonly ClipFile[],
  sourceVideos: readonly SourceVideo[] = [],
  size = rowsPerStep,
): Steps<ReviewMatchResult> {
  const groups = yield* groupClipsSteps(clips, size);
  const strategy = chooseAlignment(rows, groups);
  const taken = new Uint8Array(rows.length);

  const rowsByPlayNumber = new Map<number, number[]>();
  if (strategy === "play-number") {
    yield* inRanges(
      rows.length,
      (start, end) => {
        for (let index = start; index < end; index += 1) {
          const row = rows[index] as BreakdownImportRow;
          if (row.playNumber === null) continue;
          const list = rowsByPlayNumber.get(row.playNumber);
          if (list) list.push(index);
          else rowsByPlayNumber.set(row.playNumber, [index]);
        }
      },
      size,
    );
  }

  const findRow = (clipNumber: number): number => {
    if (strategy === "play-number") {
      return rowsByPlayNumber.get(clipNumber)?.find((index) => !taken[index]) ?? -1;
    }
    const index = clipNumber - 1;
    return index >= 0 && index < rows.length && !taken[index] ? index : -1;
  };

  const playRows: ReviewRow[] = [];
  let extraClips = 0;
  yield* inRanges(
    groups.length,
    (start, end) => {
      for (let groupIndex = start; groupIndex < end; groupIndex += 1) {
        const group = groups[groupIndex] as ClipGroup;
        const rowIndex = findRow(group.clipNumber);
        const found = rowIndex >= 0 ? (rows[rowIndex] as BreakdownImportRow) : null;
        if (found) taken[rowIndex] = 1;
        else extraClips += 1;
        const representative = group.clips[group.clips.length - 1] as ClipFile;
        playRows.push({
          id: `clip-${group.clipNumber}`,
          rowKind: "physical",
          clipNumber: group.clipNumber,
          playNumber: found ? found.playNumber : null,
          clipName: representative.name,
          clipPath: representative.path,
          clips: group.clips,
          hasMetadata: found !== null,
          metadataRowIndex: found ? rowIndex + 1 : null,
          status: "matched",
          values: found ? { ...found.values } : {},
        });
      }
    },
    size,
  );

  const sourceRows: ReviewRow[] = sourceVideos.map((video, position) => {
    const clipNumber = playRows.length + position + 1;
    return {
      id: sourceVideoRowId(video, position),
      rowKind: "sourceVideo",
      clipNumber,
      playNumber: null,
      clipName: video.name,
      clipPath: video.path,
      clips: [{ name: video.name, path: video.path, clipNumber, angle: "Source Video" }],
      hasMetadata: true,
      metadataRowIndex: null,
      status: "matched",
      values: { "SOURCE VIDEO": video.name, "ZIZI TYPE": "Long Video" },
      sourceFilePath: video.path,
      sourceFileName: video.name,
    };
  });

  const metadataRows: ReviewRow[] = [];
  yield* inRanges(
    rows.length,
    (start, end) => {
      for (let rowIndex = start; rowIndex < end; rowIndex += 1) {
        if (taken[rowIndex]) continue;
        const row = rows[rowIndex] as BreakdownImportRow;
        metadataRows.push({
          id: `metadata-${row.playNumber ?? "row"}-${rowIndex}`,
          rowKind: "metadata",
          clipNumber: null,
          playNumber: row.playNumber,
          clipName: "",
          clipPath: "",
          clips: [],
          hasMetadata: true,
          metadataRowIndex: rowIndex + 1,
          status: "unmatched",
          values: { ...row.values },
        });
      }
    },
    size,
  );

  return {
    reviewRows: [...playRows, ...sourceRows, ...metadataRows],
    summary: {
      excelRows: rows.length,
      unmatchedRows: metadataRows.length,
      extraClips,
      metadataAlignmentStrategy: strategy,
    },
  };
}

/** The rows whose clip numbers, names, status or values contain the trimmed query, ignoring case. */
export function searchReviewRows<T extends ReviewRow>(rows: readonly T[], query: string): T[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return rows.slice();
  return rows.filter((row) => searchTextOf(row).includes(needle));
}

/** Rows are never changed in place, so each row's search text is built once, on its first search. */
const searchTexts = new WeakMap<ReviewRow, string>();

function searchTextOf(row: ReviewRow): string {
  let text = searchTexts.get(row);
  if (text === undefined) {
    const parts: string[] = [
      row.clipNumber === null || row.clipNumber === undefined ? "" : String(row.clipNumber),
      row.playNumber === null || row.playNumber === undefined ? "" : String(row.playNumber),
      row.clipName ?? "",
      row.sourceFileName ?? "",
      ...row.clips.map((clip) => clip.name),
      row.status,
      ...Object.values(row.values),
    ];
    text = parts.join(" ").toLowerCase();
    searchTexts.set(row, text);
  }
  return text;
}
