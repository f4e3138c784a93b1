import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { givePicture, panelProps, placeElement, TestPanel } from "./playerPanelTesting";

const button = (name: string) => screen.getByRole("button", { name });

describe("the video player panel", () => {
  it("shows the selected clip's counter, label and details, and loads its URL as an MP4 source", () => {
    const props = panelProps({ coachNote: "Watch the guard" });
    const { container } = render(<TestPanel {...props} />);
    const panel = screen.getByRole("region", { name: "Video player" });
    expect(panel).toHaveClass("player-panel");
    expect(panel).not.toHaveClass("empty-player-panel");
    expect(panel).toHaveAttribute("data-tour-id", "player-panel");
    const details = screen.getByLabelText("Selected clip details");
    expect(within(details).getByText("Clip 1 / 3")).toBeInTheDocument();
    expect(within(details).getByText("Wide - clip 1.mp4")).toHaveAttribute("title", "Wide - clip 1.mp4");
    expect([...details.querySelectorAll(".overlay-detail")].map((cell) => cell.textContent)).toEqual(["PLAY #1", "ODKO"]);
    const source = container.querySelector("video.video-player > source");
    expect(source).toHaveAttribute("src", props.selectedClipSrc);
    expect(source).toHaveAttribute("type", "video/mp4");
    expect(container.querySelector("video")).toHaveAttribute("preload", "metadata");
    expect(screen.getByLabelText("Coach note")).toHaveTextContent("Coach noteWatch the guard");
    expect(screen.getByRole("slider", { name: "Scrub clip" })).toHaveAttribute("max", "10");
    expect(screen.getByText("0:02 / 0:10")).toBeInTheDocument();
    expect(screen.getByText("Paused")).toHaveAttribute("aria-live", "polite");
  });

  it("puts a new source child in place for a new URL", () => {
    const props = panelProps();
    const { container, rerender } = render(<TestPanel {...props} />);
    const first = container.querySelector("source");
    rerender(<TestPanel {...props} selectedClipSrc="http://127.0.0.1:9/token/b.mp4" />);
    const second = container.querySelector("source");
    expect(second).toHaveAttribute("src", "http://127.0.0.1:9/token/b.mp4");
    expect(second).not.toBe(first);
    rerender(<TestPanel {...props} selectedClipSrc="" />);
    expect(container.querySelector("source")).toBeNull();
    expect(screen.getByText("Select a matched row to load a clip.")).toBeInTheDocument();
  });

  it("shows the empty state with the toolbar and every clip control disabled", () => {
    render(<TestPanel {...panelProps({ isEmptyState: true, selectedClipSrc: "", canNavigate: false, canMarkVirtualClip: false, selectedDetails: [] })} />);
    const panel = screen.getByRole("region", { name: "Video player, no film loaded" });
    expect(panel).toHaveClass("player-panel", "empty-player-panel");
    expect(screen.getByText("Player")).toBeInTheDocument();
    expect(screen.getByText("Add a game to start reviewing film.")).toBeInTheDocument();
    for (const name of ["Previous matched clip", "Restart clip", "Play", "Next matched clip", "Loop current clip", "Turn drawing mode on", "Clips", "Time", "Mute audio", "Fullscreen"]) {
      expect(button(name)).toBeDisabled();
    }
    expect(screen.getByRole("slider", { name: "Scrub clip" })).toBeDisabled();
    expect(screen.getByRole("group", { name: "Manual virtual clip controls" })).toBeInTheDocument();
    expect(button("Mark In")).toBeDisabled();
  });

  it("shows a playlist's empty message in place of the placeholder", () => {
    render(<TestPanel {...panelProps({ isEmptyState: true, selectedClipSrc: "", emptyMessage: "Select a clip to play." })} />);
    expect(screen.getByText("Select a clip to play.")).toBeInTheDocument();
  });

  it("labels the toggles by their state", () => {
    const props = panelProps({ isPlaying: true, isLoopCurrentClipEnabled: true, isMuted: true, navigationMode: "time" });
    render(<TestPanel {...props} />);
    expect(button("Pause")).toHaveAttribute("title", "Pause");
    expect(button("Disable loop current clip")).toHaveAttribute("title", "Loop current clip on");
    expect(button("Disable loop current clip")).toHaveAttribute("aria-pressed", "true");
    expect(button("Unmute audio")).toHaveClass("active");
    expect(button("Time")).toHaveAttribute("aria-pressed", "true");
    expect(button("Clips")).toHaveAttribute("aria-pressed", "false");
    expect(button("Clips")).toHaveAttribute("title", "Clips mode: review detected clip rows");
  });

  it("wires the controls to the root component's operations", async () => {
    const user = userEvent.setup();
    const props = panelProps();
    render(<TestPanel {...props} />);
    expect(within(screen.getByRole("group", { name: "Clip controls" })).getAllByRole("button")).toHaveLength(6);
    await user.click(button("Previous matched clip"));
    await user.click(button("Next matched clip"));
    await user.click(button("Restart clip"));
    await user.click(button("Play"));
    await user.click(button("Time"));
    await user.click(button("Fullscreen"));
    expect(props.onPrevious).toHaveBeenCalledOnce();
    expect(props.onNext).toHaveBeenCalledOnce();
    expect(props.onRestart).toHaveBeenCalledOnce();
    expect(props.onTogglePlay).toHaveBeenCalledOnce();
    expect(props.onNavigationModeChange).toHaveBeenCalledWith("time");
    expect(props.onFullscreen).toHaveBeenCalledOnce();
    fireEvent.change(screen.getByRole("slider", { name: "Scrub clip" }), { target: { value: "7.05" } });
    expect(props.onProgressChange).toHaveBeenCalledWith(7.05);
  });

  it("shows a media error as an alert", () => {
    render(<TestPanel {...panelProps({ videoError: "Video decode error. The MP4 codec may not be supported." })} />);
    expect(screen.getByRole("alert")).toHaveTextContent("Video decode error. The MP4 codec may not be supported.");
    expect(screen.getByRole("alert")).toHaveClass("player-video-error");
  });

  it("offers the angle menu only for detected angles and keeps the last enabled angle on", async () => {
    const user = userEvent.setup();
    const props = panelProps({ isAngleChecklistOpen: true, enabledAngles: ["Tight"], enabledAngleSet: new Set(["Tight"]), enabledAngleSummary: "Angles: 1/2" });
    const { rerender } = render(<TestPanel {...props} />);
    const trigger = screen.getByRole("button", { name: /Angles: 1\/2/ });
    expect(trigger).toHaveAttribute("aria-expanded", "true");
    expect(trigger).toHaveAttribute("title", "Currently playing angle");
    const menu = screen.getByRole("menu", { name: "Enabled playback angles" });
    expect(within(menu).getByRole("checkbox", { name: "Tight" })).toBeDisabled();
    await user.click(within(menu).getByRole("checkbox", { name: "Wide" }));
    expect(props.onToggleAngle).toHaveBeenCalledWith("Wide");
    await user.click(trigger);
    expect(props.onToggleAngleChecklist).toHaveBeenCalledOnce();
    rerender(<TestPanel {...props} detectedAngles={[]} />);
    expect(screen.queryByRole("button", { name: /Angles/ })).toBeNull();
  });
});

