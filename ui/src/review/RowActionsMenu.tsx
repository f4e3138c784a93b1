import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import { useDismissOutside, useOnlyOpenMenu } from "../primitives/Menu";
import { UiIcon } from "../primitives/UiIcon";
import type { ReviewRow } from "../records/reviewRow";
import { rowPopoverPosition, rowPopoverWidth, type PopoverPosition, type RowPopoverMode } from "./popoverPlacement";
import { savedNoteOf, type PlaylistAction, type RowAction, type RowActionRequest } from "./tableCells";

export interface RowActionsMenuProps {
  row: ReviewRow;
  clipLabel: string;
  /** Stores the note; answers false when the write failed, and the typed text then stays as a draft. */
  onNotesSave: (row: ReviewRow, text: string) => Promise<boolean> | boolean;
  onRemoveRow: (row: ReviewRow) => void;
  /** Given only in the cross-game lists: asks the root component to act on the clip's own game. */
  onRequestAction?: (action: RowAction) => void;
  requestedAction?: RowActionRequest | null;
  playlistActions?: readonly PlaylistAction[];
  /** True for a cross-game item whose game cannot be loaded. */
  sourceUnavailable?: boolean;
}

type MenuMode = "closed" | RowPopoverMode;

interface PlacedPopover extends PopoverPosition {
  width: number;
}

const stopEvent = (event: MouseEvent | KeyboardEvent) => event.stopPropagation();

function enabledItems(popover: HTMLElement | null): HTMLButtonElement[] {
  return popover ? [...popover.querySelectorAll<HTMLButtonElement>("button[role='menuitem']:not(:disabled)")] : [];
}

