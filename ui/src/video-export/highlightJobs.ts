// Turning the open film, one of its per-game playlists or a saved cross-game playlist into
// the clip list of a highlight video. Pure functions over records, except the preparation
// of a saved playlist, which reads each game anew when its export starts.
import {
  breakdownImportSteps,
  matchBreakdownToClipsSteps,
  type BreakdownImport,
  type ReviewMatchResult,
} from "../breakdown/breakdownImport";
import { readSpreadsheetFile, type SpreadsheetFileSource } from "../breakdown/spreadsheetClient";
import { type BreakdownImportRow, type ReviewRow } from "../records/reviewRow";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { GameOverlay } from "../records/gameData";
import { mergeOverlayIntoRowsSteps, resolveReviewRows } from "../data/clipUserData";
import { pauseForPage, runStepsWithPauses, type Pause } from "../primitives/steps";
import type { GameDataStore } from "../data/gameDataStore";
import { normalizeGamePath } from "../records/gameData";
import { overlayFromZiziPackage } from "../data/filmSeasons";
import type { WorkspaceSettingsFileStore } from "../data/workspaceSettingsFile";
import { type WorkspaceSettings } from "../records/workspaceSettings";
import type { LibraryScan } from "../library/scan";
import type { PackageExportJob } from "../packages/exportRecords";
import { buildHudlClipExport } from "../packages/hudlClipFolder";
import { exportableReviewRows, type PackageZizi } from "../packages/manifest";
import { compareAngles } from "../primitives/angleOrder";
import type { ExportPlaylistOption, HighlightExportEntry, HighlightExportJob, HighlightPlaylist } from "./types";
import type { ZiziExportSource } from "../records/exportSource";

const unavailableClip = "Source clip is unavailable. Reconnect the film and try again.";
const duplicateAngle =
  "More than one file matches this angle. Resolve the source film's duplicate angle before exporting.";
const badBoundaries = "Create or correct this clip's Mark In / Mark Out boundaries before exporting.";

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function isTimedRow(row: ReviewRow): boolean {
  return (
    row.rowKind === "virtual" ||
    row.rowKind === "sourceVideo" ||
    (row.sourceStartSeconds !== undefined && row.sourceStartSeconds !== null) ||
    (row.sourceEndSeconds !== undefined && row.sourceEndSeconds !== null)
  );
}

function entryFor(row: ReviewRow): Omit<HighlightExportEntry, "index" | "gamePath" | "clipId"> | string {
  if (row.status !== "matched" || row.clips.length === 0) return unavailableClip;
  const chosen = [...row.clips].sort((a, b) => compareAngles(a.angle, b.angle))[0];
  const angleKey = chosen.angle.trim().toLowerCase();
  if (row.clips.filter((clip) => clip.angle.trim().toLowerCase() === angleKey).length !== 1) return duplicateAngle;
  if (!isTimedRow(row)) {
    return { sourcePath: chosen.path, angle: chosen.angle, startSeconds: 0, endSeconds: null, durationSeconds: null };
  }
  const start = row.sourceStartSeconds;
  const end = row.sourceEndSeconds;
  if (!isFiniteNumber(start) || start < 0 || !isFiniteNumber(end) || !(end > start)) return badBoundaries;
  return { sourcePath: chosen.path, angle: chosen.angle, startSeconds: start, endSeconds: end, durationSeconds: end - start };
}

/** The first row under each id, so that a long playlist over a large game looks each clip up once. */
function rowsById(rows: readonly ReviewRow[]): Map<string, ReviewRow> {
  const byId = new Map<string, ReviewRow>();
  for (const row of rows) if (!byId.has(row.id)) byId.set(row.id, row);
  return byId;
}

/** One entry per playlist item, the first clip file in camera-angle order; the first bad item fails the build. */
export function buildHighlightExportJob(
  playlist: HighlightPlaylist,
  rowsByGame: ReadonlyMap<string, readonly ReviewRow[]>,
): HighlightExportJob {
  if (playlist.items.length === 0) throw new Error("Add at least one clip to this playlist before exporting.");
  const indexes = new Map<string, Map<string, ReviewRow>>();
  const rowOf = (gamePath: string, clipId: string): ReviewRow | undefined => {
    let index = indexes.get(gamePath);
    if (!index) {
      const rows = rowsByGame.get(gamePath);
      if (!rows) return undefined;
      index = rowsById(rows);
      indexes.set(gamePath, index);
    }
    return index.get(clipId);
  };
  const entries = playlist.items.map((item, index): HighlightExportEntry => {
    const row = rowOf(item.gamePath, item.clipId);
    const entry = row ? entryFor(row) : unavailableClip;
    if (typeof entry === "string") throw new Error(`Clip ${index + 1} (${item.gamePath}): ${entry}`);
    return { index, gamePath: item.gamePath, clipId: item.clipId, ...entry };
  });
  return { playlistId: playlist.id, name: playlist.name, entries };
}

