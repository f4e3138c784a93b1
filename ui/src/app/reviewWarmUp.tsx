// Readies the engine for the first opening of a game: the opening's code (rows matched to clips,
// saved data merged, the row sets) and the first drawing of the review's components run once at
// idle on a small made-up game, held by a review of its own. Nothing of it is shown or kept: no
// store, no file, no player and no local storage is touched, and the drawing never enters the page.
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { breakdownImportFromSheet } from "../breakdown/breakdownImport";
import { anglesOfClips, enabledAngleSet, firstAngleOfRow, lastAngleOfRow } from "../player/angles";
import type { ClipFile } from "../records/clipFile";
import { createGameOverlay } from "../records/gameData";
import { createOverlaySaveQueue } from "../review/overlaySaveQueue";
import { createReviewController, type ReviewController } from "../review/reviewController";
import type { ReviewPlayback } from "../review/reviewPlayback";
import { ReviewView } from "../review/ReviewView";

/** Rows of the made-up game: enough for the engine to compile the loops over rows, few enough to take little time. */
export const warmUpRowCount = 200;

const gameFolder = "/velic-warm-up/Week 0";
const columns = ["PLAY #", "ODK", "DN", "DIST", "YARD LN", "HASH", "PLAY TYPE", "RESULT", "GN/LS", "OFF FORM", "OFF PLAY", "DEF FRONT", "COVERAGE", "QTR", "SERIES"];

function madeUpClips(): ClipFile[] {
  const clips: ClipFile[] = [];
  for (let number = 1; number <= warmUpRowCount; number += 1) {
    for (const angle of ["Wide", "Tight"]) {
      const name = `${angle} - Clip ${String(number).padStart(3, "0")}.mp4`;
      clips.push({ name, path: `${gameFolder}/${name}`, clipNumber: number, angle });
    }
  }
  return clips;
}

function madeUpBreakdownRows(): string[][] {
  const rows: string[][] = [];
  for (let play = 1; play <= warmUpRowCount; play += 1) {
    const pass = play % 2 === 0;
    rows.push(
      [play, play % 3 === 0 ? "D" : "O", (play % 4) + 1, (play % 10) + 1, (play % 99) - 49, "LMR"[play % 3], pass ? "Pass" : "Run", pass ? "Complete" : "Rush", (play % 25) - 5, "Trips Right", `Power ${play % 50}`, "Over", "Cover 3", Math.ceil((play * 4) / warmUpRowCount), Math.floor(play / 6) + 1].map(String),
    );
  }
  return rows;
}

/** The player's and the playlists' side of the made-up game: the angles worked out, nothing played. */
function madeUpPlayback(): ReviewPlayback {
  let enabled: string[] = [];
  let selected = "";
  const nothing = () => undefined;
  return {
    leavePlaylistModes: nothing,
    isInPlaylistMode: () => false,
    removeCrossGameItem: nothing,
    markGameUnavailable: nothing,
    enabledAnglesForGame: (_folder, clips) => anglesOfClips(clips),
    firstAngleOfRow: (row, angles) => firstAngleOfRow(row, enabledAngleSet(angles)),
    lastAngleOfRow: (row, angles) => lastAngleOfRow(row, enabledAngleSet(angles)),
    enabledAngles: () => enabled,
    selectedAngle: () => selected,
    setSelectedAngle: (angle) => {
      selected = angle;
    },
    unloadVideo: nothing,
    stopPlayback: nothing,
    clearVirtualClipMarks: nothing,
    commitOpen: (opening) => {
      enabled = opening.enabledAngles;
      selected = opening.selectedAngle;
    },
    resetOnClose: nothing,
    gamePlaylistRows: () => [],
  };
}

/** A review of its own over the made-up game; nothing it is given reaches a file, a dialog or the library. */
function madeUpReview(): ReviewController {
  const clips = madeUpClips();
  const breakdown = { name: "breakdown.csv", path: `${gameFolder}/breakdown.csv` };
  return createReviewController({
    dialogs: { open: async () => null },
    scanZiziFolder: async () => ({ clips, sourceVideos: [], breakdownFiles: [breakdown] }),
    openGameOverlay: async (path) => createGameOverlay(path),
    readBreakdownFile: async () => breakdownImportFromSheet({ columns: [...columns], rows: madeUpBreakdownRows() }),
    rememberRecentGame: () => undefined,
    clearLastOpenedGame: () => undefined,
    confirm: () => false,
    queue: createOverlaySaveQueue(async (overlay) => overlay),
    csvExport: { runBreakdownCsvExport: async () => "cancelled" },
    playback: madeUpPlayback(),
  });
}

/** Answers after the tasks queued before it: each step of the warm-up runs in a task of its own. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Opens the made-up game (the reading steps answer at once), then, in a task of its own, draws
 * its review into an element outside the page and takes it away again: the components run, the
 * page's layout is left alone (the first drawing's style and layout work cannot be readied this
 * way, and doing it in the page held a busy start-up back by more than it saved). Each step runs
 * only while `isWanted` says so (no game of the coach's has opened meanwhile). Answers the number
 * of review rows the drawing held; 0 when it did not draw.
 */
export async function warmUpReview(isWanted: () => boolean = () => true): Promise<number> {
  if (!isWanted()) return 0;
  const review = madeUpReview();
  if (!(await review.openGame(gameFolder))) return 0;
  await nextTask();
  if (!isWanted()) return 0;
  const frame = document.createElement("div");
  const root = createRoot(frame);
  try {
    const ignore = () => undefined;
    flushSync(() => root.render(<ReviewView controller={review} hasExportSource={false} onExportZizi={ignore} onExportCsv={ignore} />));
    return frame.querySelectorAll("tbody tr.review-row").length;
  } finally {
    root.unmount();
  }
}
