// Virtual clip marks: Mark In and Mark Out taken on the playing source video, and saving the
// marked range as a virtual clip of the open game. Marks never outlive their video: another row,
// angle or game drops them.
import { addVirtualClip, virtualClipAngle } from "../data/clipUserData";
import { errorMessageText } from "../primitives/errors";
import { createGameOverlay } from "../records/gameData";
import type { SnapshotReason } from "../records/snapshotReason";
import type { PlayerCell, PlayerSelection } from "./playerState";
import { validTime } from "./playerTime";
import { canSaveMarkedRange, markedRange, virtualClipDefaultName, virtualClipSource } from "./virtualClips";

export const virtualClipSaveWarning = "Velic Zizi could not save the virtual clip. Your original video file was not changed.";

export interface PlayerVirtualClips {
  canMarkVirtualClip(): boolean;
  markVirtualClipIn(): void;
  markVirtualClipOut(): void;
  clearVirtualClipMarks(): void;
  /** Marks taken on another row or clip than the selected one are dropped (the status stays). */
  dropMarksOfAnotherVideo(current: PlayerSelection): void;
  saveVirtualClip(): Promise<void>;
  /** The game closed: the marks belong to no video. */
  forgetMarksSource(): void;
}

export function createPlayerVirtualClips(cell: PlayerCell, takeAutomaticSnapshot: (reason: SnapshotReason) => Promise<boolean>): PlayerVirtualClips {
  const { update, selection, video, review } = cell;
  /** The row and clip the virtual clip marks were taken on; marks never outlive their video. */
  let marksSource: { rowId: string; path: string } | null = null;

  function canMarkVirtualClip(): boolean {
    const current = selection();
    const kind = current.selectedRow?.rowKind;
    return current.isPlayerActive && (kind === "physical" || kind === "sourceVideo") && current.selectedClip !== null && current.url !== "";
  }

  function markAt(which: "virtualClipMarkIn" | "virtualClipMarkOut"): void {
    const element = video();
    const current = selection();
    if (!element || !current.url || !canMarkVirtualClip()) return;
    dropMarksOfAnotherVideo(current);
    marksSource = { rowId: current.selectedRowId, path: current.selectedClipPath };
    update({ [which]: validTime(element.currentTime), virtualClipStatus: "" });
  }

  function clearVirtualClipMarks(): void {
    marksSource = null;
    update({ virtualClipMarkIn: null, virtualClipMarkOut: null, virtualClipStatus: "" });
  }

  function dropMarksOfAnotherVideo(current: PlayerSelection): void {
    const state = cell.state();
    if (state.virtualClipMarkIn === null && state.virtualClipMarkOut === null) return;
    if (marksSource && marksSource.rowId === current.selectedRowId && marksSource.path === current.selectedClipPath) return;
    marksSource = null;
    update({ virtualClipMarkIn: null, virtualClipMarkOut: null });
  }

  async function saveVirtualClip(): Promise<void> {
    const current = selection();
    const kind = current.selectedRow?.rowKind;
    if (current.gameFolder === "" || !current.selectedRow || (kind !== "physical" && kind !== "sourceVideo") || !current.selectedClip) {
      update({ virtualClipStatus: "Select a source video first." });
      return;
    }
    dropMarksOfAnotherVideo(current);
    const { virtualClipMarkIn: markIn, virtualClipMarkOut: markOut } = cell.state();
    if (markIn === null || markOut === null) {
      update({ virtualClipStatus: "Set Mark In and Mark Out first." });
      return;
    }
    const range = markedRange(markIn, markOut);
    if (!canSaveMarkedRange(markIn, markOut)) {
      update({ virtualClipStatus: "Clip must be at least 1 second." });
      return;
    }
    const source = virtualClipSource(current.selectedRow, current.selectedClip, current.gameFolder);
    const before = review.state()?.gameOverlay ?? createGameOverlay(current.gameFolder);
    const { virtualClip, overlay: after } = addVirtualClip(before, {
      sourceVideoId: current.selectedRow.id,
      sourceFilePath: source.path,
      ...(source.relativePath ? { sourceRelativePath: source.relativePath } : {}),
      sourceFileName: source.name,
      startSeconds: range.start,
      endSeconds: range.end,
      name: virtualClipDefaultName(range.start, range.end),
      source: "manual",
    });
    const session = review.gameSession();
    review.showOverlay({ gameOverlay: after });
    update({ virtualClipStatus: "Saving clip..." });
    let snapshotTaken: boolean;
    try {
      snapshotTaken = await takeAutomaticSnapshot("beforeMetadataChange");
    } catch {
      snapshotTaken = false;
    }
    // The clip is written to its own game's file whatever is open by then; the result (status,
    // marks, selection, warning) is shown only while that game is still the open one.
    const isSameGame = () => review.gameSession() === session;
    try {
      const saved = await review.writeOverlay(after);
      if (!isSameGame()) return;
      const isShown = review.state()?.gameOverlay === after;
      marksSource = null;
      update({
        virtualClipMarkIn: null,
        virtualClipMarkOut: null,
        virtualClipStatus: snapshotTaken ? "Clip saved." : "Clip saved. Automatic recovery snapshot could not be created.",
        selectedAngle: virtualClipAngle,
      });
      review.showOverlay({ ...(isShown ? { gameOverlay: saved } : {}), activePlaylistId: "" });
      review.selectRowForPlayback(virtualClip.id, true);
    } catch (error) {
      if (isSameGame()) {
        update({ virtualClipStatus: "Save failed." });
        review.showOverlay({ overlayWarning: virtualClipSaveWarning });
      }
      console.warn("Virtual clip save error", { gameFolder: current.gameFolder, sourceFilePath: source.path, message: errorMessageText(error) });
    }
  }

  return {
    canMarkVirtualClip,
    markVirtualClipIn: () => markAt("virtualClipMarkIn"),
    markVirtualClipOut: () => markAt("virtualClipMarkOut"),
    clearVirtualClipMarks,
    dropMarksOfAnotherVideo,
    saveVirtualClip,
    forgetMarksSource() {
      marksSource = null;
    },
  };
}