/** The rows an export of the open film, or of one of its per-game playlists, covers. */
export function exportRowsForSource(source: ZiziExportSource, option?: ExportPlaylistOption): ReviewRow[] {
  const rows = exportableReviewRows(source);
  if (!option) return rows;
  switch (option.kind) {
    case "global":
      throw new Error(
        "Individual Clips for cross-game playlists is not available. Choose Single Video (MP4), or export an individual film.",
      );
    case "game":
      return option.clipIds.map((clipId) => {
        const row = rows.find((candidate) => candidate.id === clipId);
        if (!row) throw new Error("A saved playlist clip is unavailable. Reconnect its source film.");
        return row;
      });
    default: {
      const unknownKind: never = option;
      return unknownKind;
    }
  }
}

function hasTimes(row: ReviewRow): boolean {
  return isFiniteNumber(row.sourceStartSeconds) && isFiniteNumber(row.sourceEndSeconds);
}

/** The highlight job of the open film (no option) or of one of its per-game playlists. */
export function ziziHighlightJob(source: ZiziExportSource, option?: ExportPlaylistOption): HighlightExportJob {
  const rows = exportRowsForSource(source, option);
  if (!option) {
    for (const video of source.sourceVideos) {
      const key = normalizeGamePath(video.path);
      const covered = rows.some(
        (row) =>
          (row.rowKind === "virtual" || (row.rowKind === "sourceVideo" && hasTimes(row))) &&
          normalizeGamePath(row.sourceFilePath || row.clipPath) === key,
      );
      if (!covered) throw new Error("Create clips with Mark In / Mark Out for every source recording before combining this film.");
    }
  }
  const exported = option ? rows : rows.filter((row) => row.rowKind !== "sourceVideo" || hasTimes(row));
  const playlist: HighlightPlaylist = {
    id: option?.id ?? "current-film",
    name: option?.name ?? source.name,
    items: exported.map((row) => ({ gamePath: source.folder, clipId: row.id })),
  };
  return buildHighlightExportJob(playlist, new Map([[source.folder, rows]]));
}

/** The Individual Clips job of the open film, or of one of its per-game playlists. */
export function clipExportForSource(
  source: ZiziExportSource,
  includeBreakdown: boolean,
  option?: ExportPlaylistOption,
): PackageExportJob {
  if (!option) return buildHudlClipExport(source, { includeBreakdown });
  return buildHudlClipExport(source, { includeBreakdown, rows: exportRowsForSource(source, option) });
}

/**
 * What preparing a saved cross-game playlist reads, from the data, library and breakdown stores,
 * and the row work it does. Row work over a large game may answer later, having given the page
 * turns meanwhile.
 */
export interface SavedPlaylistSources {
  loadWorkspaceSettings: WorkspaceSettingsFileStore["loadWorkspaceSettings"];
  scanZiziFolder: LibraryScan["scanZiziFolder"];
  loadGameOverlay: GameDataStore["loadGameOverlay"];
  hasGameOverlay: GameDataStore["hasGameOverlay"];
  overlayFromZiziPackage: typeof overlayFromZiziPackage;
  /** Reads a breakdown within the breakdown limits, in a worker of its own. */
  readBreakdown(path: string): Promise<BreakdownImport>;
  resolveReviewRows(
    breakdownRows: readonly BreakdownImportRow[],
    clipFiles: readonly ClipFile[],
    sourceVideos: readonly SourceVideo[] | null | undefined,
    storedPackageRows: readonly ReviewRow[] | null | undefined,
  ): ReviewMatchResult | Promise<ReviewMatchResult>;
  mergeOverlayIntoRows(rows: readonly ReviewRow[], overlay: GameOverlay | null | undefined): ReviewRow[] | Promise<ReviewRow[]>;
}

/** The stores a saved playlist's preparation reads through. */
export interface SavedPlaylistStores {
  files: SpreadsheetFileSource;
  gameData: Pick<GameDataStore, "loadGameOverlay" | "hasGameOverlay">;
  settingsFile: Pick<WorkspaceSettingsFileStore, "loadWorkspaceSettings">;
  libraryScan: Pick<LibraryScan, "scanZiziFolder">;
  /** Given between two pieces of row work; by default a turn of the page's event loop. */
  pause?: Pause;
}

