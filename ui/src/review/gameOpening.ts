// The reading part of opening a game: its folder, its saved data and its breakdown, each read
// while the opening is still the newest, and the row and angle it opens at. Nothing here is
// shown; the review controller commits the result in one step.
import type { BreakdownImport } from "../breakdown/breakdownImport";
import { mergeOverlayIntoRows, resolveReviewRows } from "../data/clipUserData";
import type { ZiziScan } from "../library/scan";
import { samePath } from "../primitives/paths";
import { createGameOverlay, normalizeGamePath, type GameOverlay } from "../records/gameData";
import type { OpenGameOptions } from "../records/openGame";
import type { ReviewRow } from "../records/reviewRow";
import { breakdownReadErrorText, noVideosFoundText } from "./breakdownLoading";
import type { LoadedGame } from "./loadedGame";
import type { OverlaySaveQueue, SaveOverlay } from "./overlaySaveQueue";
import { isPlayableRow } from "./playableRows";
import type { ReviewPlayback } from "./reviewPlayback";
import { markOpeningStep } from "./openingMarks";

export const overlayLoadWarningText = "Velic Zizi could not load saved clip data for this game. Video review can continue.";
export const clipUnavailableInFilmText =
  "This clip is no longer available in this film. The film has been reopened with its available clips.";

/** Opens a game's saved data, writing a season fix (or a package's first record) through `save`. */
export type OpenGameOverlay = (path: string, packageFilm: ZiziScan["ziziPackage"] | null, save: SaveOverlay) => Promise<GameOverlay>;

export interface GameOpeningDependencies {
  scanZiziFolder: (folder: string) => Promise<ZiziScan>;
  openGameOverlay: OpenGameOverlay;
  readBreakdownFile: (path: string, signal?: AbortSignal) => Promise<BreakdownImport>;
  queue: OverlaySaveQueue;
  playback: ReviewPlayback;
  /** Whether the opening is still the newest request. */
  isCurrent: () => boolean;
  /** Keeps the breakdown read of the opening, so a newer request can end it. */
  holdRead: (read: AbortController) => void;
}

/** All an opening shows, read and worked out. */
export interface PreparedOpening {
  loadedGame: LoadedGame;
  overlay: GameOverlay;
  overlayWarning: string;
  breakdownWarning: string;
  errorMessage: string;
  preferredRowId: string;
  selectedRow: ReviewRow | undefined;
  enabledAngles: string[];
  selectedAngle: string;
}

export type GameOpeningOutcome =
  | { kind: "superseded" }
  /** The playlist clip the opening was asked for is gone from the film. */
  | { kind: "clip-unavailable"; clipId: string }
  | { kind: "ready"; opening: PreparedOpening };

interface OpenedOverlay {
  overlay: GameOverlay;
  warning: string;
}

const superseded: GameOpeningOutcome = { kind: "superseded" };

function packageRowsOf(scan: ZiziScan): ReviewRow[] | undefined {
  if (!scan.ziziPackage) return undefined;
  const rows = scan.ziziPackage.rows;
  return Array.isArray(rows) ? (rows as ReviewRow[]) : [];
}

/** Every key of the rows' values, in first-seen order. */
function packageColumns(rows: readonly ReviewRow[]): string[] {
  const columns = new Set<string>();
  for (const row of rows) for (const name of Object.keys(row.values)) columns.add(name);
  return [...columns];
}

/** Whether the row asked for is a row of the game whose clips the scan still found. */
function preferredRowStands(scan: ZiziScan, packageRows: ReviewRow[] | undefined, id: string | undefined, overlay: GameOverlay): boolean {
  if (!id) return false;
  const candidates = mergeOverlayIntoRows(resolveReviewRows([], scan.clips, scan.sourceVideos, packageRows).reviewRows, overlay);
  const scanned = new Set([...scan.clips, ...scan.sourceVideos].map((file) => normalizeGamePath(file.path)));
  const row = candidates.find((candidate) => candidate.id === id);
  return Boolean(row && row.clips.some((clip) => scanned.has(normalizeGamePath(clip.path))));
}

/** The breakdown: the preferred file among those found, else the only one. */
function detectedBreakdownChoice(scan: ZiziScan, preferredBreakdownFile: string | undefined): ZiziScan["breakdownFiles"][number] | undefined {
  return preferredBreakdownFile
    ? scan.breakdownFiles.find((file) => samePath(file.path, preferredBreakdownFile))
    : scan.breakdownFiles.length === 1
      ? scan.breakdownFiles[0]
      : undefined;
}

/**
 * Reads the game's saved data. The opening's own writes (a season fix) go through the queue like
 * any other and are counted, so writes of others taken meanwhile can be told apart.
 */
function createOverlayReader(dependencies: GameOpeningDependencies, path: string, scan: ZiziScan, options: OpenGameOptions) {
  const { queue } = dependencies;
  let ownWrites = 0;
  const save: SaveOverlay = (overlay) => {
    ownWrites += 1;
    return queue.enqueueOverlaySave(overlay);
  };
  return {
    ownWrites: () => ownWrites,
    resetOwnWrites: () => {
      ownWrites = 0;
    },
    async read(): Promise<OpenedOverlay> {
      try {
        return { overlay: await dependencies.openGameOverlay(path, scan.ziziPackage ?? null, save), warning: "" };
      } catch (error) {
        if (options.sourcePlayback || scan.ziziPackage) throw error;
        console.error("Game data overlay load error", { gameFolder: path, message: String(error instanceof Error ? error.message : error) });
        return { overlay: createGameOverlay(path), warning: overlayLoadWarningText };
      }
    },
  };
}

