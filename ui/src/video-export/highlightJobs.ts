// Turning the open film, one of its per-game playlists or a saved cross-game playlist into
// the clip list of a highlight video. Pure functions over records, except the preparation
// of a saved playlist, which reads each game anew when its export starts.
import { breakdownImportFromSheet, type BreakdownImport } from "../breakdown/breakdownImport";
import { readSpreadsheetFile, type SpreadsheetFileSource } from "../breakdown/spreadsheetClient";
import { type BreakdownImportRow, type ReviewRow } from "../records/reviewRow";
import { mergeOverlayIntoRows, resolveReviewRows } from "../data/clipUserData";
import type { GameDataStore } from "../data/gameDataStore";
import { normalizeGamePath } from "../records/gameData";
import { overlayFromZiziPackage } from "../data/organizations";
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

/** One entry per playlist item, the first clip file in camera-angle order; the first bad item fails the build. */
export function buildHighlightExportJob(
  playlist: HighlightPlaylist,
  rowsByGame: ReadonlyMap<string, readonly ReviewRow[]>,
): HighlightExportJob {
  if (playlist.items.length === 0) throw new Error("Add at least one clip to this playlist before exporting.");
  const entries = playlist.items.map((item, index): HighlightExportEntry => {
    const row = rowsByGame.get(item.gamePath)?.find((candidate) => candidate.id === item.clipId);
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

/** What preparing a saved cross-game playlist reads, from the data, library and breakdown stores. */
export interface SavedPlaylistSources {
  loadWorkspaceSettings: WorkspaceSettingsFileStore["loadWorkspaceSettings"];
  scanZiziFolder: LibraryScan["scanZiziFolder"];
  loadGameOverlay: GameDataStore["loadGameOverlay"];
  hasGameOverlay: GameDataStore["hasGameOverlay"];
  overlayFromZiziPackage: typeof overlayFromZiziPackage;
  /** Reads a breakdown within the breakdown limits, in a worker of its own. */
  readBreakdown(path: string): Promise<BreakdownImport>;
  resolveReviewRows: typeof resolveReviewRows;
  mergeOverlayIntoRows: typeof mergeOverlayIntoRows;
}

/** The stores a saved playlist's preparation reads through. */
export interface SavedPlaylistStores {
  files: SpreadsheetFileSource;
  gameData: Pick<GameDataStore, "loadGameOverlay" | "hasGameOverlay">;
  settingsFile: Pick<WorkspaceSettingsFileStore, "loadWorkspaceSettings">;
  libraryScan: Pick<LibraryScan, "scanZiziFolder">;
}

/** The sources over the given stores, with the breakdown and review-row functions themselves. */
export function createSavedPlaylistSources({ files, gameData, settingsFile, libraryScan }: SavedPlaylistStores): SavedPlaylistSources {
  return {
    loadWorkspaceSettings: () => settingsFile.loadWorkspaceSettings(),
    scanZiziFolder: (folder) => libraryScan.scanZiziFolder(folder),
    loadGameOverlay: (path) => gameData.loadGameOverlay(path),
    hasGameOverlay: (path) => gameData.hasGameOverlay(path),
    overlayFromZiziPackage,
    readBreakdown: async (path) => breakdownImportFromSheet(await readSpreadsheetFile(path, files)),
    resolveReviewRows,
    mergeOverlayIntoRows,
  };
}

/** The stored review rows of a film package as the scan's package reader gives them. */
function storedPackageRows(ziziPackage: unknown): ReviewRow[] | undefined {
  const rows = (ziziPackage as Partial<PackageZizi> | null | undefined)?.rows;
  return Array.isArray(rows) ? (rows as ReviewRow[]) : undefined;
}

async function prepareGame(gamePath: string, settings: WorkspaceSettings, sources: SavedPlaylistSources): Promise<ReviewRow[]> {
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
  const { reviewRows } = sources.resolveReviewRows(breakdownRows, scan.clips, scan.sourceVideos, packageRows);
  return sources.mergeOverlayIntoRows(reviewRows, overlay);
}

/** Reads a saved cross-game playlist's games and builds its highlight job; done only when its export starts. */
export async function resolveSavedPlaylistRows(
  playlistId: string,
  sources: SavedPlaylistSources,
): Promise<HighlightExportJob> {
  const settings = await sources.loadWorkspaceSettings();
  const playlist = settings.globalPlaylists.find((candidate) => candidate.id === playlistId);
  if (!playlist) throw new Error("This saved playlist is no longer available.");
  const rowsByGame = new Map<string, ReviewRow[]>();
  for (const item of playlist.items) {
    if (rowsByGame.has(item.gamePath)) continue;
    try {
      rowsByGame.set(item.gamePath, await prepareGame(item.gamePath, settings, sources));
    } catch (error) {
      throw new Error(`Source film ${item.gamePath} could not be prepared: ${String(error)}`);
    }
  }
  return buildHighlightExportJob(playlist, rowsByGame);
}
