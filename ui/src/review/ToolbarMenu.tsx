// A disclosure menu of the review toolbar: a details element whose summary opens and closes it.
// Escape closes it and gives the focus back to the summary; a pointer press outside it, or the
// focus moving elsewhere on the page, closes it too. Its panel is rendered only while it is open.
import { useEffect, useRef, useState } from "react";
import type { FocusEvent, KeyboardEvent, MouseEvent, ReactNode } from "react";

export interface ToolbarMenuProps {
  className: string;
  /** Tooltip of the summary. */
  title: string;
  summary: ReactNode;
  /** Accessible name of the summary when its text is not enough. */
  summaryLabel?: string;
  /** A disabled menu's summary is marked disabled and a click does not open it. */
  disabled?: boolean;
  tourId?: string;
  /** The panel; `close` shuts the menu without moving the focus. */
  children: (close: () => void) => ReactNode;
}

export function ToolbarMenu({ className, title, summary, summaryLabel, disabled = false, tourId, children }: ToolbarMenuProps) {
  const [isOpen, setIsOpen] = useState(false);
  const detailsRef = useRef<HTMLDetailsElement>(null);
  const summaryRef = useRef<HTMLElement>(null);
  const open = isOpen && !disabled;

  // A menu that becomes unavailable while open stays shut when it comes back.
  useEffect(() => {
    if (disabled) setIsOpen(false);
  }, [disabled]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!detailsRef.current?.contains(event.target as Node | null)) setIsOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown);
    return () => document.removeEventListener("pointerdown", onPointerDown);
  }, [open]);

  const close = () => setIsOpen(false);
  const onSummaryClick = (event: MouseEvent<HTMLElement>) => {
    // The open state is ours, not the element's: the details only mirror it.
    event.preventDefault();
    if (!disabled) setIsOpen((wasOpen) => !wasOpen);
  };
  // Enter and Space toggle the menu here rather than through the click they would cause, so a
  // held key does not flap it open and shut.
  const onSummaryKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    if (!disabled && !event.repeat) setIsOpen((wasOpen) => !wasOpen);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDetailsElement>) => {
    if (event.key !== "Escape" || !open) return;
    event.stopPropagation();
    setIsOpen(false);
    summaryRef.current?.focus();
  };
  const onBlur = (event: FocusEvent<HTMLDetailsElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next !== null && !detailsRef.current?.contains(next)) setIsOpen(false);
  };

  return (
    <details ref={detailsRef} className={className} open={open} data-tour-id={tourId} onKeyDown={onKeyDown} onBlur={onBlur}>
      <summary
        ref={summaryRef}
        title={title}
        aria-label={summaryLabel}
        aria-disabled={disabled || undefined}
        onClick={onSummaryClick}
        onKeyDown={onSummaryKeyDown}
      >
        {summary}
      </summary>
      {open && children(close)}
    </details>
  );
}
