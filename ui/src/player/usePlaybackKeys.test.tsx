import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { arePlaybackKeysBlocked, isBlockingDialogOpen, type BlockingDialogs } from "../app/keyboard";
import { createTestPlayer, testFolder, type TestPlayer } from "./playerTesting";
import { usePlaybackKeys } from "./usePlaybackKeys";

const noDialogs: BlockingDialogs = {
  workspaceSettings: false,
  exportZizi: false,
  addGamesReview: false,
  createGameFolder: false,
  editZiziDetails: false,
  namePlaylist: false,
  savedPlaylist: false,
};

let p: TestPlayer;

beforeEach(async () => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  p = createTestPlayer();
  await p.open(testFolder, ["Clip 001.mp4", "Clip 002.mp4", "Clip 003.mp4", "Clip 004.mp4", "Clip 005.mp4"]);
  p.video.loadMetadata(10);
});

afterEach(() => {
  p.t.uninstall();
  vi.restoreAllMocks();
});

function Keys({ dialogs = noDialogs, isTutorialOpen = false, onDialogButton }: { dialogs?: BlockingDialogs; isTutorialOpen?: boolean; onDialogButton?: () => void }) {
  usePlaybackKeys(
    p.player,
    (event) => arePlaybackKeysBlocked(event, { isTutorialOpen, isBlockingDialogOpen: isBlockingDialogOpen(dialogs) }),
    p.t.review.getSnapshot().isEditDataModeEnabled,
  );
  return (
    <div>
      <input aria-label="Search rows" />
      <input type="checkbox" aria-label="Wide" />
      <input type="range" aria-label="Scrub clip" min="0" max="10" defaultValue="5" />
      <div contentEditable suppressContentEditableWarning aria-label="Note">
        text
      </div>
      {onDialogButton ? (
        <div role="dialog" aria-label="Edit Zizi Details">
          <button type="button" onClick={onDialogButton}>
            Cancel
          </button>
        </div>
      ) : null}
    </div>
  );
}

describe("the window's playback keys", () => {
  it.each(Object.keys(noDialogs) as (keyof BlockingDialogs)[])("are ignored, default and all, while %s is open", async (dialog) => {
    render(<Keys dialogs={{ ...noDialogs, [dialog]: true }} />);
    const space = new KeyboardEvent("keydown", { key: " ", code: "Space", cancelable: true });
    act(() => void window.dispatchEvent(space));
    const right = new KeyboardEvent("keydown", { key: "ArrowRight", cancelable: true });
    act(() => void window.dispatchEvent(right));
    expect(space.defaultPrevented).toBe(false);
    expect(right.defaultPrevented).toBe(false);
    expect(p.video.paused).toBe(false);
  });

  it("are ignored while the tour is open", () => {
    render(<Keys isTutorialOpen />);
    const space = new KeyboardEvent("keydown", { key: " ", code: "Space", cancelable: true });
    act(() => void window.dispatchEvent(space));
    expect(space.defaultPrevented).toBe(false);
    expect(p.video.paused).toBe(false);
  });

  it("leave a focused dialog button to Space: the button is pressed and playback goes on", async () => {
    const user = userEvent.setup();
    const pressed = vi.fn();
    render(<Keys dialogs={{ ...noDialogs, editZiziDetails: true }} onDialogButton={pressed} />);
    screen.getByRole("button", { name: "Cancel" }).focus();
    await user.keyboard(" ");
    expect(pressed).toHaveBeenCalledOnce();
    expect(p.video.paused).toBe(false);
  });

  it.each([
    ["a text field", "Search rows", false],
    ["a checkbox", "Wide", false],
    ["editable content", "Note", false],
    ["the scrub slider", "Scrub clip", true],
  ])("with the focus on %s act: %s", async (_name, label, acts) => {
    const user = userEvent.setup();
    render(<Keys />);
    screen.getByLabelText(label).focus();
    await user.keyboard(" ");
    expect(p.video.paused).toBe(acts);
  });

  it("keep the slider still under the arrows: the keys move between rows instead", async () => {
    const user = userEvent.setup();
    render(<Keys />);
    const slider = screen.getByLabelText("Scrub clip");
    slider.focus();
    await user.keyboard("{ArrowRight}");
    act(() => p.render());
    expect(slider).toHaveValue("5");
    expect(p.t.review.getSnapshot().selectedRowId).toBe("clip-2");
  });

  it("end a hold when the window loses focus, and when Edit Data mode is turned on", () => {
    vi.useFakeTimers();
    const view = render(<Keys />);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", cancelable: true })));
    act(() => void vi.advanceTimersByTime(300));
    expect(p.player.isArrowHoldActive()).toBe(true);
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(p.player.isArrowHoldActive()).toBe(false);
    expect(p.video.paused).toBe(true);

    act(() => void window.dispatchEvent(new KeyboardEvent("keyup", { key: "ArrowRight", cancelable: true })));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", cancelable: true })));
    act(() => void vi.advanceTimersByTime(300));
    expect(p.player.isArrowHoldActive()).toBe(true);
    act(() => p.t.review.toggleEditDataMode());
    view.rerender(<Keys />);
    expect(p.player.isArrowHoldActive()).toBe(false);
    vi.useRealTimers();
  });
});
