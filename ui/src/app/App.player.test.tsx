// The root component with the player: an opened game's first row plays above the review table,
// the window's keys move between rows, a time update leaves the table alone, and the review pane
// size reaches the workspace.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryFs, type MemoryFs } from "../data/testing/memoryFs";
import { App } from "./App";

beforeAll(preloadDialogCode, dialogCodeTimeoutMs);
import { composeAppServices } from "./services";
import { dialogCodeTimeoutMs, preloadDialogCode } from "./dialogCodeTesting";

const root = "/media/coach/Film";
const game = `${root}/2024-25/1 North`;

let fs: MemoryFs;
let played: string[];

beforeEach(() => {
  localStorage.clear();
  played = [];
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
    played.push(this.querySelector("source")?.getAttribute("src") ?? "");
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
  fs = installMemoryFs({
    fallback: (cmd) => {
      if (cmd === "get_video_export_status") return { status: "not_configured", message: "Configure FFmpeg.", ffmpegPath: null };
      if (cmd === "set_native_caption_theme") return null;
      throw `Command ${cmd} not found`;
    },
  });
  for (let clip = 1; clip <= 5; clip += 1) fs.putFile(`${game}/Wide - Clip ${String(clip).padStart(3, "0")}.mp4`, "");
  fs.putFile(`${game}/plays.csv`, "PLAY #,ODK,DN,DIST\n1,O,1,10\n2,D,2,7\n3,K,,\n4,O,3,2\n5,D,1,10\n");
  localStorage.setItem(
    "morvane.settings",
    JSON.stringify({ version: 4, libraryRoots: [root], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: game }),
  );
  // This computer has closed the tutorial before, so it does not open over the player.
  localStorage.setItem("velicZizi.tutorial.firstRunHandled", "true");
});

afterEach(() => {
  fs.uninstall();
  vi.restoreAllMocks();
});

// The memory file system stands in for the shell, asset origin included.
const assetOrigin = () => (globalThis as { __VELIC_SHELL__?: { assetOrigin: string } }).__VELIC_SHELL__?.assetOrigin ?? "";
const clipUrl = (number: number) => `${assetOrigin()}/${encodeURIComponent(`${game}/Wide - Clip 00${number}.mp4`)}`;

// Opening a game runs the scan, the data file and the breakdown through the fake shell; a busy
// machine may take a while.
const slow = 90_000;

describe("App with the player", () => {
  it("plays the opened game's first row above the review table with its breakdown values", async () => {
    const { container } = render(<App />);
    const panel = await screen.findByRole("region", { name: "Video player" }, { timeout: 60_000 });
    await within(panel).findByText("Clip 1 / 5", {}, { timeout: 15_000 });
    expect(within(panel).getByText("DN & DIST").nextSibling).toHaveTextContent("1 / 10");
    await waitFor(() => expect(played).toEqual([clipUrl(1)]));
    // The player stands before the resizer, the toolbar and the table.
    const main = container.querySelector("main") as HTMLElement;
    const order = [".player-panel", ".review-pane-resizer", ".review-tools"].map((selector) => main.querySelector(selector));
    expect(order.every(Boolean)).toBe(true);
    expect(order[0]!.compareDocumentPosition(order[1]!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(order[1]!.compareDocumentPosition(order[2]!) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(main.style.getPropertyValue("--player-video-height")).toMatch(/^\d+px$/);
  }, slow);

  it("keeps the empty player's video element when the first game opens from the sidebar", async () => {
    const user = userEvent.setup();
    // No game to reopen: the workspace starts empty.
    localStorage.setItem(
      "morvane.settings",
      JSON.stringify({ version: 4, libraryRoots: [root], collapsedLibraryRoots: [], sidebarCollapsed: false, recentGames: [], lastOpenedGamePath: "" }),
    );
    render(<App />);
    const emptyPanel = await screen.findByRole("region", { name: "Video player, no film loaded" }, { timeout: 60_000 });
    const video = emptyPanel.querySelector("video");
    expect(video).not.toBeNull();
    const films = screen.getByRole("navigation", { name: "Library film folders" });
    const entry = await within(films).findByRole("button", { name: /^1 North/ }, { timeout: 15_000 });
    await waitFor(() => expect(entry).toBeEnabled(), { timeout: 15_000 });
    await user.click(entry);
    const panel = await screen.findByRole("region", { name: "Video player" }, { timeout: 60_000 });
    await within(panel).findByText("Clip 1 / 5", {}, { timeout: 15_000 });
    expect(panel).toBe(emptyPanel);
    expect(panel.querySelector("video")).toBe(video);
    await waitFor(() => expect(played).toEqual([clipUrl(1)]));
  }, slow);

  it("moves to the next row on a Right tap, and the table's selection follows", async () => {
    const user = userEvent.setup();
    render(<App />);
    const panel = await screen.findByRole("region", { name: "Video player" }, { timeout: 60_000 });
    await within(panel).findByText("Clip 1 / 5", {}, { timeout: 15_000 });
    await waitFor(() => expect(played).toEqual([clipUrl(1)]));
    await user.keyboard("{ArrowRight}");
    await within(panel).findByText("Clip 2 / 5");
    expect(played.at(-1)).toBe(clipUrl(2));
    expect(screen.getByRole("region", { name: "Import review table" }).querySelector('[aria-current="true"]')).toHaveTextContent("D");
  }, slow);

  it("ends a held arrow key through the services' stopHeldKeyPlayback", async () => {
    const services = composeAppServices();
    render(<App services={services} />);
    const panel = await screen.findByRole("region", { name: "Video player" }, { timeout: 60_000 });
    await within(panel).findByText("Clip 1 / 5", {}, { timeout: 15_000 });
    const player = services.player.loaded()!;
    vi.useFakeTimers();
    fireEvent.keyDown(window, { key: "ArrowDown" });
    act(() => void vi.advanceTimersByTime(300));
    expect(player.isArrowHoldActive()).toBe(true);
    act(() => services.stopHeldKeyPlayback());
    expect(player.isArrowHoldActive()).toBe(false);
    vi.useRealTimers();
  }, slow);

  it("renders no table row again on a time update", async () => {
    render(<App />);
    const panel = await screen.findByRole("region", { name: "Video player" }, { timeout: 60_000 });
    await within(panel).findByText("Clip 1 / 5", {}, { timeout: 15_000 });
    const table = screen.getByRole("region", { name: "Import review table" });
    const rows = [...table.querySelectorAll("tbody tr")];
    const observer = new MutationObserver(() => undefined);
    observer.observe(table, { subtree: true, childList: true, characterData: true, attributes: true });
    const video = panel.querySelector("video") as HTMLVideoElement;
    Object.defineProperty(video, "currentTime", { configurable: true, value: 3.2 });
    Object.defineProperty(video, "duration", { configurable: true, value: 10 });
    fireEvent.timeUpdate(video);
    expect(within(panel).getByText("0:03 / 0:10")).toBeInTheDocument();
    expect(observer.takeRecords()).toEqual([]);
    expect([...table.querySelectorAll("tbody tr")]).toEqual(rows);
  }, slow);
});
