// Mark In, Mark Out, Save Clip and Clear at the bottom of the player.

export interface VirtualClipToolbarProps {
  canMark: boolean;
  canSave: boolean;
  markInLabel: string;
  markOutLabel: string;
  status: string;
  onMarkIn: () => void;
  onMarkOut: () => void;
  onSave: () => void;
  onClear: () => void;
}

export function VirtualClipToolbar({ canMark, canSave, markInLabel, markOutLabel, status, onMarkIn, onMarkOut, onSave, onClear }: VirtualClipToolbarProps) {
  return (
    <div className="virtual-clip-toolbar" data-tour-id="virtual-clip-controls" role="group" aria-label="Manual virtual clip controls">
      <span className="virtual-clip-label">Trim clip</span>
      <div className="virtual-clip-mark">
        <button
          type="button"
          className="virtual-clip-button"
          title="Mark the current video time as the virtual clip start"
          disabled={!canMark}
          onClick={onMarkIn}
        >
          Mark In
        </button>
        <span className="virtual-clip-mark-time">{markInLabel}</span>
      </div>
      <div className="virtual-clip-mark">
        <button
          type="button"
          className="virtual-clip-button"
          title="Mark the current video time as the virtual clip end"
          disabled={!canMark}
          onClick={onMarkOut}
        >
          Mark Out
        </button>
        <span className="virtual-clip-mark-time">{markOutLabel}</span>
      </div>
      <button type="button" className="virtual-clip-button primary" title="Save this marked segment as a virtual clip" disabled={!canSave} onClick={onSave}>
        Save Clip
      </button>
      <button type="button" className="virtual-clip-button" title="Clear virtual clip markers" disabled={!canMark} onClick={onClear}>
        Clear
      </button>
      {status ? (
        <span className="virtual-clip-status" aria-live="polite">
          {status}
        </span>
      ) : null}
    </div>
  );
}
