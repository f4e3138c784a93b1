// Where the row actions popover stands: below its toggle when it fits, else above it, always 8
// pixels inside the window, its right edge lined up with the toggle's when there is room.

export type RowPopoverMode = "menu" | "note";

export interface ToggleBox {
  top: number;
  bottom: number;
  right: number;
}

export interface BoxSize {
  width: number;
  height: number;
}

export interface PopoverPosition {
  top: number;
  left: number;
}

const windowMargin = 8;
const toggleGap = 6;

/** 200 pixels as a menu, 320 as a note, never wider than the window less 16 pixels. */
export function rowPopoverWidth(mode: RowPopoverMode, windowWidth: number): number {
  return Math.min(mode === "note" ? 320 : 200, windowWidth - 2 * windowMargin);
}

/** The popover's fixed position in window coordinates. */
export function rowPopoverPosition(toggle: ToggleBox, popover: BoxSize, window: BoxSize): PopoverPosition {
  const below = toggle.bottom + toggleGap;
  let top = below + popover.height <= window.height - windowMargin ? below : toggle.top - popover.height - toggleGap;
  top = Math.max(windowMargin, Math.min(top, window.height - popover.height - windowMargin));
  const left = Math.max(windowMargin, Math.min(toggle.right - popover.width, window.width - popover.width - windowMargin));
  return { top, left };
}
