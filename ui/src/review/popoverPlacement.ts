// Where the row actions popover stands: below its toggle when it fits, else above it, always 8
// pixels inside the window, its right edge lined up with the toggle's when there is room.
import { menuPosition, menuWindowMargin, type BoxSize, type MenuPosition } from "../primitives/menuPlacement";

export type RowPopoverMode = "menu" | "note";

export interface ToggleBox {
  top: number;
  bottom: number;
  right: number;
}

export type { BoxSize };
export type PopoverPosition = MenuPosition;

/** 200 pixels as a menu, 320 as a note, never wider than the window less 16 pixels. */
export function rowPopoverWidth(mode: RowPopoverMode, windowWidth: number): number {
  return Math.min(mode === "note" ? 320 : 200, windowWidth - 2 * menuWindowMargin);
}

/** The popover's fixed position in window coordinates. */
export function rowPopoverPosition(toggle: ToggleBox, popover: BoxSize, window: BoxSize): PopoverPosition {
  return menuPosition({ top: toggle.top, bottom: toggle.bottom, left: toggle.right, right: toggle.right }, popover, window, "end");
}
