// The one modal dialog frame: a backdrop, a labelled frame that keeps the keyboard inside
// (Tab and Shift+Tab cycle, Escape asks to close), initial focus inside, and the focus given
// back to where it was when the dialog goes away.
import { useEffect, useRef } from "react";
import type { FormEvent, KeyboardEvent, MouseEvent, ReactNode, RefObject } from "react";

export interface DialogProps {
  /** The id of the element holding the dialog's title; it names the dialog. */
  titleId: string;
  /** Class names of the frame beside the shared `ui-dialog`. */
  className: string;
  /** Class names of the backdrop beside the shared `app-info-backdrop`. */
  backdropClassName?: string;
  /** Asked for by Escape (and by a click on the backdrop when `closeOnBackdrop`). */
  onClose(): void;
  /** While true the dialog refuses to close: Escape and the backdrop do nothing. */
  isBusy?: boolean;
  closeOnBackdrop?: boolean;
  /** Gets the focus when the dialog opens; the frame itself when not given. */
  initialFocusRef?: RefObject<HTMLElement | null>;
  /** When given, the frame is a form that submits through it. */
  onSubmit?(event: FormEvent<HTMLFormElement>): void;
  /** An explicit label for finding the dialog; the title still names it. */
  "aria-label"?: string;
  /** The guided tour's anchor on the frame (`data-tour-id`). */
  tourId?: string;
  children: ReactNode;
}

const focusableSelector =
  "a[href], button, input, select, textarea, summary, [tabindex]:not([tabindex='-1'])";

/** The controls Tab can reach inside the frame, in document order. */
function tabStops(frame: HTMLElement): HTMLElement[] {
  return Array.from(frame.querySelectorAll<HTMLElement>(focusableSelector)).filter((element) => {
    if ((element as HTMLButtonElement).disabled) return false;
    if (element instanceof HTMLInputElement && element.type === "hidden") return false;
    const closedDetails = element.closest("details:not([open])");
    if (closedDetails && !(element.tagName === "SUMMARY" && element.parentElement === closedDetails)) return false;
    if (element.closest("fieldset:disabled")) return false;
    return element.style.display !== "none";
  });
}

/** Moves the focus around the ends of the frame's tab stops; true when it did. */
function wrapFocus(frame: HTMLElement, backwards: boolean, active: Element | null): boolean {
  const stops = tabStops(frame);
  if (stops.length === 0) {
    frame.focus();
    return true;
  }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const outside = active === frame || active === null || !frame.contains(active);
  if (backwards && (active === first || outside)) {
    last.focus();
    return true;
  }
  if (!backwards && (active === last || outside)) {
    first.focus();
    return true;
  }
  return false;
}

export function Dialog({
  titleId,
  className,
  backdropClassName,
  onClose,
  isBusy = false,
  closeOnBackdrop = false,
  initialFocusRef,
  onSubmit,
  "aria-label": ariaLabel,
  tourId,
  children,
}: DialogProps) {
  const frameRef = useRef<HTMLElement | null>(null);
  const latest = useRef({ onClose, isBusy });
  latest.current = { onClose, isBusy };

  const requestClose = () => {
    if (!latest.current.isBusy) latest.current.onClose();
  };

  // Focus inside on opening, back to the previous element on closing.
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (initialFocusRef?.current ?? frameRef.current)?.focus();
    return () => {
      if (previous?.isConnected) previous.focus();
    };
    // The initial focus is taken once, when the dialog opens.
  }, []);

  // Keys pressed inside never reach the window (see onKeyDown); these come from outside the
  // frame, for instance after the focus left for the page body: Escape still closes and Tab
  // comes back inside.
  useEffect(() => {
    const onWindowKeyDown = (event: globalThis.KeyboardEvent) => {
      const frame = frameRef.current;
      if (!frame || (event.target instanceof Node && frame.contains(event.target))) return;
      if (event.key === "Escape") {
        requestClose();
      } else if (event.key === "Tab" && wrapFocus(frame, event.shiftKey, document.activeElement)) {
        event.preventDefault();
      }
    };
    window.addEventListener("keydown", onWindowKeyDown);
    return () => window.removeEventListener("keydown", onWindowKeyDown);
    // requestClose reads the latest props through a ref.
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    // A modal dialog owns the keyboard: the page's shortcuts never see these keys.
    event.stopPropagation();
    if (event.key === "Escape") {
      requestClose();
      return;
    }
    if (event.key !== "Tab" || !frameRef.current) return;
    if (wrapFocus(frameRef.current, event.shiftKey, document.activeElement)) event.preventDefault();
  };

  const onBackdropMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (closeOnBackdrop && event.target === event.currentTarget) requestClose();
  };

  const frameProps = {
    className: `ui-dialog ${className}`,
    role: "dialog",
    "aria-modal": true,
    "aria-labelledby": titleId,
    "aria-label": ariaLabel,
    "data-tour-id": tourId,
    tabIndex: -1,
    onKeyDown,
    onKeyUp: (event: KeyboardEvent<HTMLElement>) => event.stopPropagation(),
  } as const;

  return (
    <div
      className={backdropClassName ? `app-info-backdrop ${backdropClassName}` : "app-info-backdrop"}
      role="presentation"
      onMouseDown={onBackdropMouseDown}
    >
      {onSubmit ? (
        <form ref={frameRef as RefObject<HTMLFormElement | null>} onSubmit={onSubmit} {...frameProps}>
          {children}
        </form>
      ) : (
        <div ref={frameRef as RefObject<HTMLDivElement | null>} {...frameProps}>
          {children}
        </div>
      )}
    </div>
  );
}