/**
 * The sources over the given stores, with the breakdown and review-row functions themselves. The
 * import of a breakdown, its match to the clips and the merge of the game's data run a few
 * thousand rows at a time with a pause between, so a game of a hundred thousand rows never holds
 * the page for long.
 */
export function createSavedPlaylistSources({
  files,
  gameData,
  settingsFile,
  libraryScan,
  pause = pauseForPage,
}: SavedPlaylistStores): SavedPlaylistSources {
  return {
    loadWorkspaceSettings: () => settingsFile.loadWorkspaceSettings(),
    scanZiziFolder: (folder) => libraryScan.scanZiziFolder(folder),
    loadGameOverlay: (path) => gameData.loadGameOverlay(path),
    hasGameOverlay: (path) => gameData.hasGameOverlay(path),
    overlayFromZiziPackage,
    readBreakdown: async (path) => runStepsWithPauses(breakdownImportSteps(await readSpreadsheetFile(path, files)), pause),
    resolveReviewRows: async (breakdownRows, clipFiles, sourceVideos, storedPackageRows) => {
      const matched = await runStepsWithPauses(matchBreakdownToClipsSteps(breakdownRows, clipFiles, sourceVideos ?? []), pause);
      return resolveReviewRows(breakdownRows, clipFiles, sourceVideos, storedPackageRows, () => matched);
    },
    mergeOverlayIntoRows: (rows, overlay) => runStepsWithPauses(mergeOverlayIntoRowsSteps(rows, overlay), pause),
  };
}

/** The stored review rows of a film package as the scan's package reader gives them. */
function storedPackageRows(ziziPackage: unknown): ReviewRow[] | undefined {
  const rows = (ziziPackage as Partial<PackageZizi> | null | undefined)?.rows;
  return Array.isArray(rows) ? (rows as ReviewRow[]) : undefined;
}

/** The game's rows the playlist names (by `clipIds`), merged with the game's data. */
async function prepareGame(
  gamePath: string,
  clipIds: ReadonlySet<string>,
  settings: WorkspaceSettings,
  sources: SavedPlaylistSources,
): Promise<ReviewRow[]> {
  const [scan, loaded, hasOverlay] = await Promise.all([
    sources.scanZiziFolder(gamePath),
    sources.loadGameOverlay(gamePath),
    sources.hasGameOverlay(gamePath),
  ]);
  const ziziPackage = scan.ziziPackage ?? null;
  const overlay = ziziPackage && !hasOverlay ? sources.overlayFromZiziPackage(gamePath, ziziPackage, settings) : loaded;
  if (!ziziPackage && scan.breakdownFiles.length > 1) throw new Error("More than one breakdown file; resolve the source film first.");
  let breakdownRows: BreakdownImportRow[] = [];
  if (scan.breakdownFiles.length === 1) {
    breakdownRows = (await sources.readBreakdown(scan.breakdownFiles[0].path)).rows;
  }
  const packageRows = ziziPackage ? storedPackageRows(ziziPackage) : undefined;
  const { reviewRows } = await sources.resolveReviewRows(breakdownRows, scan.clips, scan.sourceVideos, packageRows);
  // The merge works row by row, so merging only the named rows (every row under each id, in
  // order) gives the job the very rows a merge of the whole game would: a game of many thousand
  // rows costs its few playlist clips, not a copy of each row.
  const named = reviewRows.filter((row) => clipIds.has(row.id));
  return sources.mergeOverlayIntoRows(named, overlay);
}

/** Reads a saved cross-game playlist's games and builds its highlight job; done only when its export starts. */
export async function resolveSavedPlaylistRows(
  playlistId: string,
  sources: SavedPlaylistSources,
): Promise<HighlightExportJob> {
  const settings = await sources.loadWorkspaceSettings();
  const playlist = settings.globalPlaylists.find((candidate) => candidate.id === playlistId);
  if (!playlist) throw new Error("This saved playlist is no longer available.");
  const clipIdsByGame = new Map<string, Set<string>>();
  for (const item of playlist.items) {
    const clipIds = clipIdsByGame.get(item.gamePath);
    if (clipIds) clipIds.add(item.clipId);
    else clipIdsByGame.set(item.gamePath, new Set([item.clipId]));
  }
  const rowsByGame = new Map<string, ReviewRow[]>();
  for (const [gamePath, clipIds] of clipIdsByGame) {
    try {
      rowsByGame.set(gamePath, await prepareGame(gamePath, clipIds, settings, sources));
    } catch (error) {
      throw new Error(`Source film ${gamePath} could not be prepared: ${String(error)}`);
    }
  }
  return buildHighlightExportJob(playlist, rowsByGame);
}
