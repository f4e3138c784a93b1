// The camera-angle menu of the player's right controls: the playing angle and the enabled
// count on the trigger, one checkbox per detected angle in the menu.
import type { RefObject } from "react";
import { UiIcon } from "../primitives/UiIcon";

export interface AngleChecklistProps {
  angleChecklistRef: RefObject<HTMLDivElement | null>;
  detectedAngles: readonly string[];
  enabledAngleSet: ReadonlySet<string>;
  displayedAngle: string;
  enabledAngleSummary: string;
  angleSelectorLabel: string;
  isOpen: boolean;
  onToggleOpen: () => void;
  onToggleAngle: (angle: string) => void;
}

export function AngleChecklist({
  angleChecklistRef,
  detectedAngles,
  enabledAngleSet,
  displayedAngle,
  enabledAngleSummary,
  angleSelectorLabel,
  isOpen,
  onToggleOpen,
  onToggleAngle,
}: AngleChecklistProps) {
  const enabledCount = detectedAngles.filter((angle) => enabledAngleSet.has(angle)).length;
  return (
    <div className="angle-checklist" ref={angleChecklistRef}>
      <button
        type="button"
        className={isOpen ? "angle-checklist-trigger open" : "angle-checklist-trigger"}
        aria-expanded={isOpen}
        aria-haspopup="true"
        title={angleSelectorLabel}
        onClick={onToggleOpen}
      >
        <span className="angle-checklist-current">{displayedAngle}</span>
        <span className="angle-checklist-summary">{enabledAngleSummary}</span>
        <UiIcon name="chevron" />
      </button>
      {isOpen ? (
        <div className="angle-checklist-menu ui-menu" role="menu" aria-label="Enabled playback angles">
          {detectedAngles.map((angle) => {
            const enabled = enabledAngleSet.has(angle);
            const isLast = enabled && enabledCount <= 1;
            return (
              <label key={angle} className={isLast ? "angle-checklist-option disabled" : "angle-checklist-option"}>
                <input type="checkbox" checked={enabled} disabled={isLast} onChange={() => onToggleAngle(angle)} />
                <span>{angle}</span>
              </label>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
