import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ReviewRow } from "../records/reviewRow";
import { RowActionsMenu, type RowActionsMenuProps } from "./RowActionsMenu";
import { reviewRow } from "./testRows";

function menuProps(overrides: Partial<RowActionsMenuProps> = {}): RowActionsMenuProps {
  return {
    row: reviewRow("clip-1"),
    clipLabel: "clip 1",
    onNotesSave: vi.fn(() => true),
    onRemoveRow: vi.fn(),
    playlistActions: [],
    ...overrides,
  };
}

/**
 * The root component's side of the note: the note shows at once, and a failed write puts the
 * stored note back. `answers` gives the write's answers in turn.
 */
function NoteHarness({ answers, onWrite, scrollable = false }: { answers: boolean[]; onWrite: (text: string) => void; scrollable?: boolean }) {
  const [row, setRow] = useState<ReviewRow>(reviewRow("clip-1", { userData: { clipNumber: 1 } }));
  const [shown, setShown] = useState(true);
  const save = async (current: ReviewRow, text: string) => {
    onWrite(text);
    const before = current;
    setRow({ ...current, userData: { clipNumber: 1, notes: text.trim() } });
    await Promise.resolve();
    const stored = answers.shift() ?? true;
    if (!stored) setRow(before);
    return stored;
  };
  return (
    <div>
      <button type="button" onClick={() => setShown(false)}>
        Leave
      </button>
      <div data-testid="table" style={{ overflow: "auto" }}>
        {shown ? <RowActionsMenu {...menuProps({ row, onNotesSave: save })} /> : null}
        {scrollable ? <p>other rows</p> : null}
      </div>
    </div>
  );
}

afterEach(() => vi.restoreAllMocks());

/** Moves an element's scroll position (the test page has no layout of its own) and tells the page. */
function scrollTo(element: HTMLElement, top: number): void {
  Object.defineProperty(element, "scrollTop", { configurable: true, value: top });
  fireEvent.scroll(element);
}

const toggle = () => screen.getByRole("button", { name: /^Actions for clip 1/ });

describe("the row actions toggle", () => {
  it.each<[string, string | undefined, string, string]>([
    ["a note", "Watch the guard", "Actions for clip 1, has coach note", "Coach note: Watch the guard"],
    ["a note of spaces", "   ", "Actions for clip 1", "Actions for clip 1"],
    ["no note", undefined, "Actions for clip 1", "Actions for clip 1"],
  ])("shows %s", (_case, notes, name, title) => {
    const row = reviewRow("clip-1", { userData: notes === undefined ? null : { clipNumber: 1, notes } });
    render(<RowActionsMenu {...menuProps({ row })} />);
    const button = screen.getByRole("button", { name });
    expect(button).toHaveAttribute("title", title);
    expect(button).toHaveAttribute("aria-haspopup", "menu");
    expect(button).toHaveAttribute("aria-expanded", "false");
    expect(button.querySelector(".review-row-note-indicator") !== null).toBe(name.endsWith("has coach note"));
    expect(button).toHaveClass(name.endsWith("has coach note") ? "review-row-actions-toggle has-note" : "review-row-actions-toggle");
  });
});

