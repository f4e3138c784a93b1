// The arrow keys of the player: which keys they are, the jump of a tap in Time mode and the
// status text of a hold.
import { forwardSeekSeconds } from "./constants";

export type ArrowKey = "ArrowRight" | "ArrowLeft" | "ArrowDown" | "ArrowUp";

export function arrowKeyOf(key: string): ArrowKey | null {
  return key === "ArrowRight" || key === "ArrowLeft" || key === "ArrowDown" || key === "ArrowUp" ? key : null;
}

/** The time jump of a tap in Time mode. */
export function arrowSeekSeconds(key: string): number {
  switch (key) {
    case "ArrowRight":
      return forwardSeekSeconds;
    case "ArrowLeft":
      return -40;
    case "ArrowUp":
      return -10;
    default:
      return 0;
  }
}

export function holdStatusText(key: string): string {
  switch (key) {
    case "ArrowRight":
      return "Fast forward";
    case "ArrowLeft":
      return "Fast reverse";
    case "ArrowDown":
      return "Slow forward";
    default:
      return "Slow reverse";
  }
}