/** The "⋯" button of a review row and its popover: the row's actions, or the coach note. */
export function RowActionsMenu(props: RowActionsMenuProps) {
  const { row, clipLabel, onRequestAction, playlistActions = [], sourceUnavailable = false } = props;
  const savedNote = savedNoteOf(row);
  const hasNote = savedNote.trim() !== "";
  const isCrossGame = onRequestAction !== undefined;
  const popoverId = useId();

  const [mode, setModeState] = useState<MenuMode>("closed");
  const [placed, setPlaced] = useState<PlacedPopover | null>(null);
  const [typed, setTypedState] = useState(savedNote);
  const modeRef = useRef<MenuMode>("closed");
  const typedRef = useRef(savedNote);
  const lastSavedRef = useRef(savedNote);
  const inFlightRef = useRef<string | null>(null);
  const toggleRef = useRef<HTMLButtonElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const textAreaRef = useRef<HTMLTextAreaElement>(null);
  const latest = useRef(props);
  latest.current = props;

  const setMode = useCallback((next: MenuMode) => {
    modeRef.current = next;
    setModeState(next);
  }, []);
  const setTyped = useCallback((text: string) => {
    typedRef.current = text;
    setTypedState(text);
  }, []);

  // Both texts follow the stored note, unless typed text has not been stored yet (being written,
  // or its write failed): that stays as the draft, and the next blur or close writes it again.
  const seen = useRef({ rowId: row.id, note: savedNote });
  useLayoutEffect(() => {
    const before = seen.current;
    seen.current = { rowId: row.id, note: savedNote };
    if (before.rowId === row.id && before.note === savedNote) return;
    const hasDraft = inFlightRef.current !== null || typedRef.current !== lastSavedRef.current;
    if (before.rowId === row.id && hasDraft) return;
    inFlightRef.current = null;
    lastSavedRef.current = savedNote;
    setTyped(savedNote);
  }, [row.id, savedNote, setTyped]);

  const saveNote = useCallback(async () => {
    const text = typedRef.current;
    if (text === lastSavedRef.current || text === inFlightRef.current) return;
    inFlightRef.current = text;
    let stored = false;
    try {
      stored = await latest.current.onNotesSave(latest.current.row, text);
    } catch {
      stored = false;
    }
    if (inFlightRef.current === text) inFlightRef.current = null;
    if (!stored) return;
    // The store trims the note; once it shows, the texts follow it as after any change of the note.
    const note = savedNoteOf(latest.current.row);
    if (typedRef.current === text && note === text.trim()) {
      lastSavedRef.current = note;
      setTyped(note);
    } else lastSavedRef.current = text;
  }, [setTyped]);

  const close = useCallback(
    (returnFocus: boolean) => {
      if (modeRef.current === "closed") return;
      if (modeRef.current === "note") void saveNote();
      setMode("closed");
      if (returnFocus) toggleRef.current?.focus({ preventScroll: true });
    },
    [saveNote, setMode],
  );

  // A menu that goes away in note mode (its row left the table) stores the note like a close.
  useEffect(
    () => () => {
      if (modeRef.current === "note") void saveNote();
    },
    [saveNote],
  );

  // Placement: on opening and on a change of mode, then whenever the popover's size or the window changes.
  useLayoutEffect(() => {
    if (mode === "closed") {
      setPlaced(null);
      return;
    }
    const place = () => {
      const toggle = toggleRef.current;
      const popover = popoverRef.current;
      if (!toggle || !popover) return;
      const view = { width: window.innerWidth, height: window.innerHeight };
      const width = rowPopoverWidth(mode, view.width);
      const toggleBox = toggle.getBoundingClientRect();
      const height = popover.getBoundingClientRect().height;
      const position = rowPopoverPosition(toggleBox, { width, height }, view);
      setPlaced((previous) =>
        previous && previous.top === position.top && previous.left === position.left && previous.width === width ? previous : { ...position, width },
      );
    };
    place();
    window.addEventListener("resize", place);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    if (popoverRef.current) observer?.observe(popoverRef.current);
    return () => {
      window.removeEventListener("resize", place);
      observer?.disconnect();
    };
  }, [mode]);

  // The focus goes into the popover when it opens or changes mode, without scrolling anything.
  useEffect(() => {
    if (mode === "note") textAreaRef.current?.focus({ preventScroll: true });
    else if (mode === "menu") enabledItems(popoverRef.current)[0]?.focus({ preventScroll: true });
  }, [mode]);

  // A press, the focus or a scroll anywhere outside the popover and its toggle closes it, and so
  // does another menu opening.
  const isOpen = mode !== "closed";
  const closeWithoutFocus = useCallback(() => close(false), [close]);
  useDismissOutside(isOpen, [popoverRef, toggleRef], closeWithoutFocus, { onScroll: true });
  useOnlyOpenMenu(isOpen, closeWithoutFocus);

  // A requested action runs two animation frames after it arrives; a newer request cancels it.
  const requestedKind = props.requestedAction ? props.requestedAction.action : null;
  useEffect(() => {
    if (requestedKind === null) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => {
        const request = latest.current.requestedAction;
        if (!request) return;
        request.onHandled();
        if (request.action === "note") setMode("note");
        else latest.current.onRemoveRow(latest.current.row);
      });
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [requestedKind, setMode]);

  const onPopoverKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      close(true);
      return;
    }
    if (modeRef.current !== "menu") return;
    const items = enabledItems(popoverRef.current);
    if (items.length === 0) return;
    const current = items.indexOf(document.activeElement as HTMLButtonElement);
    let next: number;
    switch (event.key) {
      case "ArrowDown":
        next = current < 0 ? 0 : (current + 1) % items.length;
        break;
      case "ArrowUp":
        next = current < 0 ? items.length - 1 : (current - 1 + items.length) % items.length;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = items.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    items[next]?.focus();
  };

  const closeThen = (action: () => void) => {
    close(true);
    action();
  };

  const removable = !sourceUnavailable && (row.rowKind === "physical" || row.rowKind === "virtual");
  const menuEntries = (
    <>
      {isCrossGame && !sourceUnavailable ? <p className="review-row-source-hint">Opens source film</p> : null}
      {sourceUnavailable ? null : (
        <button
          type="button"
          role="menuitem"
          title={isCrossGame ? "Open source film to edit this coach note" : undefined}
          onClick={() => {
            if (isCrossGame) {
              close(false);
              onRequestAction("note");
            } else setMode("note");
          }}
        >
          {hasNote ? "Edit coach note" : "Add coach note"}
        </button>
      )}
      {removable ? (
        <button
          type="button"
          role="menuitem"
          className="danger-subtle"
          title={isCrossGame ? "Open source film to manage this clip" : undefined}
          onClick={() => closeThen(() => (isCrossGame ? onRequestAction("remove") : props.onRemoveRow(row)))}
        >
          {row.rowKind === "virtual" ? "Delete Virtual Clip" : "Hide Clip"}
        </button>
      ) : null}
      {playlistActions.map((action) => (
        <button key={action.label} type="button" role="menuitem" disabled={action.disabled === true} onClick={() => closeThen(action.run)}>
          {action.label}
        </button>
      ))}
    </>
  );

  const noteEditor = (
    <>
      <div className="review-row-note-heading">
        <strong>{clipLabel}</strong>
        <button type="button" className="tertiary-button" aria-label="Close coach note" onClick={() => close(true)}>
          <UiIcon name="close" />
        </button>
      </div>
      <label className="clip-notes-field">
        <span>Coach note</span>
        <textarea
          ref={textAreaRef}
          rows={2}
          placeholder="Add a coach note"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onBlur={() => void saveNote()}
        />
      </label>
    </>
  );

  const actionsName = `Actions for ${clipLabel}`;
  return (
    <>
      <button
        ref={toggleRef}
        type="button"
        className={hasNote ? "review-row-actions-toggle has-note" : "review-row-actions-toggle"}
        aria-label={hasNote ? `${actionsName}, has coach note` : actionsName}
        aria-haspopup="menu"
        aria-expanded={mode !== "closed"}
        aria-controls={mode === "closed" ? undefined : popoverId}
        title={hasNote ? `Coach note: ${savedNote}` : actionsName}
        onClick={() => (modeRef.current === "closed" ? setMode("menu") : close(false))}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === "ArrowDown" && modeRef.current === "closed") {
            event.preventDefault();
            setMode("menu");
          }
        }}
      >
        ⋯{hasNote ? <span className="review-row-note-indicator" aria-hidden="true" /> : null}
      </button>
      {mode === "closed"
        ? null
        : createPortal(
            <div
              ref={popoverRef}
              id={popoverId}
              className={mode === "note" ? "review-row-popover ui-menu review-row-note-popover" : "review-row-popover ui-menu"}
              role={mode === "note" ? "dialog" : "menu"}
              aria-label={mode === "note" ? `Coach note for ${clipLabel}` : actionsName}
              style={{
                position: "fixed",
                top: placed?.top ?? 0,
                left: placed?.left ?? 0,
                width: placed?.width ?? rowPopoverWidth(mode, window.innerWidth),
                visibility: placed ? undefined : "hidden",
              }}
              onClick={stopEvent}
              onDoubleClick={stopEvent}
              onKeyDown={onPopoverKeyDown}
            >
              {mode === "note" ? noteEditor : menuEntries}
            </div>,
            document.body,
          )}
    </>
  );
}
