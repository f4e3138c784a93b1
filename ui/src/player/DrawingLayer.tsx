// Freehand strokes over the paused picture, held in a 1000-unit view box stretched over the
// letterboxed picture, and the drawing toolbar.
import { strokePathData } from "./drawing";
import type { Drawing } from "./useDrawing";

export function DrawingLayer({ drawing }: { drawing: Drawing }) {
  const { box, strokes, activeStroke, isLive, isDrawingMode, hasDrawings } = drawing;
  return (
    <>
      <svg
        className={isLive ? "telestration-layer active" : "telestration-layer"}
        style={{ left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` }}
        viewBox="0 0 1000 1000"
        preserveAspectRatio="none"
        aria-hidden="true"
        onPointerDown={drawing.onPointerDown}
        onPointerMove={drawing.onPointerMove}
        onPointerUp={drawing.onPointerEnd}
        onPointerCancel={drawing.onPointerEnd}
        onPointerLeave={drawing.onPointerEnd}
      >
        {strokes.map((stroke) => (
          <path key={stroke.id} className="telestration-stroke" d={strokePathData(stroke.points)} />
        ))}
        {activeStroke ? <path key={activeStroke.id} className="telestration-stroke" d={strokePathData(activeStroke.points)} /> : null}
      </svg>
      {isDrawingMode ? (
        <div className="telestration-toolbar" aria-label="Drawing tools">
          <span className="telestration-caption">Draw</span>
          <button
            type="button"
            className="telestration-tool-button"
            aria-label="Undo last drawing stroke"
            title="Undo last stroke"
            disabled={strokes.length === 0}
            onClick={drawing.undo}
          >
            Undo
          </button>
          <button
            type="button"
            className="telestration-tool-button"
            aria-label="Clear drawings"
            title="Clear drawings"
            disabled={!hasDrawings}
            onClick={drawing.clear}
          >
            Clear
          </button>
        </div>
      ) : null}
    </>
  );
}
