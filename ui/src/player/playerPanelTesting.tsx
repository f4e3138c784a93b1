// The player panel with fixture values for page tests: every callback a spy, every value
// overridable, and a video element that reports a picture size and a place on screen.
import { createRef } from "react";
import { vi } from "vitest";
import { VideoPlayerPanel } from "./VideoPlayerPanel";
import type { VideoPlayerPanelProps } from "./videoPlayerPanelProps";

type Callbacks = { [K in keyof VideoPlayerPanelProps as K extends `on${string}` ? K : never]: VideoPlayerPanelProps[K] };

export function panelProps(change: Partial<VideoPlayerPanelProps> = {}): VideoPlayerPanelProps {
  const callbacks: Callbacks = {
    onVideoCanPlay: vi.fn(),
    onVideoDurationChange: vi.fn(),
    onVideoLoadedMetadata: vi.fn(),
    onVideoTimeUpdate: vi.fn(),
    onVideoError: vi.fn(),
    onVideoPlay: vi.fn(),
    onVideoPause: vi.fn(),
    onVideoEnded: vi.fn(),
    onPrevious: vi.fn(),
    onNext: vi.fn(),
    onRestart: vi.fn(),
    onTogglePlay: vi.fn(),
    onToggleLoopCurrentClip: vi.fn(),
    onToggleMute: vi.fn(),
    onDrawModeActivated: vi.fn(),
    onMarkVirtualClipIn: vi.fn(),
    onMarkVirtualClipOut: vi.fn(),
    onSaveVirtualClip: vi.fn(),
    onClearVirtualClipMarks: vi.fn(),
    onProgressChange: vi.fn(),
    onToggleAngleChecklist: vi.fn(),
    onToggleAngle: vi.fn(),
    onNavigationModeChange: vi.fn(),
    onFullscreen: vi.fn(),
  };
  return {
    videoRef: createRef<HTMLVideoElement>(),
    playerFrameRef: createRef<HTMLDivElement>(),
    angleChecklistRef: createRef<HTMLDivElement>(),
    isEmptyState: false,
    selectedClipSrc: "http://127.0.0.1:9/token/%2Ffilm%2FWide%20-%20clip%201.mp4",
    selectedClipLabel: "Wide - clip 1.mp4",
    clipCounter: "Clip 1 / 3",
    selectedDetails: [
      { label: "PLAY #", value: "1" },
      { label: "ODK", value: "O" },
    ],
    isPlaying: false,
    playbackStatus: "Paused",
    progressMax: 10,
    progressValue: 2,
    videoCurrentTimeLabel: "0:02",
    videoDurationLabel: "0:10",
    videoError: "",
    coachNote: "",
    detectedAngles: ["Wide", "Tight"],
    enabledAngles: ["Wide", "Tight"],
    enabledAngleSet: new Set(["Wide", "Tight"]),
    displayedAngle: "Wide",
    enabledAngleSummary: "Angles: 2/2",
    angleSelectorLabel: "Currently playing angle",
    navigationMode: "clips",
    isAngleChecklistOpen: false,
    isLoopCurrentClipEnabled: false,
    isMuted: false,
    canMarkVirtualClip: true,
    canSaveVirtualClip: false,
    virtualClipMarkInLabel: "--:--",
    virtualClipMarkOutLabel: "--:--",
    virtualClipStatus: "",
    canNavigate: true,
    ...callbacks,
    ...change,
  };
}

export function TestPanel(props: VideoPlayerPanelProps) {
  return <VideoPlayerPanel {...props} />;
}

type Rect = { left: number; top: number; width: number; height: number };

/** Gives an element a fixed place on screen. */
export function placeElement(element: Element, rect: Rect): void {
  element.getBoundingClientRect = () =>
    ({ ...rect, x: rect.left, y: rect.top, right: rect.left + rect.width, bottom: rect.top + rect.height, toJSON: () => rect }) as DOMRect;
}

/** Gives the video a picture size (its metadata loaded). */
export function givePicture(video: HTMLVideoElement, width: number, height: number): void {
  Object.defineProperty(video, "videoWidth", { configurable: true, get: () => width });
  Object.defineProperty(video, "videoHeight", { configurable: true, get: () => height });
}
