import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";

interface HarnessProps {
  isBusy?: boolean;
  closeOnBackdrop?: boolean;
  focusField?: boolean;
  onClose?: () => void;
}

/** A page with an opener button and a small rename dialog. */
function Harness({ isBusy = false, closeOnBackdrop = false, focusField = false, onClose }: HarnessProps) {
  const [isOpen, setIsOpen] = useState(false);
  const fieldRef = useRef<HTMLInputElement>(null);
  const close = () => {
    onClose?.();
    setIsOpen(false);
  };
  return (
    <>
      <button type="button" onClick={() => setIsOpen(true)}>
        Rename
      </button>
      {isOpen ? (
        <Dialog
          titleId="rename-title"
          className="rename-dialog"
          isBusy={isBusy}
          closeOnBackdrop={closeOnBackdrop}
          initialFocusRef={focusField ? fieldRef : undefined}
          onClose={close}
        >
          <h2 id="rename-title">Rename Clip</h2>
          <label>
            Clip name
            <input ref={fieldRef} type="text" />
          </label>
          <button type="button" disabled>
            Undo
          </button>
          <button type="button" onClick={close}>
            Cancel
          </button>
          <button type="button">Save</button>
        </Dialog>
      ) : null}
    </>
  );
}

async function openDialog(props: HarnessProps = {}) {
  const user = userEvent.setup();
  render(<Harness {...props} />);
  await user.click(screen.getByRole("button", { name: "Rename" }));
  return { user, dialog: screen.getByRole("dialog", { name: "Rename Clip" }) };
}

const pageKeys = vi.fn();
afterEach(() => {
  window.removeEventListener("keydown", pageKeys);
  pageKeys.mockReset();
});

describe("Dialog", () => {
  it("is a labelled modal over the shared backdrop that takes the focus", async () => {
    const { dialog } = await openDialog();
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(dialog).toHaveClass("ui-dialog", "rename-dialog");
    expect(dialog.parentElement).toHaveClass("app-info-backdrop");
    expect(dialog).toHaveFocus();
  });

  it("gives the initial focus to the element it is told", async () => {
    await openDialog({ focusField: true });
    expect(screen.getByRole("textbox", { name: "Clip name" })).toHaveFocus();
  });

  it("cycles Tab and Shift+Tab through its enabled controls, also when the focus had left it", async () => {
    const { user } = await openDialog({ focusField: true });
    const field = screen.getByRole("textbox", { name: "Clip name" });
    await user.tab();
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole("button", { name: "Save" })).toHaveFocus();
    await user.tab();
    expect(field).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole("button", { name: "Save" })).toHaveFocus();

    (document.activeElement as HTMLElement).blur();
    await user.tab();
    expect(field).toHaveFocus();
    (document.activeElement as HTMLElement).blur();
    await user.tab({ shift: true });
    expect(screen.getByRole("button", { name: "Save" })).toHaveFocus();
    expect(screen.getByRole("button", { name: "Rename" })).not.toHaveFocus();
  });

  it.each([
    ["from inside", false],
    ["after the focus left it", true],
  ])("closes with Escape %s and gives the focus back to the opener", async (_title, blur) => {
    window.addEventListener("keydown", pageKeys);
    const onClose = vi.fn();
    const { user } = await openDialog({ focusField: true, onClose });
    await user.keyboard("a");
    if (blur) (document.activeElement as HTMLElement).blur();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Rename" })).toHaveFocus();
    // Keys typed inside the dialog never reach the page's shortcuts.
    expect(pageKeys.mock.calls.map(([event]) => (event as KeyboardEvent).key)).toEqual(blur ? ["Escape"] : []);
  });

  it("refuses to close while busy, by Escape or by the backdrop", async () => {
    const onClose = vi.fn();
    const { user, dialog } = await openDialog({ isBusy: true, closeOnBackdrop: true, onClose });
    await user.keyboard("{Escape}");
    await user.pointer({ keys: "[MouseLeft]", target: dialog.parentElement! });
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it.each([
    [true, false],
    [false, true],
  ])("closes from the backdrop only when asked to (closeOnBackdrop %s)", async (closeOnBackdrop, staysOpen) => {
    const { user, dialog } = await openDialog({ closeOnBackdrop });
    await user.pointer({ keys: "[MouseLeft]", target: dialog });
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await user.pointer({ keys: "[MouseLeft]", target: dialog.parentElement! });
    expect(screen.queryByRole("dialog") !== null).toBe(staysOpen);
  });
});
