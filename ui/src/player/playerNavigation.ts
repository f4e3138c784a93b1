// Moving between rows, angles and through time: the previous and next clip, time jumps that run
// on into the neighbouring row, a virtual clip's range held while it plays, and what happens when
// a clip ends (the next angle or row, or the same clip again while looping).
import type { ReviewRow } from "../records/reviewRow";
import { effectiveAngleForRow, firstAngleOfRow, lastAngleOfRow, orderedClipsForAngles } from "./angles";
import type { ArrowKeyHolds } from "./arrowKeyHolds";
import { virtualRangeToleranceSeconds } from "./constants";
import type { MediaElement } from "./mediaElement";
import { adjacentRow, heldSeekTime, jumpPlan, navigateRowTarget, neighbouringClip, nextLoopClip, pendingSeekPlan, uncarriedTime, type Direction, type PendingTimeSeek, type SeekPosition } from "./navigation";
import type { AngleStart, PlayerCell } from "./playerState";
import { clampToRange, validDuration, validTime } from "./playerTime";

export interface PlayerNavigation {
  navigateRow(direction: Direction, angleStart?: AngleStart, options?: { allowWrap?: boolean }): boolean;
  stepAngleOrRow(direction: Direction, options?: { allowWrap?: boolean }): boolean;
  stepClip(direction: Direction): boolean;
  jumpBySeconds(seconds: number): boolean;
  carryTimeSeek(direction: Direction, seconds: number, position: SeekPosition): boolean;
  applyPendingTimeSeek(): void;
  /** The time jump waiting for a row's clip to load, or null. */
  pendingTimeSeek(): PendingTimeSeek | null;
  /** Sets the time jump to apply when that row's clip has loaded (the playlist cursor's moves). */
  setPendingTimeSeek(seek: PendingTimeSeek | null): void;
  handleTimeUpdate(): void;
  handleClipEnded(): void;
}