/** Reads the chosen breakdown; a failed read gives a warning, a superseded opening `null`. */
async function readOpeningBreakdown(
  dependencies: GameOpeningDependencies,
  chosenPath: string,
): Promise<{ breakdown: BreakdownImport | null; warning: string } | null> {
  const read = new AbortController();
  dependencies.holdRead(read);
  let breakdown: BreakdownImport | null = null;
  let warning = "";
  try {
    breakdown = await dependencies.readBreakdownFile(chosenPath, read.signal);
  } catch (error) {
    if (!dependencies.isCurrent()) return null;
    console.error("Breakdown read error", { path: chosenPath, message: String(error instanceof Error ? error.message : error) });
    warning = breakdownReadErrorText(chosenPath);
  }
  if (!dependencies.isCurrent()) return null;
  return { breakdown, warning };
}

/**
 * Reads everything of a game to open. Each await that finds the opening superseded ends it with
 * nothing shown; a folder with no videos or saved data that cannot be read (for a package or a
 * playlist's film) throws.
 */
export async function prepareGameOpening(
  dependencies: GameOpeningDependencies,
  path: string,
  options: OpenGameOptions,
): Promise<GameOpeningOutcome> {
  const { queue, playback, isCurrent } = dependencies;
  const { sourcePlayback } = options;
  await queue.whenIdle();
  if (!isCurrent()) return superseded;
  let writeMark = queue.mark();
  const scan = await dependencies.scanZiziFolder(path);
  if (!isCurrent()) return superseded;
  markOpeningStep("folder scanned");
  if (scan.clips.length === 0 && scan.sourceVideos.length === 0) throw new Error(noVideosFoundText);
  const packageRows = packageRowsOf(scan);

  const overlayReader = createOverlayReader(dependencies, path, scan, options);
  let opened = await overlayReader.read();
  if (!isCurrent()) return superseded;
  markOpeningStep("saved data read");
  if (options.preferredRowId && !preferredRowStands(scan, packageRows, options.preferredRowId, opened.overlay) && sourcePlayback) {
    return { kind: "clip-unavailable", clipId: options.preferredRowId };
  }

  const chosen = detectedBreakdownChoice(scan, options.preferredBreakdownFile);
  let breakdown: BreakdownImport | null = null;
  let breakdownWarning = "";
  if (chosen) {
    const read = await readOpeningBreakdown(dependencies, chosen.path);
    if (!read) return superseded;
    ({ breakdown, warning: breakdownWarning } = read);
    markOpeningStep("breakdown read");
  }

  // Edits of this game taken by the queue meanwhile (a reopen of the open game) are read back.
  while (queue.writesTakenSince(writeMark, path) > overlayReader.ownWrites()) {
    writeMark = queue.mark();
    overlayReader.resetOwnWrites();
    await queue.whenIdle();
    if (!isCurrent()) return superseded;
    opened = await overlayReader.read();
    if (!isCurrent()) return superseded;
  }
  const { overlay } = opened;

  let errorMessage = "";
  let preferredRowId = options.preferredRowId ?? "";
  if (preferredRowId && !preferredRowStands(scan, packageRows, options.preferredRowId, overlay)) {
    if (sourcePlayback) return { kind: "clip-unavailable", clipId: preferredRowId };
    preferredRowId = "";
    errorMessage = clipUnavailableInFilmText;
  }

  const loadedGame: LoadedGame = {
    gameFolder: path,
    clips: scan.clips,
    sourceVideos: scan.sourceVideos,
    ...(packageRows ? { packageRows } : {}),
    breakdownFiles: scan.breakdownFiles,
    breakdownFile: breakdown && chosen ? chosen.path : "",
    rows: breakdown?.rows ?? [],
    columns: packageRows ? packageColumns(packageRows) : (breakdown?.columns ?? []),
    playNumberColumn: packageRows ? null : (breakdown?.playNumberColumn ?? null),
  };
  const rows = mergeOverlayIntoRows(resolveReviewRows(loadedGame.rows, scan.clips, scan.sourceVideos, packageRows).reviewRows, overlay);
  const selectedRow = preferredRowId ? rows.find((row) => row.id === preferredRowId) : rows.find(isPlayableRow);
  const enabledAngles = playback.enabledAnglesForGame(path, scan.clips);
  const selectedAngle = selectedRow
    ? sourcePlayback?.options.allAnglesStart === "last"
      ? playback.lastAngleOfRow(selectedRow, enabledAngles)
      : playback.firstAngleOfRow(selectedRow, enabledAngles)
    : "";
  markOpeningStep("rows merged");
  const opening = { loadedGame, overlay, overlayWarning: opened.warning, breakdownWarning, errorMessage, preferredRowId, selectedRow, enabledAngles, selectedAngle };
  return { kind: "ready", opening };
}
