// The camera angles of the open game: which are enabled (remembered per game folder), the one
// chosen for playback, kept valid for the selected row, and the angle checklist.
import type { ClipFile } from "../records/clipFile";
import { anglesOfClips, effectiveAngleForRow, enabledAngleSet, enabledAnglesForGame, firstAngleOfRow, lastAngleOfRow, saveEnabledAngles, toggledAngles } from "./angles";
import type { PlayerCell } from "./playerState";
import type { ReviewRow } from "../records/reviewRow";

export interface PlayerAngles {
  loadEnabledAngles(gameFolder: string, detected: readonly string[]): void;
  toggleAngle(angle: string): void;
  /** Replaces the chosen angle by the one the selected row can play, when that differs. */
  keepSelectedAngleValid(): void;
  toggleAngleChecklist(): void;
  closeAngleChecklist(): void;
  /** The angles among the open game's clips. */
  detectedAngles(): string[];
  enabledAnglesForGame(gameFolder: string, clips: readonly ClipFile[]): string[];
  firstAngleOfRow(row: ReviewRow, enabledAngles: readonly string[]): string;
  lastAngleOfRow(row: ReviewRow, enabledAngles: readonly string[]): string;
}

export function createPlayerAngles(cell: PlayerCell): PlayerAngles {
  const { update, selection, review, storage } = cell;

  function loadEnabledAngles(gameFolder: string, detected: readonly string[]): void {
    const enabled = enabledAnglesForGame(gameFolder, detected, storage);
    const current = cell.state().enabledAngles;
    update({ enabledAngles: sameList(enabled, current) ? current : enabled, isAngleChecklistOpen: false });
  }

  function detectedAngles(): string[] {
    return anglesOfClips(review.state()?.loadedGame.clips ?? []);
  }

  function toggleAngle(angle: string): void {
    const detected = detectedAngles();
    const { enabledAngles } = cell.state();
    const next = toggledAngles(enabledAngles, detected, angle);
    if (next === enabledAngles) return;
    const switchedOff = enabledAngles.includes(angle) && !next.includes(angle);
    update({ enabledAngles: [...next] });
    saveEnabledAngles(review.state()?.loadedGame.gameFolder ?? "", next, detected, storage);
    if (switchedOff && cell.state().selectedAngle === angle) {
      const row = selection().selectedRow;
      update({ selectedAngle: effectiveAngleForRow(row, "", enabledAngleSet(next)) });
    }
  }

  function keepSelectedAngleValid(): void {
    const current = selection();
    if (!current.selectedRow) return;
    const { selectedAngle } = cell.state();
    const effective = effectiveAngleForRow(current.selectedRow, selectedAngle, current.enabledSet);
    if (effective !== selectedAngle) update({ selectedAngle: effective });
  }

  return {
    loadEnabledAngles,
    toggleAngle,
    keepSelectedAngleValid,
    toggleAngleChecklist: () => update({ isAngleChecklistOpen: !cell.state().isAngleChecklistOpen }),
    closeAngleChecklist: () => update({ isAngleChecklistOpen: false }),
    detectedAngles,
    enabledAnglesForGame: (gameFolder, clips) => enabledAnglesForGame(gameFolder, anglesOfClips(clips), storage),
    firstAngleOfRow: (row, enabled) => firstAngleOfRow(row, enabledAngleSet(enabled)),
    lastAngleOfRow: (row, enabled) => lastAngleOfRow(row, enabledAngleSet(enabled)),
  };
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((entry, index) => entry === b[index]);
}