export function createPlayerNavigation(cell: PlayerCell, media: MediaElement, restartClip: () => void, keys: () => ArrowKeyHolds): PlayerNavigation {
  const { update, selection, video, review, playlist } = cell;
  let pendingTimeSeek: PendingTimeSeek | null = null;

  /** Selects a row with an angle; a move to another row scrolls the table to it. */
  function selectForPlayback(row: ReviewRow, angle: string): void {
    const isOtherRow = review.state()?.selectedRowId !== row.id;
    update({ selectedAngle: angle });
    review.selectRowForPlayback(row.id, isOtherRow);
  }

  function navigateRow(direction: Direction, angleStart: AngleStart = "first", options: { allowWrap?: boolean } = {}): boolean {
    const allowWrap = options.allowWrap ?? true;
    if (playlist().isActive()) return playlist().navigate(direction, allowWrap, { allAnglesStart: angleStart });
    const current = selection();
    const target = navigateRowTarget(current.navigationRows, current.selectedRowId, direction, allowWrap);
    if (!target) return false;
    selectForPlayback(target, angleStart === "last" ? lastAngleOfRow(target, current.enabledSet) : firstAngleOfRow(target, current.enabledSet));
    return true;
  }

  function stepAngleOrRow(direction: Direction, options: { allowWrap?: boolean } = {}): boolean {
    const current = selection();
    if (!current.selectedRow || !current.selectedClip) return navigateRow(direction, direction > 0 ? "first" : "last", options);
    const ordered = orderedClipsForAngles(current.selectedRow, current.enabledSet);
    const neighbour = neighbouringClip(ordered, current.selectedClip.path, direction);
    if (neighbour) {
      update({ selectedAngle: neighbour.angle });
      return true;
    }
    return navigateRow(direction, direction > 0 ? "first" : "last", options);
  }

  function stepClip(direction: Direction): boolean {
    return cell.state().navigationMode === "time" ? stepAngleOrRow(direction, { allowWrap: true }) : navigateRow(direction, "first", { allowWrap: true });
  }

  function jumpBySeconds(seconds: number): boolean {
    const element = video();
    const current = selection();
    if (!element || !current.url || !current.selectedRow || !Number.isFinite(seconds) || seconds === 0) return false;
    const duration = validDuration(element.duration);
    const plan = jumpPlan(validTime(element.currentTime), duration, seconds);
    switch (plan.kind) {
      case "set":
        media.setTime(element, plan.time);
        return true;
      case "carry":
        if (!carryTimeSeek(plan.direction, plan.seconds, plan.position)) media.setTime(element, uncarriedTime(plan, duration));
        return true;
      default: {
        const unknownPlan: never = plan;
        return unknownPlan;
      }
    }
  }

  function carryTimeSeek(direction: Direction, seconds: number, position: SeekPosition): boolean {
    if (playlist().isActive()) return playlist().navigate(direction, false, { timeSeek: { seconds, position } });
    const current = selection();
    const row = adjacentRow(current.navigationRows, current.selectedRowId, direction);
    if (!row) return false;
    pendingTimeSeek = { rowId: row.id, position, seconds };
    const angle = cell.state().selectedAngle || current.selectedClip?.angle || "";
    selectForPlayback(row, effectiveAngleForRow(row, angle, current.enabledSet));
    return true;
  }

  function applyPendingTimeSeek(): void {
    const element = video();
    const current = selection();
    const seek = pendingTimeSeek;
    if (!seek || !element || seek.rowId !== current.selectedRowId) return;
    const duration = validDuration(element.duration);
    if (duration <= 0) return;
    pendingTimeSeek = null;
    const plan = pendingSeekPlan(seek, duration);
    if (plan.kind === "carry" && carryTimeSeek(plan.direction, plan.seconds, plan.position)) return;
    const time = plan.kind === "set" ? plan.time : heldSeekTime(seek, duration);
    media.setTime(element, clampToRange(time, current.range));
  }

  function handleClipEnded(): void {
    keys().cancelArrowKeyPresses();
    media.refreshPlaybackTime();
    if (!advanceAtClipEnd()) update({ isPlaying: false, playbackStatus: "Paused" });
  }

  function handleTimeUpdate(): void {
    media.refreshPlaybackTime();
    holdVirtualRange();
  }

  function holdVirtualRange(): void {
    const element = video();
    const current = selection();
    const range = current.range;
    if (!element || !current.url || !range || keys().isArrowHoldActive()) return;
    const time = element.currentTime;
    if (time < range.startSeconds - virtualRangeToleranceSeconds) {
      media.setTime(element, range.startSeconds);
      return;
    }
    if (time < range.endSeconds - virtualRangeToleranceSeconds) return;
    keys().cancelArrowKeyPresses();
    media.setTime(element, range.endSeconds);
    const advanced = advanceAtClipEnd();
    const after = selection();
    const stayed = after.selectedRowId === current.selectedRowId && after.selectedClipPath === current.selectedClipPath;
    if (!advanced || (!cell.state().isLoopCurrentClipEnabled && stayed)) {
      element.pause();
      update({ isPlaying: false, playbackStatus: "Paused" });
    }
  }

  function advanceAtClipEnd(): boolean {
    if (cell.state().isLoopCurrentClipEnabled) return loopToNextAngle();
    const playlistSelected = (review.state()?.activePlaylistId ?? "") !== "";
    return stepAngleOrRow(1, { allowWrap: !playlistSelected && !playlist().isActive() });
  }

  function loopToNextAngle(): boolean {
    const current = selection();
    if (!current.selectedRow || !current.selectedClip) return false;
    const ordered = orderedClipsForAngles(current.selectedRow, current.enabledSet);
    const next = nextLoopClip(ordered, current.selectedClip.path);
    if (!next) return false;
    if (next.path === current.selectedClip.path) restartClip();
    else update({ selectedAngle: next.angle });
    return true;
  }

  return {
    navigateRow,
    stepAngleOrRow,
    stepClip,
    jumpBySeconds,
    carryTimeSeek,
    applyPendingTimeSeek,
    pendingTimeSeek: () => pendingTimeSeek,
    setPendingTimeSeek(seek) {
      pendingTimeSeek = seek;
    },
    handleTimeUpdate,
    handleClipEnded,
  };
}
