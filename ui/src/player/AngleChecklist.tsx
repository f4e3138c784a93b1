// The camera-angle menu of the player's right controls: the playing angle and the enabled
// count on the trigger, one checkbox per detected angle in the menu. Its open state is the
// player's (a newly opened game closes it); it behaves as every menu of the page does: opening
// it closes another open menu, a press outside or Escape closes it, Escape with the focus back
// on its button.
import { useCallback, useId, useRef, type RefObject } from "react";
import { MenuPanel, useDismissOutside, useOnlyOpenMenu, type Menu } from "../primitives/Menu";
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
  const buttonRef = useRef<HTMLButtonElement | null>(null);
  const panelRef = useRef<HTMLDivElement | null>(null);
  const panelId = useId();
  const latest = useRef({ isOpen, onToggleOpen });
  latest.current = { isOpen, onToggleOpen };
  const close = useCallback((returnFocus = false) => {
    if (latest.current.isOpen) latest.current.onToggleOpen();
    if (returnFocus) buttonRef.current?.focus({ preventScroll: true });
  }, []);
  useOnlyOpenMenu(isOpen, close);
  useDismissOutside(isOpen, [buttonRef, panelRef], close);
  const menu: Menu<HTMLButtonElement> = {
    isOpen,
    close,
    buttonRef,
    panelRef,
    panelId,
    buttonProps: {
      "aria-expanded": isOpen,
      "aria-controls": isOpen ? panelId : undefined,
      "aria-disabled": undefined,
      onClick: onToggleOpen,
      onKeyDown: (event) => {
        if (event.key === "Escape" && isOpen) {
          event.preventDefault();
          event.stopPropagation();
          close();
        }
      },
    },
  };
  return (
    <div className="angle-checklist" ref={angleChecklistRef}>
      <button
        ref={buttonRef}
        type="button"
        className={isOpen ? "angle-checklist-trigger open" : "angle-checklist-trigger"}
        aria-haspopup="true"
        title={angleSelectorLabel}
        {...menu.buttonProps}
      >
        <span className="angle-checklist-current">{displayedAngle}</span>
        <span className="angle-checklist-summary">{enabledAngleSummary}</span>
        <UiIcon name="chevron" />
      </button>
      <MenuPanel menu={menu as unknown as Menu} align="end" className="angle-checklist-menu ui-menu" role="menu" aria-label="Enabled playback angles">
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
      </MenuPanel>
    </div>
  );
}