describe("the drawing layer", () => {
  function renderDrawable(change = {}) {
    const props = panelProps(change);
    const view = render(<TestPanel {...props} />);
    const video = view.container.querySelector("video") as HTMLVideoElement;
    const stage = view.container.querySelector(".video-stage") as HTMLElement;
    placeElement(stage, { left: 0, top: 0, width: 1000, height: 600 });
    placeElement(video, { left: 0, top: 0, width: 1000, height: 600 });
    const layer = () => view.container.querySelector("svg.telestration-layer") as SVGSVGElement;
    const paths = () => [...view.container.querySelectorAll("path.telestration-stroke")].map((path) => path.getAttribute("d"));
    const loadPicture = () => {
      givePicture(video, 1600, 900);
      fireEvent.loadedMetadata(video);
      // The layer lies over the picture: 1000 x 562.5 centred in the 600-pixel stage.
      placeElement(layer(), { left: 0, top: 18.75, width: 1000, height: 562.5 });
    };
    const drag = (points: Array<[number, number]>, pointerId = 1) => {
      const [first, ...rest] = points;
      fireEvent.pointerDown(layer(), { pointerId, button: 0, clientX: first![0], clientY: first![1] });
      for (const [x, y] of rest) fireEvent.pointerMove(layer(), { pointerId, clientX: x, clientY: y });
      const last = points[points.length - 1]!;
      fireEvent.pointerUp(layer(), { pointerId, clientX: last[0], clientY: last[1] });
    };
    return { ...view, props, video, layer, paths, loadPicture, drag };
  }

  it("stretches its view box over the letterboxed picture and records a drag as a path", async () => {
    const user = userEvent.setup();
    const view = renderDrawable();
    view.loadPicture();
    expect(view.layer()).toHaveStyle({ left: "0px", top: "18.75px", width: "1000px", height: "562.5px" });
    expect(view.layer()).toHaveAttribute("viewBox", "0 0 1000 1000");
    expect(view.layer()).toHaveAttribute("preserveAspectRatio", "none");
    await user.click(button("Turn drawing mode on"));
    expect(view.props.onDrawModeActivated).toHaveBeenCalledOnce();
    expect(view.layer()).toHaveClass("active");
    expect(screen.getByLabelText("Drawing tools")).toBeInTheDocument();
    view.drag([[500, 300], [600, 300], [600.5, 300], [1200, -50]]);
    // The step of half a pixel is under 2 units and dropped; the point outside the picture is clamped.
    expect(view.paths()).toEqual(["M 500.0 500.0 L 600.0 500.0 L 1000.0 0.0"]);
  });

  it("leaves no stroke for a click, nor for a drag that never moves 2 units", async () => {
    const user = userEvent.setup();
    const view = renderDrawable();
    view.loadPicture();
    await user.click(button("Turn drawing mode on"));
    view.drag([[500, 300]]);
    view.drag([[500, 300], [501, 300.5]]);
    expect(view.paths()).toEqual([]);
    expect(button("Undo last drawing stroke")).toBeDisabled();
    expect(button("Clear drawings")).toBeDisabled();
  });

  it("refuses pointer downs while the video has no picture size", async () => {
    const user = userEvent.setup();
    const view = renderDrawable();
    await user.click(button("Turn drawing mode on"));
    expect(view.layer()).not.toHaveClass("active");
    view.drag([[500, 300], [700, 300]]);
    expect(view.paths()).toEqual([]);
  });

  it("undoes, clears, keeps strokes when drawing ends, and clears them when playback starts", async () => {
    const user = userEvent.setup();
    const view = renderDrawable();
    view.loadPicture();
    await user.click(button("Turn drawing mode on"));
    view.drag([[100, 100], [200, 100]]);
    view.drag([[100, 200], [200, 200]]);
    expect(view.paths()).toHaveLength(2);
    await user.click(button("Undo last drawing stroke"));
    expect(view.paths()).toHaveLength(1);
    await user.click(button("Clear drawings"));
    expect(view.paths()).toHaveLength(0);
    expect(screen.getByLabelText("Drawing tools")).toBeInTheDocument();

    view.drag([[100, 100], [200, 100]]);
    await user.click(button("Turn drawing mode off"));
    expect(view.paths()).toHaveLength(1);
    expect(screen.queryByLabelText("Drawing tools")).toBeNull();
    fireEvent.play(view.video);
    expect(view.paths()).toHaveLength(0);
    expect(view.props.onVideoPlay).toHaveBeenCalledOnce();
  });

  it("clears drawings and drawing mode on the Play button and on a new clip", async () => {
    const user = userEvent.setup();
    const view = renderDrawable();
    view.loadPicture();
    await user.click(button("Turn drawing mode on"));
    view.drag([[100, 100], [200, 100]]);
    await user.click(button("Play"));
    expect(view.paths()).toHaveLength(0);
    expect(button("Turn drawing mode on")).toHaveAttribute("aria-pressed", "false");
    expect(view.props.onTogglePlay).toHaveBeenCalledOnce();

    await user.click(button("Turn drawing mode on"));
    view.drag([[100, 100], [200, 100]]);
    act(() => view.rerender(<TestPanel {...view.props} selectedClipSrc="http://127.0.0.1:9/token/other.mp4" />));
    expect(view.paths()).toHaveLength(0);
    expect(button("Turn drawing mode off")).toBeInTheDocument();
    act(() => view.rerender(<TestPanel {...view.props} selectedClipSrc="" />));
    expect(button("Turn drawing mode on")).toBeDisabled();
  });
});
