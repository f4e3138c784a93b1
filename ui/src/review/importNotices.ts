// What the import found, as dismissible notices under the review toolbar, and the clip count of
// the status chips with its fuller summary.
import type { ReviewSummary } from "../breakdown/breakdownImport";
import { pathBaseName } from "../primitives/paths";
import { infoMessage, warningMessage, type StatusMessage } from "../records/statusMessage";
import type { LoadedGame } from "./loadedGame";

export type ImportNoticeGame = Pick<
  LoadedGame,
  "gameFolder" | "clips" | "sourceVideos" | "packageRows" | "breakdownFiles" | "breakdownFile" | "rows" | "playNumberColumn"
>;

const counted = (count: number, one: string, many: string): string => `${count} ${count === 1 ? one : many}`;

/**
 * The import notices in display order; none when no game is open or it has neither clips nor
 * source videos. `summary` is taken before the saved data are merged, so hidden clips count.
 */
export function importNotices(game: ImportNoticeGame, summary: ReviewSummary, breakdownReadWarning: string): StatusMessage[] {
  if (game.gameFolder === "" || (game.clips.length === 0 && game.sourceVideos.length === 0)) return [];
  const notices: StatusMessage[] = [];
  if (breakdownReadWarning !== "") notices.push(warningMessage("breakdown-read-warning", breakdownReadWarning));

  const isPackage = game.packageRows !== undefined;
  const fileCount = game.breakdownFiles.length;
  if (isPackage) {
    notices.push(
      infoMessage(
        "package-breakdown",
        "Velic Zizi Package loaded. Breakdown and clip definitions come from the package; your review changes are saved locally.",
      ),
    );
  } else if (fileCount === 0) {
    notices.push(warningMessage("no-breakdown-file", "No breakdown file found. Review clips now or select a breakdown to populate the table."));
  } else if (fileCount > 1 && game.breakdownFile === "") {
    notices.push(
      warningMessage(
        "multiple-breakdown-files",
        `This folder has ${fileCount} breakdown files. Choose the one that matches this game in the sidebar, or keep reviewing video without one.`,
      ),
    );
  } else if (fileCount > 1) {
    notices.push(
      infoMessage(
        "selected-breakdown-file",
        `Using ${pathBaseName(game.breakdownFile)} for table data. If the details look wrong, choose a different breakdown file in the sidebar.`,
      ),
    );
  }

  if (game.breakdownFile !== "" && game.rows.length === 0) {
    notices.push(
      warningMessage(
        "empty-breakdown-file",
        "The selected breakdown file opened, but no usable rows were found. Video review can continue without detailed table metadata.",
      ),
    );
  }

  const hasBreakdownData = isPackage ? (game.packageRows ?? []).some((row) => row.hasMetadata) : game.rows.length > 0;
  if (!hasBreakdownData) return notices;
  if (summary.extraClips > 0) {
    notices.push(
      warningMessage(
        "clips-without-metadata",
        `${counted(summary.extraClips, "clip", "clips")} do not have breakdown metadata. They will stay playable with blank table details.`,
      ),
    );
  }
  if (summary.unmatchedRows > 0) {
    notices.push(
      warningMessage(
        "metadata-only-rows",
        `${counted(summary.unmatchedRows, "breakdown row", "breakdown rows")} do not have a matching clip. The playable clip list is unchanged.`,
      ),
    );
  }
  if (game.playNumberColumn === null) {
    notices.push(infoMessage("no-play-column", "No PLAY # column was detected, so metadata is being aligned by row and clip number."));
  }
  return notices;
}

/** "<total> clips", or "<shown> of <total> clips" while the table shows fewer. */
export function filteredClipCountText(shown: number, total: number): string {
  return shown === total ? `${total} clips` : `${shown} of ${total} clips`;
}

function alignmentText(strategy: string): string {
  if (strategy === "play-number") return "aligned by PLAY #";
  if (strategy === "row-index-clip-number") return "aligned by row index / clip number";
  return "alignment unknown";
}

/** The status chips' tooltip: the shown text and the import summary, joined with " · ". */
export function reviewStatusText(shownText: string, summary: ReviewSummary, playNumberColumn: string | null): string {
  const parts = [shownText, `${summary.excelRows} breakdown rows`];
  if (summary.unmatchedRows > 0) parts.push(`${summary.unmatchedRows} unmatched rows`);
  if (summary.extraClips > 0) parts.push(`${summary.extraClips} clips without breakdown metadata`);
  parts.push(alignmentText(summary.metadataAlignmentStrategy));
  parts.push(`Play column: ${playNumberColumn ?? "none"}`);
  return parts.join(" · ");
}
