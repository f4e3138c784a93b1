// Where a menu's panel stands beside the control that opened it: below the control when it fits,
// else above it, always 8 pixels inside the window. Horizontally it lines up with the control's
// start or end edge, as far as the window allows.

export type MenuAlign = "start" | "end";

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export interface BoxSize {
  width: number;
  height: number;
}

export interface MenuPosition {
  top: number;
  left: number;
}

/** Distance kept between a panel and the window's edges. */
export const menuWindowMargin = 8;
const anchorGap = 6;

/** The tallest a panel may be in a window of this height; a taller one scrolls inside itself. */
export function menuMaxHeight(windowHeight: number): number {
  return Math.max(0, windowHeight - 2 * menuWindowMargin);
}

/** The panel's fixed position in window coordinates. */
export function menuPosition(anchor: AnchorBox, panel: BoxSize, window: BoxSize, align: MenuAlign): MenuPosition {
  const below = anchor.bottom + anchorGap;
  let top = below + panel.height <= window.height - menuWindowMargin ? below : anchor.top - panel.height - anchorGap;
  top = Math.max(menuWindowMargin, Math.min(top, window.height - panel.height - menuWindowMargin));
  const wanted = align === "end" ? anchor.right - panel.width : anchor.left;
  const left = Math.max(menuWindowMargin, Math.min(wanted, window.width - panel.width - menuWindowMargin));
  return { top, left };
}
