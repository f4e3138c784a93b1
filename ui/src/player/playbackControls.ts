// The playback controls of the panel and the keys: play and pause, restart, a double-clicked
// row, the progress bar, full screen, mute and the loop preference (each stored once).
import type { ReviewRow } from "../records/reviewRow";
import type { MediaElement } from "./mediaElement";
import type { PlayerCell } from "./playerState";
import { rangeStart, scrubTarget } from "./playerTime";
import { saveLoopCurrentClip, savePlayerMuted } from "./preferences";

export interface PlaybackControls {
  togglePlayback(): void;
  restartClip(): void;
  playSelectedClip(): void;
  playRowOnDoubleClick(row: ReviewRow): void;
  scrubTo(value: number): void;
  toggleFullscreen(): void;
  toggleMute(): void;
  toggleLoopCurrentClip(): void;
}

export function createPlaybackControls(cell: PlayerCell, media: MediaElement): PlaybackControls {
  const { update, selection, video, review, storage } = cell;
  const { startPlayback, setTime } = media;

  function togglePlayback(): void {
    const element = video();
    if (!element || !selection().url) return;
    if (media.isStartPending()) {
      // The clip is still loading and would start by itself: the toggle keeps it paused.
      media.cancelPendingStart();
      update({ isPlaying: false, playbackStatus: "Paused" });
    } else if (element.paused) startPlayback(element);
    else element.pause();
  }

  function restartClip(): void {
    const element = video();
    const current = selection();
    if (!element || !current.url) return;
    setTime(element, rangeStart(current.range));
    startPlayback(element);
  }

  function playSelectedClip(): void {
    const element = video();
    if (!element || !selection().url) return;
    startPlayback(element);
  }

  function playRowOnDoubleClick(row: ReviewRow): void {
    if (row.status !== "matched" || row.clips.length === 0) return;
    const wasSelected = review.state()?.selectedRowId === row.id;
    review.selectRow(row);
    if (wasSelected) playSelectedClip();
  }

  function scrubTo(value: number): void {
    const element = video();
    if (!element) return;
    const target = scrubTarget(value, selection().range);
    if (target === null) return;
    setTime(element, target);
  }

  function toggleFullscreen(): void {
    const frame = cell.frame();
    if (!frame) return;
    try {
      const request = document.fullscreenElement ? document.exitFullscreen?.() : frame.requestFullscreen?.();
      request?.catch(() => undefined);
    } catch {
      // A refused request changes nothing.
    }
  }

  function toggleMute(): void {
    const muted = !cell.state().isMuted;
    update({ isMuted: muted });
    savePlayerMuted(muted, storage);
    const element = video();
    if (element) element.muted = muted;
  }

  function toggleLoopCurrentClip(): void {
    update({ isLoopCurrentClipEnabled: !cell.state().isLoopCurrentClipEnabled });
    saveLoopCurrentClip(cell.state().isLoopCurrentClipEnabled, storage);
  }

  return { togglePlayback, restartClip, playSelectedClip, playRowOnDoubleClick, scrubTo, toggleFullscreen, toggleMute, toggleLoopCurrentClip };
}
