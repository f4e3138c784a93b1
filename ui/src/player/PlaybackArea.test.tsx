import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createRef, useSyncExternalStore } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { breakdownOf, putGame, settle } from "../review/reviewTestGame";
import { MenuPanel, useMenu, type Menu } from "../primitives/Menu";
import { PlaybackArea } from "./PlaybackArea";
import type { PlaylistPlayback } from "./playerController";
import { PlayerPlaylistContext, type PlayerPlaylist } from "./playerPlaylistContext";
import { createTestPlayer, testFolder, type TestPlayer } from "./playerTesting";

let p: TestPlayer;
let played: string[];

beforeEach(() => {
  played = [];
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(function (this: HTMLMediaElement) {
    played.push(this.querySelector("source")?.getAttribute("src") ?? "");
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
  p = createTestPlayer();
});

afterEach(() => {
  p.t.uninstall();
  vi.restoreAllMocks();
});

function Area({ playing = null }: { playing?: PlayerPlaylist | null }) {
  const reviewState = useSyncExternalStore(p.t.review.subscribe, p.t.review.getSnapshot);
  return (
    <PlayerPlaylistContext.Provider value={playing}>
      <PlaybackArea player={p.player} reviewState={reviewState} playerFrameRef={createRef()} isKeyBlocked={() => false} />
    </PlayerPlaylistContext.Provider>
  );
}

async function openWithBreakdown() {
  putGame(p.t.fs, testFolder, ["Wide - Clip 001.mp4", "Tight - Clip 001.mp4", "Wide - Clip 002.mp4", "Wide - Clip 003.mp4", "Wide - Clip 004.mp4", "Wide - Clip 005.mp4"], ["plays.csv"]);
  p.t.breakdowns.set(`${testFolder}/plays.csv`, breakdownOf("ODK", ["O", "D", "K", "O", "D"]));
  render(<Area />);
  await act(async () => {
    await p.t.review.openGame(testFolder);
    await settle();
  });
  // The empty element takes the first clip once a frame has been drawn.
  await waitFor(() => expect(played).toHaveLength(1));
}

describe("the player above the review", () => {
  it("shows nothing to play before a game opens", () => {
    render(<Area />);
    expect(screen.getByRole("region", { name: "Video player, no film loaded" })).toBeInTheDocument();
    expect(screen.getByText("No film loaded")).toBeInTheDocument();
    expect(screen.getByText("Waiting for film")).toBeInTheDocument();
  });

  it("plays the first row of an opened game and shows its breakdown values", async () => {
    await openWithBreakdown();
    const details = screen.getByLabelText("Selected clip details");
    expect(within(details).getByText("Clip 1 / 5")).toBeInTheDocument();
    expect(within(details).getByText("Wide - Clip 001.mp4")).toBeInTheDocument();
    const cells = [...details.querySelectorAll(".overlay-detail")].map((cell) => cell.textContent);
    expect(cells.slice(0, 2)).toEqual(["PLAY #1", "ODKO"]);
    expect(played).toEqual([`asset:${testFolder}/Wide - Clip 001.mp4`]);
    expect(screen.getByRole("button", { name: /Angles: 2\/2/ })).toHaveTextContent("Wide");
  });

  it("draws the opened game before its first clip loads, and switches clips at once", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const drawFrames = async () => {
      await act(async () => {
        for (const callback of frames.splice(0)) callback(performance.now());
        await settle();
      });
    };
    putGame(p.t.fs, testFolder, ["Wide - Clip 001.mp4", "Wide - Clip 002.mp4"], ["plays.csv"]);
    p.t.breakdowns.set(`${testFolder}/plays.csv`, breakdownOf("ODK", ["O", "D"]));
    render(<Area />);
    await act(async () => {
      await p.t.review.openGame(testFolder);
      await settle();
    });
    // The opened game is drawn while the element still holds nothing and nothing plays.
    expect(screen.getByText("Clip 1 / 2")).toBeInTheDocument();
    expect(document.querySelector("video source")).toBeNull();
    expect(played).toEqual([]);
    // The frame that shows the opened game is drawn with nothing queued behind it; the load follows the next one.
    await drawFrames();
    expect(played).toEqual([]);
    await drawFrames();
    expect(document.querySelector("video source")).toHaveAttribute("src", `asset:${testFolder}/Wide - Clip 001.mp4`);
    expect(played).toEqual([`asset:${testFolder}/Wide - Clip 001.mp4`]);
    // The element holding a source takes the next one without waiting for a frame.
    await act(async () => {
      screen.getByRole("button", { name: "Next matched clip" }).click();
      await settle();
    });
    expect(played).toEqual([`asset:${testFolder}/Wide - Clip 001.mp4`, `asset:${testFolder}/Wide - Clip 002.mp4`]);
  });

  it("moves to the next row with the Next button and to another angle from the angle menu", async () => {
    const user = userEvent.setup();
    await openWithBreakdown();
    await user.click(screen.getByRole("button", { name: "Next matched clip" }));
    expect(screen.getByText("Clip 2 / 5")).toBeInTheDocument();
    expect(screen.getByText("ODK").nextSibling).toHaveTextContent("D");
    await user.click(screen.getByRole("button", { name: "Previous matched clip" }));
    await user.click(screen.getByRole("button", { name: /Angles: 2\/2/ }));
    await user.click(within(screen.getByRole("menu", { name: "Enabled playback angles" })).getByRole("checkbox", { name: "Wide" }));
    expect(screen.getByRole("button", { name: /Angles: 1\/2/ })).toHaveTextContent("Tight");
    expect(played.at(-1)).toBe(`asset:${testFolder}/Tight - Clip 001.mp4`);
    // A press outside closes the menu.
    await user.click(screen.getByLabelText("Selected clip details"));
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("closes the angle menu as every menu does: on Escape with the focus back on its button, and when another menu opens", async () => {
    const user = userEvent.setup();
    await openWithBreakdown();
    const angles = screen.getByRole("button", { name: /Angles: 2\/2/ });
    await user.click(angles);
    await user.click(within(screen.getByRole("menu", { name: "Enabled playback angles" })).getByRole("checkbox", { name: "Tight" }));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(angles).toHaveFocus();

    await user.click(angles);
    expect(screen.getByRole("menu", { name: "Enabled playback angles" })).toBeInTheDocument();
    function OtherMenu() {
      const menu = useMenu<HTMLButtonElement>();
      return (
        <>
          <button type="button" ref={menu.buttonRef} {...menu.buttonProps}>
            Other
          </button>
          <MenuPanel menu={menu as unknown as Menu} role="group" aria-label="Other menu">
            <span>item</span>
          </MenuPanel>
        </>
      );
    }
    render(<OtherMenu />);
    act(() => screen.getByRole("button", { name: "Other" }).click());
    expect(screen.getByRole("group", { name: "Other menu" })).toBeInTheDocument();
    expect(screen.queryByRole("menu", { name: "Enabled playback angles" })).toBeNull();
  });

  it("marks a clip from the toolbar and enables Save Clip once the marks are a second apart", async () => {
    const user = userEvent.setup();
    await openWithBreakdown();
    const video = document.querySelector("video") as HTMLVideoElement;
    video.currentTime = 2;
    await user.click(screen.getByRole("button", { name: "Mark In" }));
    video.currentTime = 2.5;
    await user.click(screen.getByRole("button", { name: "Mark Out" }));
    expect(screen.getByRole("button", { name: "Save Clip" })).toBeDisabled();
    video.currentTime = 3.5;
    await user.click(screen.getByRole("button", { name: "Mark Out" }));
    expect(screen.getByText("0:03")).toHaveClass("virtual-clip-mark-time");
    expect(screen.getByRole("button", { name: "Save Clip" })).toBeEnabled();
  });

  it("shows the selected clip's coach note, and no note once a playlist without a current clip takes the player", async () => {
    // A saved playlist as the playlists hand it to the player: playing, with no clip of it current yet.
    let isPlaylistActive = false;
    const playlist: PlaylistPlayback = { isActive: () => isPlaylistActive, hasCurrentItem: () => false, navigate: () => false, subscribe: () => () => undefined };
    p = createTestPlayer({ playlist });
    putGame(p.t.fs, testFolder, ["Wide - Clip 001.mp4", "Wide - Clip 002.mp4"]);
    p.t.fs.putFile(
      p.t.dataFilePath(testFolder),
      JSON.stringify({ version: 1, gameFolderPath: testFolder, clips: { "clip-2": { clipNumber: 2, notes: "  Watch the safety  " } } }),
    );
    const { rerender } = render(<Area playing={{ playlistView: null }} />);
    await act(async () => {
      await p.t.review.openGame(testFolder);
      await settle();
    });
    expect(screen.queryByLabelText("Coach note")).toBeNull();
    await userEvent.setup().click(screen.getByRole("button", { name: "Next matched clip" }));
    expect(screen.getByLabelText("Coach note")).toHaveTextContent("Watch the safety");

    isPlaylistActive = true;
    rerender(<Area playing={{ playlistView: { position: null, itemCount: 0, hasCurrentItem: false } }} />);
    const details = screen.getByLabelText("Selected clip details");
    expect(within(details).getByText("No playlist clip selected")).toBeInTheDocument();
    expect(screen.getByText("Select a clip to play.")).toBeInTheDocument();
    expect(screen.queryByLabelText("Coach note")).toBeNull();
    expect(screen.queryByText(/Watch the safety/)).toBeNull();
  });
});
