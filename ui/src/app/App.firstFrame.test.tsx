// The root component's first frame: the review's views are part of the first render, but their
// code (and the style sheets it brings) is fetched only once that frame is on screen.
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { oneGameLibraryHooks } from "./oneGameLibraryTesting";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

// Which of the on-demand views' modules have been fetched.
const fetched = vi.hoisted(() => ({ playlists: false, emptyTable: false }));
vi.mock("../playlists/PlaylistsRoot", () => {
  fetched.playlists = true;
  return { default: () => <p>Review workspace</p> };
});
vi.mock("../review/EmptyReviewTable", () => {
  fetched.emptyTable = true;
  return { EmptyReviewTable: () => <p>Empty review table</p> };
});

const { App } = await import("./App");

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);

oneGameLibraryHooks();

// The page's frames, drawn when the test says so.
let frames: FrameRequestCallback[] = [];
function holdFrames() {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", () => {});
}
function drawFrame() {
  const waiting = frames;
  frames = [];
  for (const callback of waiting) callback(performance.now());
}
afterEach(() => vi.unstubAllGlobals());

describe("the first frame", () => {
  it("fetches the review's views only once it is drawn, then shows them", async () => {
    holdFrames();
    render(<App />);
    await vi.dynamicImportSettled();
    expect(screen.getByRole("heading", { name: "Open a game from the Library" })).toBeInTheDocument();
    expect(fetched).toEqual({ playlists: false, emptyTable: false });

    await act(async () => drawFrame());
    expect(await screen.findByText("Review workspace", undefined, { timeout: 15_000 })).toBeInTheDocument();
    expect(fetched).toEqual({ playlists: true, emptyTable: true });
    // What the start-up fetches ahead once the frame is drawn arrives before the test ends.
    await vi.dynamicImportSettled();
  }, 30_000);
});
