import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type Dispatch,
  type KeyboardEvent,
  type MouseEvent,
  type RefObject,
  type SetStateAction,
} from "react";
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

  const saveNote = useNoteFollowingRow({ rowId: row.id, savedNote, typedRef, lastSavedRef, inFlightRef, setTyped, latest });

  const close = useMenuClose(modeRef, toggleRef, saveNote, setMode);

  usePopoverPlacement(mode, toggleRef, popoverRef, setPlaced);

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

  useRequestedAction(props.requestedAction ? props.requestedAction.action : null, latest, setMode);

  const onPopoverKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      close(true);
      return;
    }
    if (modeRef.current === "menu") moveMenuFocus(event, popoverRef.current);
  };

  const closeThen = (action: () => void) => {
    close(true);
    action();
  };

  const menuEntries = (
    <RowMenuEntries
      row={row}
      isCrossGame={isCrossGame}
      sourceUnavailable={sourceUnavailable}
      hasNote={hasNote}
      playlistActions={playlistActions}
      onEditNote={() => {
        if (isCrossGame) {
          close(false);
          onRequestAction("note");
        } else setMode("note");
      }}
      onRemove={() => closeThen(() => (isCrossGame ? onRequestAction("remove") : props.onRemoveRow(row)))}
      onPlaylistAction={(action) => closeThen(action.run)}
    />
  );

  const noteEditor = (
    <RowNoteEditor
      clipLabel={clipLabel}
      typed={typed}
      textAreaRef={textAreaRef}
      onClose={() => close(true)}
      onTypedChange={setTyped}
      onBlur={() => void saveNote()}
    />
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

/** Moves the focus among the menu's enabled items by the arrow, Home and End keys. */
function moveMenuFocus(event: KeyboardEvent<HTMLDivElement>, popover: HTMLElement | null): void {
  const items = enabledItems(popover);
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
}

interface NoteFollowingRowInputs {
  rowId: string;
  savedNote: string;
  typedRef: RefObject<string>;
  lastSavedRef: RefObject<string>;
  inFlightRef: RefObject<string | null>;
  setTyped: (text: string) => void;
  latest: RefObject<RowActionsMenuProps>;
}

/**
 * Keeps the typed note in step with the stored one and gives the function that stores the typed
 * text; the store answers whether the write succeeded.
 */
function useNoteFollowingRow({ rowId, savedNote, typedRef, lastSavedRef, inFlightRef, setTyped, latest }: NoteFollowingRowInputs): () => Promise<void> {
  // Both texts follow the stored note, unless typed text has not been stored yet (being written,
  // or its write failed): that stays as the draft, and the next blur or close writes it again.
  const seen = useRef({ rowId: rowId, note: savedNote });
  useLayoutEffect(() => {
    const before = seen.current;
    seen.current = { rowId: rowId, note: savedNote };
    if (before.rowId === rowId && before.note === savedNote) return;
    const hasDraft = inFlightRef.current !== null || typedRef.current !== lastSavedRef.current;
    if (before.rowId === rowId && hasDraft) return;
    inFlightRef.current = null;
    lastSavedRef.current = savedNote;
    setTyped(savedNote);
  }, [rowId, savedNote, setTyped]);

  return useCallback(async () => {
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
}

/**
 * Closes the popover, storing the note when it was open, and returns the focus to the toggle when
 * asked. A menu that goes away in note mode (its row left the table) stores the note like a close.
 */
function useMenuClose(
  modeRef: RefObject<MenuMode>,
  toggleRef: RefObject<HTMLButtonElement | null>,
  saveNote: () => Promise<void>,
  setMode: (next: MenuMode) => void,
): (returnFocus: boolean) => void {
  const close = useCallback(
    (returnFocus: boolean) => {
      if (modeRef.current === "closed") return;
      if (modeRef.current === "note") void saveNote();
      setMode("closed");
      if (returnFocus) toggleRef.current?.focus({ preventScroll: true });
    },
    [modeRef, toggleRef, saveNote, setMode],
  );

  useEffect(
    () => () => {
      if (modeRef.current === "note") void saveNote();
    },
    [modeRef, saveNote],
  );
  return close;
}

/** Places the popover by its toggle: on opening and on a change of mode, then whenever the popover's size or the window changes. */
function usePopoverPlacement(
  mode: MenuMode,
  toggleRef: RefObject<HTMLButtonElement | null>,
  popoverRef: RefObject<HTMLDivElement | null>,
  setPlaced: Dispatch<SetStateAction<PlacedPopover | null>>,
): void {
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
  }, [mode, toggleRef, popoverRef, setPlaced]);
}

/** A requested action runs two animation frames after it arrives; a newer request cancels it. */
function useRequestedAction(requestedKind: string | null, latest: RefObject<RowActionsMenuProps>, setMode: (next: MenuMode) => void): void {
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
}

interface RowMenuEntriesProps {
  row: ReviewRow;
  isCrossGame: boolean;
  sourceUnavailable: boolean;
  hasNote: boolean;
  playlistActions: readonly PlaylistAction[];
  onEditNote: () => void;
  onRemove: () => void;
  onPlaylistAction: (action: PlaylistAction) => void;
}

/** The entries of the row's menu. */
function RowMenuEntries({ row, isCrossGame, sourceUnavailable, hasNote, playlistActions, onEditNote, onRemove, onPlaylistAction }: RowMenuEntriesProps) {
  const removable = !sourceUnavailable && (row.rowKind === "physical" || row.rowKind === "virtual");
  return (
    <>
      {isCrossGame && !sourceUnavailable ? <p className="review-row-source-hint">Opens source film</p> : null}
      {sourceUnavailable ? null : (
        <button
          type="button"
          role="menuitem"
          title={isCrossGame ? "Open source film to edit this coach note" : undefined}
          onClick={onEditNote}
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
          onClick={onRemove}
        >
          {row.rowKind === "virtual" ? "Delete Virtual Clip" : "Hide Clip"}
        </button>
      ) : null}
      {playlistActions.map((action) => (
        <button key={action.label} type="button" role="menuitem" disabled={action.disabled === true} onClick={() => onPlaylistAction(action)}>
          {action.label}
        </button>
      ))}
    </>
  );
}

interface RowNoteEditorProps {
  clipLabel: string;
  typed: string;
  textAreaRef: RefObject<HTMLTextAreaElement | null>;
  onClose: () => void;
  onTypedChange: (text: string) => void;
  onBlur: () => void;
}

/** The coach note of the row, written on blur and on close. */
function RowNoteEditor({ clipLabel, typed, textAreaRef, onClose, onTypedChange, onBlur }: RowNoteEditorProps) {
  return (
    <>
      <div className="review-row-note-heading">
        <strong>{clipLabel}</strong>
        <button type="button" className="tertiary-button" aria-label="Close coach note" onClick={onClose}>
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
          onChange={(event) => onTypedChange(event.target.value)}
          onBlur={onBlur}
        />
      </label>
    </>
  );
}
