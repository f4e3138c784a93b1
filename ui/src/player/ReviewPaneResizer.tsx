// The handle between the player and the review toolbar: drag to size the video area,
// double-click to reset it.
import type { PointerEvent as ReactPointerEvent } from "react";

export interface ReviewPaneResizerProps {
  isResizing: boolean;
  onPointerDown: (event: ReactPointerEvent<HTMLButtonElement>) => void;
  onReset: () => void;
}

export function ReviewPaneResizer({ isResizing, onPointerDown, onReset }: ReviewPaneResizerProps) {
  return (
    <div className="review-pane-resizer">
      <button
        type="button"
        className={isResizing ? "review-pane-resize-handle resizing" : "review-pane-resize-handle"}
        aria-label="Drag to resize the video and review table"
        title="Drag to resize video and review table. Double-click to reset."
        onPointerDown={onPointerDown}
        onDoubleClick={onReset}
      >
        <span className="review-pane-resize-grip" aria-hidden="true" />
      </button>
    </div>
  );
}
