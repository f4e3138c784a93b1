import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AddGamesReviewPreview } from "./AddGamesReviewPreview";
import { GuidedTour } from "./GuidedTour";
import { tourSteps } from "./tourSteps";

function renderTour(stepIndex: number, extra: { isOpen?: boolean } = {}) {
  const handlers = { onClose: vi.fn(), onPrevious: vi.fn(), onNext: vi.fn(), onFinish: vi.fn() };
  const view = render(<GuidedTour isOpen={extra.isOpen ?? true} stepIndex={stepIndex} {...handlers} />);
  return { ...handlers, ...view };
}

/** Adds an element the tour can point at, at a fixed place in the 1024 × 768 window. */
function addTarget(tourId: string, box: { left: number; top: number; width: number; height: number }): HTMLElement {
  const element = document.createElement("button");
  element.setAttribute("data-tour-id", tourId);
  element.getBoundingClientRect = () =>
    ({ ...box, x: box.left, y: box.top, right: box.left + box.width, bottom: box.top + box.height, toJSON: () => box }) as DOMRect;
  document.body.append(element);
  return element;
}

const spotlight = () => document.querySelector<HTMLElement>(".tour-spotlight");

afterEach(() => {
  document.querySelectorAll("[data-tour-id]").forEach((element) => element.remove());
});