describe("the actions menu", () => {
  it("moves the focus with the arrows, Home and End, and closes on Escape with the focus back on the toggle", async () => {
    const user = userEvent.setup();
    const run = vi.fn();
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    const actions = [
      { label: "Add to Playlist", run },
      { label: "Move Up", run, disabled: true },
      { label: "Move Down", run },
    ];
    render(<RowActionsMenu {...menuProps({ playlistActions: actions })} />);
    await user.click(toggle());
    const menu = screen.getByRole("menu", { name: "Actions for clip 1" });
    expect(menu.parentElement).toBe(document.body);
    expect(menu).toHaveClass("review-row-popover ui-menu");
    expect(toggle()).toHaveAttribute("aria-expanded", "true");
    expect(toggle()).toHaveAttribute("aria-controls", menu.id);
    expect(within(menu).getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Add coach note", "Hide Clip", "Add to Playlist", "Move Up", "Move Down",
    ]);
    expect(screen.getByRole("menuitem", { name: "Add coach note" })).toHaveFocus();
    const focusedAfter = async (key: string) => {
      await user.keyboard(key);
      return (document.activeElement as HTMLElement).textContent;
    };
    expect(await focusedAfter("{ArrowDown}")).toBe("Hide Clip");
    expect(await focusedAfter("{ArrowDown}")).toBe("Add to Playlist");
    expect(await focusedAfter("{ArrowDown}")).toBe("Move Down");
    expect(await focusedAfter("{ArrowDown}")).toBe("Add coach note");
    expect(await focusedAfter("{ArrowUp}")).toBe("Move Down");
    expect(await focusedAfter("{Home}")).toBe("Add coach note");
    expect(await focusedAfter("{End}")).toBe("Move Down");
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(toggle()).toHaveFocus();
    expect(pageKeys).not.toHaveBeenCalled();
    window.removeEventListener("keydown", pageKeys);

    // ArrowDown on the toggle opens the menu; an entry closes it, returns the focus, then acts.
    await user.keyboard("{ArrowDown}");
    await user.click(screen.getByRole("menuitem", { name: "Move Down" }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(run).toHaveBeenCalledTimes(1);
    expect(toggle()).toHaveFocus();
  });

  it("hides a physical clip and deletes a virtual one", async () => {
    const user = userEvent.setup();
    const props = menuProps({ row: reviewRow("virtual-a") });
    render(<RowActionsMenu {...props} />);
    await user.click(toggle());
    const remove = screen.getByRole("menuitem", { name: "Delete Virtual Clip" });
    expect(remove).toHaveClass("danger-subtle");
    await user.click(remove);
    expect(props.onRemoveRow).toHaveBeenCalledWith(props.row);
  });

  it("closes on a press, the focus or a scroll outside, but not on a scroll inside the note", async () => {
    const user = userEvent.setup();
    render(<NoteHarness answers={[]} onWrite={() => {}} scrollable />);
    await user.click(toggle());
    await user.click(screen.getByRole("button", { name: "Leave" }).parentElement!);
    expect(screen.queryByRole("menu")).toBeNull();

    // A scroll event for a scroll made before the menu opened (delivered late) finds the table
    // where it was and leaves the menu open; the table moving closes it.
    const table = screen.getByTestId("table");
    await user.click(toggle());
    fireEvent.scroll(table);
    expect(screen.getByRole("menu")).toBeInTheDocument();
    scrollTo(table, 40);
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    const note = screen.getByRole("dialog", { name: "Coach note for clip 1" });
    fireEvent.scroll(within(note).getByRole("textbox", { name: "Coach note" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    act(() => screen.getByRole("button", { name: "Leave" }).focus());
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opens above a toggle near the bottom of the window and stays 8 pixels inside it", async () => {
    const user = userEvent.setup();
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(600);
    vi.spyOn(window, "innerWidth", "get").mockReturnValue(800);
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this.classList.contains("review-row-actions-toggle")) return new DOMRect(700, 570, 24, 20);
      if (this.classList.contains("review-row-popover")) return new DOMRect(0, 0, 200, 100);
      return new DOMRect(0, 0, 0, 0);
    });
    render(<RowActionsMenu {...menuProps()} />);
    await user.click(toggle());
    const menu = screen.getByRole("menu");
    expect([menu.style.top, menu.style.left, menu.style.width]).toEqual(["464px", "524px", "200px"]);
  });
});

describe("the coach note", () => {
  it("saves once on blur, and nothing when reopened and closed without typing", async () => {
    const user = userEvent.setup();
    const writes: string[] = [];
    render(<NoteHarness answers={[true]} onWrite={(text) => writes.push(text)} />);
    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    const dialog = screen.getByRole("dialog", { name: "Coach note for clip 1" });
    expect(dialog).toHaveClass("review-row-popover ui-menu review-row-note-popover");
    const text = within(dialog).getByRole("textbox", { name: "Coach note" });
    expect(text).toHaveFocus();
    expect(text).toHaveAttribute("placeholder", "Add a coach note");
    await user.type(text, "Late on the snap ");
    await user.click(screen.getByRole("button", { name: "Leave" }).parentElement!);
    await waitFor(() => expect(toggle()).toHaveAccessibleName("Actions for clip 1, has coach note"));
    expect(writes).toEqual(["Late on the snap "]);

    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Edit coach note" }));
    expect(screen.getByRole("textbox", { name: "Coach note" })).toHaveValue("Late on the snap");
    await user.click(screen.getByRole("button", { name: "Close coach note" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(toggle()).toHaveFocus();
    expect(writes).toEqual(["Late on the snap "]);
  });

  it("keeps the typed note as a draft when the write fails, and writes it again on the next close", async () => {
    const user = userEvent.setup();
    const writes: string[] = [];
    render(<NoteHarness answers={[false, true]} onWrite={(text) => writes.push(text)} />);
    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    await user.type(screen.getByRole("textbox", { name: "Coach note" }), "Check the motion");
    await user.keyboard("{Escape}");
    // The failed write's rollback put the stored note (none) back.
    await waitFor(() => expect(writes).toEqual(["Check the motion"]));
    await waitFor(() => expect(toggle()).toHaveAccessibleName("Actions for clip 1"));

    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    expect(screen.getByRole("textbox", { name: "Coach note" })).toHaveValue("Check the motion");
    await user.click(screen.getByRole("button", { name: "Close coach note" }));
    await waitFor(() => expect(toggle()).toHaveAccessibleName("Actions for clip 1, has coach note"));
    expect(writes).toEqual(["Check the motion", "Check the motion"]);
  });

  it("saves the note when the menu goes away in note mode", async () => {
    const user = userEvent.setup();
    const writes: string[] = [];
    render(<NoteHarness answers={[true]} onWrite={(text) => writes.push(text)} />);
    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Add coach note" }));
    await user.type(screen.getByRole("textbox", { name: "Coach note" }), "Half typed");
    fireEvent.click(screen.getByRole("button", { name: "Leave" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(writes).toEqual(["Half typed"]);
  });
});

describe("requested actions and the cross-game lists", () => {
  it("performs a requested action two animation frames later", async () => {
    const onHandled = vi.fn();
    const props = menuProps();
    const { rerender } = render(<RowActionsMenu {...props} requestedAction={{ action: "note", onHandled }} />);
    expect(onHandled).not.toHaveBeenCalled();
    expect(await screen.findByRole("dialog", { name: "Coach note for clip 1" })).toBeInTheDocument();
    expect(onHandled).toHaveBeenCalledTimes(1);
    rerender(<RowActionsMenu {...props} requestedAction={null} />);
    rerender(<RowActionsMenu {...props} requestedAction={{ action: "remove", onHandled }} />);
    await waitFor(() => expect(props.onRemoveRow).toHaveBeenCalledWith(props.row));
    expect(onHandled).toHaveBeenCalledTimes(2);
  });

  it("asks for the clip's own game in the cross-game lists, and offers only playlist actions for an unavailable clip", async () => {
    const user = userEvent.setup();
    const onRequestAction = vi.fn();
    const { unmount } = render(<RowActionsMenu {...menuProps({ onRequestAction })} />);
    await user.click(toggle());
    expect(screen.getByText("Opens source film")).toHaveClass("review-row-source-hint");
    expect(screen.getByRole("menuitem", { name: "Hide Clip" })).toHaveAttribute("title", "Open source film to manage this clip");
    const note = screen.getByRole("menuitem", { name: "Add coach note" });
    expect(note).toHaveAttribute("title", "Open source film to edit this coach note");
    await user.click(note);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onRequestAction).toHaveBeenCalledWith("note");
    await user.click(toggle());
    await user.click(screen.getByRole("menuitem", { name: "Hide Clip" }));
    expect(onRequestAction).toHaveBeenLastCalledWith("remove");
    unmount();

    render(<RowActionsMenu {...menuProps({ onRequestAction, sourceUnavailable: true, playlistActions: [{ label: "Remove from Playlist", run: () => {} }] })} />);
    await user.click(toggle());
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Remove from Playlist"]);
    expect(screen.queryByText("Opens source film")).toBeNull();
  });
});
