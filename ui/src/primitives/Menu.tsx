// The page's one menu behaviour: a control that opens a panel of choices.
// - At most one menu is open on the page: opening one closes the one open before.
// - A pointer press or the focus landing outside the control and its panel closes the menu.
// - Escape closes it and gives the focus back to its control.
// - The panel is drawn at the level of the document body with a fixed position, so no scrolling
//   list clips it and no sticky table header covers it; it opens below its control when it fits,
//   else above, stays inside the window, and scrolls inside itself when taller than the window.
// - Keys pressed in the panel belong to the menu and do not reach the table or the player.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties, HTMLAttributes, KeyboardEvent, MouseEvent, ReactNode, RefObject } from "react";
import { createPortal } from "react-dom";
import { menuMaxHeight, menuPosition, type MenuAlign, type MenuPosition } from "./menuPlacement";

interface OpenMenu {
  close(): void;
}

let openMenu: OpenMenu | null = null;

/** While `isOpen`, the menu is the page's only open one: opening it closes the one open before. */
export function useOnlyOpenMenu(isOpen: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!isOpen) return;
    const entry: OpenMenu = { close: () => closeRef.current() };
    const previous = openMenu;
    openMenu = entry;
    if (previous !== null) previous.close();
    return () => {
      if (openMenu === entry) openMenu = null;
    };
  }, [isOpen]);
}

export interface DismissOptions {
  /** Scrolling anywhere outside the parts dismisses too. */
  onScroll?: boolean;
}

/**
 * While `isOpen`, a pointer press or the focus landing anywhere outside the given parts (the
 * menu's control and its panel) calls `onDismiss`.
 */
export function useDismissOutside(
  isOpen: boolean,
  parts: readonly RefObject<HTMLElement | null>[],
  onDismiss: () => void,
  { onScroll = false }: DismissOptions = {},
): void {
  const latest = useRef({ parts, onDismiss });
  latest.current = { parts, onDismiss };
  useEffect(() => {
    if (!isOpen) return;
    // Where things stood when the menu opened: a scroll event the engine delivers late, for a
    // scroll made before the menu opened (the table following the playing row, say), finds its
    // element where it was and dismisses nothing.
    const positions = new Map<EventTarget, string>();
    for (const scroller of scrollersAround(latest.current.parts)) positions.set(scroller, scrollPosition(scroller));
    const onOutside = (event: Event) => {
      const target = event.target;
      const inside = target instanceof Node && latest.current.parts.some((part) => part.current?.contains(target) === true);
      if (inside) return;
      if (event.type === "scroll" && target !== null && positions.get(target) === scrollPosition(target)) return;
      latest.current.onDismiss();
    };
    const kinds = onScroll ? ["pointerdown", "focusin", "scroll"] : ["pointerdown", "focusin"];
    for (const kind of kinds) document.addEventListener(kind, onOutside, true);
    return () => {
      for (const kind of kinds) document.removeEventListener(kind, onOutside, true);
    };
  }, [isOpen, onScroll]);
}

/** The elements whose scrolling can move the given parts: their ancestors and the document. */
function scrollersAround(parts: readonly RefObject<HTMLElement | null>[]): EventTarget[] {
  const found = new Set<EventTarget>([document]);
  for (const part of parts) {
    for (let element = part.current?.parentElement ?? null; element; element = element.parentElement) found.add(element);
  }
  return [...found];
}

function scrollPosition(target: EventTarget): string {
  if (target === document) return `${window.scrollX},${window.scrollY}`;
  return target instanceof Element ? `${target.scrollLeft},${target.scrollTop}` : "";
}

const tabStopSelector = "a[href], button, input, select, textarea, summary, [tabindex]:not([tabindex='-1'])";

/** The controls of a panel that Tab can reach, in document order. */
function panelTabStops(panel: HTMLElement | null): HTMLElement[] {
  if (!panel) return [];
  return [...panel.querySelectorAll<HTMLElement>(tabStopSelector)].filter(
    (element) => !(element as HTMLButtonElement).disabled && !(element instanceof HTMLInputElement && element.type === "hidden"),
  );
}

