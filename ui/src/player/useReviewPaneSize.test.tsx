import { act, fireEvent, render, screen } from "@testing-library/react";
import { createRef } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { reviewPaneSizeStorageKey } from "./constants";
import { memoryStorage } from "./playerTesting";
import { ReviewPaneResizer } from "./ReviewPaneResizer";
import { useReviewPaneSize } from "./useReviewPaneSize";

let storage: Storage;
const frameRef = createRef<HTMLDivElement>();

function Pane() {
  const pane = useReviewPaneSize(frameRef, storage);
  return (
    <main data-testid="workspace" style={pane.workspaceStyle}>
      <div ref={frameRef} />
      <ReviewPaneResizer isResizing={pane.isResizingReviewPane} onPointerDown={pane.startReviewPaneResize} onReset={pane.resetReviewPaneSize} />
    </main>
  );
}

const setWindowHeight = (height: number) => {
  Object.defineProperty(window, "innerHeight", { configurable: true, value: height });
};
const size = () => screen.getByTestId("workspace").style.getPropertyValue("--player-video-height");
const handle = () => screen.getByRole("button", { name: "Drag to resize the video and review table" });

beforeEach(() => {
  storage = memoryStorage();
  setWindowHeight(1000);
});

afterEach(() => setWindowHeight(768));

describe("the review pane size", () => {
  it("starts at the stored size, follows a drag and stores it on release", () => {
    storage.setItem(reviewPaneSizeStorageKey, "400");
    render(<Pane />);
    expect(size()).toBe("400px");
    fireEvent.pointerDown(handle(), { clientY: 500 });
    expect(handle()).toHaveClass("resizing");
    fireEvent.pointerMove(window, { clientY: 560 });
    expect(size()).toBe("460px");
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("400");
    fireEvent.pointerUp(window, { clientY: 2000 });
    // Held at the window's limit: 1000 - 190.
    expect(size()).toBe("810px");
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("810");
    expect(handle()).not.toHaveClass("resizing");
    fireEvent.pointerMove(window, { clientY: 100 });
    expect(size()).toBe("810px");
  });

  it("keeps a cancelled drag's size on screen without storing it", () => {
    storage.setItem(reviewPaneSizeStorageKey, "400");
    render(<Pane />);
    fireEvent.pointerDown(handle(), { clientY: 500 });
    fireEvent.pointerMove(window, { clientY: 450 });
    fireEvent.pointerCancel(window);
    expect(size()).toBe("350px");
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("400");
  });

  it("resets to 64 % of the window on a double click and holds the size as the window shrinks", () => {
    render(<Pane />);
    expect(size()).toBe("640px");
    fireEvent.pointerDown(handle(), { clientY: 500 });
    fireEvent.pointerUp(window, { clientY: 600 });
    expect(size()).toBe("740px");
    fireEvent.doubleClick(handle());
    expect(size()).toBe("640px");
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("640");
    setWindowHeight(500);
    act(() => void window.dispatchEvent(new Event("resize")));
    expect(size()).toBe("310px");
    expect(storage.getItem(reviewPaneSizeStorageKey)).toBe("640");
  });
});