describe("the guided tour", () => {
  it("opens on a centred welcome card over a dimmed window, Previous disabled", async () => {
    const { onNext } = renderTour(0);
    const card = screen.getByRole("dialog", { name: "Velic Zizi Tutorial" });
    expect(card).toHaveTextContent("Tutorial Mode");
    expect(card).toHaveTextContent("Step 1 of 15");
    expect(within(card).getByRole("heading", { name: "Welcome to Velic Zizi" })).toBeInTheDocument();
    expect(card).toHaveClass("tour-card-centred");
    expect(screen.getByTestId("tour-backdrop")).toHaveClass("tour-backdrop-centred");
    expect(spotlight()).toBeNull();
    expect(screen.getByRole("button", { name: "Previous" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(onNext).toHaveBeenCalledTimes(1);
  });

  it("lights up the Settings button on the last step and finishes there", async () => {
    addTarget("sidebar-settings", { left: 20, top: 700, width: 120, height: 32 });
    const { onFinish, onPrevious } = renderTour(14);
    const card = screen.getByRole("dialog", { name: "Velic Zizi Tutorial" });
    expect(card).toHaveTextContent("Step 15 of 15");
    expect(within(card).getByRole("heading", { name: "Need Help?" })).toBeInTheDocument();
    await waitFor(() => expect(spotlight()).not.toBeNull());
    expect(spotlight()!.style).toMatchObject({ top: "690px", left: "10px", width: "140px", height: "52px" });
    expect(screen.getByTestId("tour-backdrop")).toHaveClass("tour-backdrop-spotlight");
    expect(screen.queryByRole("button", { name: "Next" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Finish" }));
    await userEvent.click(screen.getByRole("button", { name: "Previous" }));
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(onPrevious).toHaveBeenCalledTimes(1);
  });

  it("places the card beside its target again after a step that points at the same target", async () => {
    addTarget("sidebar-settings", { left: 20, top: 300, width: 120, height: 32 });
    const { rerender, onClose, onNext, onPrevious, onFinish } = renderTour(13);
    const card = () => screen.getByRole("dialog");
    // A card of no size (nothing is laid out here) goes right of a target on the left.
    await waitFor(() => expect(card().style).toMatchObject({ top: "316px", left: "156px" }));
    rerender(<GuidedTour isOpen stepIndex={14} onClose={onClose} onNext={onNext} onPrevious={onPrevious} onFinish={onFinish} />);
    expect(card()).toHaveTextContent("Step 15 of 15");
    await waitFor(() => expect(card().style).toMatchObject({ top: "316px", left: "156px" }));
    await act(async () => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    expect(card().style).toMatchObject({ top: "316px", left: "156px" });
  });

  it("shows the last step for an index beyond it, and nothing when closed", () => {
    const { rerender, onClose, onNext, onPrevious, onFinish } = renderTour(40);
    expect(screen.getByRole("dialog")).toHaveTextContent("Step 15 of 15");
    rerender(<GuidedTour isOpen={false} stepIndex={0} onClose={onClose} onNext={onNext} onPrevious={onPrevious} onFinish={onFinish} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("points step 2 at the Settings button while the Teams & Seasons section is closed", async () => {
    addTarget("sidebar-settings", { left: 20, top: 700, width: 120, height: 32 });
    renderTour(1);
    await waitFor(() => expect(spotlight()).not.toBeNull());
    expect(spotlight()!.style.top).toBe("690px");
  });

  it("shows the bullets of the review step", () => {
    renderTour(7);
    const items = within(screen.getByRole("dialog")).getAllByRole("listitem").map((item) => item.textContent);
    expect(items).toEqual(tourSteps[7].bullets);
    expect(items[0]).toBe("Space = play or pause. R = restart.");
  });

  it("takes Escape from the page and closes", () => {
    const pageKeys = vi.fn();
    window.addEventListener("keydown", pageKeys);
    try {
      const { onClose } = renderTour(2);
      const event = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      expect(onClose).toHaveBeenCalledTimes(1);
      expect(event.defaultPrevented).toBe(true);
      expect(pageKeys).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener("keydown", pageKeys);
    }
  });

  it("closes on a press on the backdrop or the lit target, not inside the card", async () => {
    addTarget("sidebar-add-games", { left: 20, top: 120, width: 200, height: 32 });
    const { onClose } = renderTour(2);
    await waitFor(() => expect(spotlight()).not.toBeNull());
    fireEvent.mouseDown(screen.getByRole("heading", { name: "Add Game(s)" }));
    expect(onClose).not.toHaveBeenCalled();
    // The spotlight lies on the backdrop, which covers the target: a press there closes too.
    fireEvent.mouseDown(spotlight()!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(screen.getByTestId("tour-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("moves the spotlight with its target on resize and on a scroll of an inner pane", async () => {
    const target = addTarget("library-film", { left: 20, top: 100, width: 240, height: 300 });
    const pane = document.createElement("div");
    document.body.append(pane);
    renderTour(4);
    await waitFor(() => expect(spotlight()?.style.top).toBe("90px"));

    target.getBoundingClientRect = () => ({ left: 20, top: 40, width: 240, height: 300, right: 260, bottom: 340 }) as DOMRect;
    act(() => {
      pane.dispatchEvent(new Event("scroll"));
    });
    expect(spotlight()!.style.top).toBe("30px");

    target.getBoundingClientRect = () => ({ left: 60, top: 40, width: 240, height: 300, right: 300, bottom: 340 }) as DOMRect;
    act(() => {
      window.dispatchEvent(new Event("resize"));
    });
    expect(spotlight()!.style.left).toBe("50px");
    pane.remove();
  });

  it("moves the spotlight when its target changes size, and stops watching it once closed", async () => {
    // The test window lays nothing out, so a stand-in observer reports the size changes.
    const observers: { callback: () => void; watched: Set<Element> }[] = [];
    class FakeResizeObserver {
      private readonly record: { callback: () => void; watched: Set<Element> };
      constructor(callback: () => void) {
        this.record = { callback, watched: new Set() };
        observers.push(this.record);
      }
      observe(element: Element) {
        this.record.watched.add(element);
      }
      unobserve(element: Element) {
        this.record.watched.delete(element);
      }
      disconnect() {
        this.record.watched.clear();
      }
    }
    vi.stubGlobal("ResizeObserver", FakeResizeObserver);
    try {
      // The review preview sits in the middle of the window and grows once its content is laid out.
      const preview = addTarget("add-games-review", { left: 132, top: 300, width: 760, height: 168 });
      const { rerender, onClose, onNext, onPrevious, onFinish } = renderTour(3);
      await waitFor(() => expect(spotlight()?.style.top).toBe("290px"));
      const watching = () => observers.filter((observer) => observer.watched.has(preview));
      expect(watching()).toHaveLength(1);

      preview.getBoundingClientRect = () =>
        ({ left: 132, top: 120, width: 760, height: 528, right: 892, bottom: 648 }) as DOMRect;
      act(() => watching()[0].callback());
      expect(spotlight()!.style).toMatchObject({ top: "110px", left: "122px", width: "780px", height: "548px" });

      rerender(<GuidedTour isOpen={false} stepIndex={3} onClose={onClose} onNext={onNext} onPrevious={onPrevious} onFinish={onFinish} />);
      expect(watching()).toHaveLength(0);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("falls back to a centred card when a step's targets are all missing", async () => {
    renderTour(8);
    await act(async () => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    expect(screen.getByRole("dialog")).toHaveClass("tour-card-centred");
    expect(spotlight()).toBeNull();
  });
});

describe("the tour's Add Game(s) preview", () => {
  it("is a disabled sample marked as the review dialog's target", () => {
    render(<AddGamesReviewPreview />);
    const preview = screen.getByRole("region", { name: "Tutorial preview of Add Game(s) Review" });
    expect(preview).toHaveAttribute("data-tour-id", "add-games-review");
    const fields = within(preview).getAllByRole("combobox").concat(within(preview).getAllByRole("textbox"));
    expect(fields).toHaveLength(10);
    for (const field of fields) expect(field).toBeDisabled();
    expect(within(preview).getByLabelText("Season")).toHaveAttribute("placeholder", "Detected after choosing film");
    expect(within(preview).getByLabelText("Sport")).toHaveDisplayValue("Choose after selecting film");
    expect(within(preview).getByRole("button", { name: "Add Ready Zizi" })).toBeDisabled();
    expect(within(preview).getByRole("button", { name: "Close" })).toBeDisabled();
  });
});