export interface MenuButtonProps {
  "aria-expanded": boolean;
  "aria-controls": string | undefined;
  "aria-disabled": true | undefined;
  onClick: (event: MouseEvent<HTMLElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}

export interface Menu<Control extends HTMLElement = HTMLElement> {
  isOpen: boolean;
  /** Closes the menu; with `returnFocus` its control gets the focus back. */
  close: (returnFocus?: boolean) => void;
  /** For the element that opens the menu (a button or a disclosure's summary). */
  buttonRef: RefObject<Control | null>;
  buttonProps: MenuButtonProps;
  panelRef: RefObject<HTMLDivElement | null>;
  panelId: string;
}

export interface MenuOptions {
  /** A disabled menu's control is marked disabled, does not open, and an open menu closes. */
  disabled?: boolean;
}

/**
 * The state and keyboard of one menu. Its control takes `buttonRef` and `buttonProps`; the panel
 * is drawn with `MenuPanel`. A click, Enter or Space on the control opens and closes the menu (a
 * held key does not flap it); Tab from the control of an open menu goes into the panel.
 */
export function useMenu<Control extends HTMLElement = HTMLElement>({ disabled = false }: MenuOptions = {}): Menu<Control> {
  const [isOpenState, setIsOpen] = useState(false);
  const isOpen = isOpenState && !disabled;
  const buttonRef = useRef<Control | null>(null);
  const panelRef = useRef<HTMLDivElement | null>(null);
  const panelId = useId();

  const close = useCallback((returnFocus = false) => {
    setIsOpen(false);
    if (returnFocus) buttonRef.current?.focus({ preventScroll: true });
  }, []);

  // A menu that becomes unavailable while open stays shut when it comes back.
  useEffect(() => {
    if (disabled) setIsOpen(false);
  }, [disabled]);

  useOnlyOpenMenu(isOpen, close);
  useDismissOutside(isOpen, [buttonRef, panelRef], close);

  const toggle = () => {
    if (!disabled) setIsOpen((wasOpen) => !wasOpen);
  };
  const buttonProps: MenuButtonProps = {
    "aria-expanded": isOpen,
    "aria-controls": isOpen ? panelId : undefined,
    "aria-disabled": disabled || undefined,
    onClick: (event) => {
      // The open state is ours: a disclosure's summary only mirrors it.
      event.preventDefault();
      toggle();
    },
    onKeyDown: (event) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        if (!event.repeat) toggle();
      } else if (event.key === "Escape" && isOpen) {
        event.preventDefault();
        event.stopPropagation();
        close();
      } else if (event.key === "Tab" && !event.shiftKey && isOpen) {
        const first = panelTabStops(panelRef.current)[0];
        if (first) {
          event.preventDefault();
          first.focus({ preventScroll: true });
        }
      }
    },
  };
  return { isOpen, close, buttonRef, buttonProps, panelRef, panelId };
}

export interface MenuPanelProps extends Omit<HTMLAttributes<HTMLDivElement>, "id"> {
  menu: Menu;
  /** The control's edge the panel lines up with: its left edge ("start") or its right edge ("end"). */
  align?: MenuAlign;
  children: ReactNode;
}

/** The panel of an open menu, drawn over the page beside its control; nothing while closed. */
export function MenuPanel({ menu, ...props }: MenuPanelProps) {
  if (!menu.isOpen) return null;
  return createPortal(<PlacedPanel menu={menu} {...props} />, document.body);
}

function PlacedPanel({ menu, align = "start", style, onKeyDown, children, ...props }: MenuPanelProps) {
  const { panelRef, buttonRef, close } = menu;
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const [maxHeight, setMaxHeight] = useState(() => menuMaxHeight(window.innerHeight));

  // Placed before it is first shown, then again whenever its size, the window or a scroll under
  // its control moves things.
  useLayoutEffect(() => {
    const place = () => {
      const anchor = buttonRef.current;
      const panel = panelRef.current;
      if (!anchor || !panel) return;
      const view = { width: window.innerWidth, height: window.innerHeight };
      const box = panel.getBoundingClientRect();
      const next = menuPosition(anchor.getBoundingClientRect(), { width: box.width, height: box.height }, view, align);
      setMaxHeight(menuMaxHeight(view.height));
      setPosition((previous) => (previous && previous.top === next.top && previous.left === next.left ? previous : next));
    };
    place();
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && panelRef.current?.contains(event.target))) place();
    };
    window.addEventListener("resize", place);
    document.addEventListener("scroll", onScroll, true);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    if (panelRef.current) observer?.observe(panelRef.current);
    return () => {
      window.removeEventListener("resize", place);
      document.removeEventListener("scroll", onScroll, true);
      observer?.disconnect();
    };
  }, [align, buttonRef, panelRef]);

  const onPanelKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    onKeyDown?.(event);
    event.stopPropagation();
    if (event.defaultPrevented) return;
    if (event.key === "Escape") {
      event.preventDefault();
      close(true);
      return;
    }
    if (event.key !== "Tab") return;
    // Tab past either end of the panel goes back to the control; forwards it also closes the menu.
    const stops = panelTabStops(panelRef.current);
    const at = stops.indexOf(document.activeElement as HTMLElement);
    if (event.shiftKey && at <= 0) {
      event.preventDefault();
      buttonRef.current?.focus({ preventScroll: true });
    } else if (!event.shiftKey && at === stops.length - 1) {
      event.preventDefault();
      close(true);
    }
  };

  const placement: CSSProperties = {
    ...style,
    position: "fixed",
    top: position?.top ?? 0,
    left: position?.left ?? 0,
    right: "auto",
    bottom: "auto",
    zIndex: 40,
    boxSizing: "border-box",
    maxHeight,
    maxWidth: "calc(100vw - 16px)",
    overflowY: "auto",
    visibility: position ? undefined : "hidden",
  };
  return (
    <div ref={panelRef} id={menu.panelId} {...props} style={placement} onKeyDown={onPanelKeyDown}>
      {children}
    </div>
  );
}
