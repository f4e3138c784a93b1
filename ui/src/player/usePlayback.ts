// The player in the root component: reads the player's state, hands it the panel's elements,
// tells it which source the element holds and derives everything the panel shows.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import { gameSportProfileId } from "../data/clipUserData";
import { afterFirstPaint } from "../primitives/afterFirstPaint";
import { pathBaseName } from "../primitives/paths";
import type { ReviewRow } from "../records/reviewRow";
import type { ReviewState } from "../review/reviewController";
import { anglesButtonLabel, anglesOfClips, playingAngle } from "./angles";
import { playerOverlayFields, type PlayerOverlayField } from "./overlayFields";
import type { PlayerController, PlayerState } from "./playerController";
import { clipCounterText, formatClock, formatOptionalClock, progressMaxOf, progressValueOf, rangeDuration, timeWithinRange } from "./playerTime";
import { canSaveMarkedRange } from "./virtualClips";
import type { VideoPlayerPanelProps } from "./videoPlayerPanelProps";

/** Favorites or saved-playlist playback as the panel shows it. */
export interface PlaylistPanelView {
  /** The current item's 1-based position among the playlist's items, or null when it is not among them. */
  position: number | null;
  itemCount: number;
  hasCurrentItem: boolean;
}

export interface PlaybackInputs {
  player: PlayerController;
  /** The review state; null while the review is not loaded. */
  reviewState: ReviewState | null;
  /** The frame element's reference when the root component holds it (the pane size measures it). */
  playerFrameRef?: RefObject<HTMLDivElement | null>;
  /** Set while Favorites or a saved playlist is being played. */
  playlistView?: PlaylistPanelView | null;
}

export interface Playback {
  state: PlayerState;
  videoRef: RefObject<HTMLVideoElement | null>;
  playerFrameRef: RefObject<HTMLDivElement | null>;
  angleChecklistRef: RefObject<HTMLDivElement | null>;
  /** Everything the panel is given. */
  panelProps: VideoPlayerPanelProps;
}

function gameDisplayName(reviewState: ReviewState): string {
  const metadata = reviewState.gameOverlay?.gameMetadata;
  return metadata?.displayName?.trim() || metadata?.eventName?.trim() || pathBaseName(reviewState.loadedGame.gameFolder);
}

function selectedClipLabel(active: boolean, playlistPlayback: boolean, row: ReviewRow | null, clipName: string | undefined): string {
  if (!active) return playlistPlayback ? "No playlist clip selected" : "No film loaded";
  if (row && row.status !== "matched") return "No matched clip";
  return clipName ?? "No clip selected";
}

/**
 * The source the video element is drawn with. An element that holds no source takes one only
 * once the frames after the change have been drawn: its first load starts the media framework's work for it
 * (on the first opening of a game, about 120 ms of the page's thread), which would otherwise run
 * before the frame that shows the opened game's table. A source that replaces another one, or
 * none, is drawn at once.
 */
function useSourceAfterPaint(wanted: string): string {
  const [shown, setShown] = useState("");
  const next = wanted === "" || shown !== "" ? wanted : "";
  if (next !== shown) setShown(next);
  useEffect(() => {
    if (shown !== "" || wanted === "") return;
    // The frame after this commit draws the opened game; the source comes after the next one, so
    // that no work queued behind that first frame waits for the load.
    let cancel = afterFirstPaint(() => {
      cancel = afterFirstPaint(() => setShown(wanted));
    });
    return () => cancel();
  }, [shown, wanted]);
  return next;
}

export function usePlayback({ player, reviewState, playlistView = null, playerFrameRef: givenFrameRef }: PlaybackInputs): Playback {
  const state = useSyncExternalStore(player.subscribe, player.getSnapshot);
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const ownFrameRef = useRef<HTMLDivElement | null>(null);
  const playerFrameRef = givenFrameRef ?? ownFrameRef;
  const angleChecklistRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    player.attachElements({ video: () => videoRef.current, frame: () => playerFrameRef.current });
    return () => player.attachElements({ video: () => null, frame: () => null });
  }, [player, playerFrameRef]);

  const current = player.selection();
  const shownSource = useSourceAfterPaint(current.isPlayerActive ? current.selectedClipUrl : "");

  // The element holds the source drawn below once this render is committed: a load waiting for it goes on.
  const shownRowId = current.selectedRowId;
  useEffect(() => {
    player.sourceShown(shownSource, shownRowId);
  }, [player, shownSource, shownRowId]);

  useEffect(() => {
    if (videoRef.current) videoRef.current.muted = state.isMuted;
  }, [state.isMuted, current.selectedClipUrl]);

  const clips = reviewState?.loadedGame.clips;
  const detectedAngles = useMemo(() => anglesOfClips(clips ?? []), [clips]);
  const isGameLoaded = current.gameFolder !== "";
  const isPlaylistPlayback = playlistView !== null;
  const active = current.isPlayerActive;
  const row = current.selectedRow;
  const sport = gameSportProfileId(reviewState?.gameOverlay?.settings);

  const selectedDetails = useMemo<PlayerOverlayField[]>(() => {
    if (!active || !reviewState) return [];
    const fields = playerOverlayFields(row, sport);
    return isPlaylistPlayback ? [{ label: "SOURCE ZIZI", value: gameDisplayName(reviewState) }, ...fields] : fields;
  }, [active, row, sport, isPlaylistPlayback, reviewState]);

  let clipCounter = "";
  if (playlistView) {
    clipCounter = playlistView.position === null ? "Not in playlist" : clipCounterText(playlistView.position, playlistView.itemCount);
  } else if (isGameLoaded) {
    const rows = current.navigationRows;
    const index = rows.findIndex((candidate) => candidate.id === current.selectedRowId);
    clipCounter = clipCounterText(index === -1 ? null : index + 1, rows.length);
  }

  const range = current.range;
  const canMark = player.canMarkVirtualClip();

  const panelProps: VideoPlayerPanelProps = {
    videoRef,
    playerFrameRef,
    angleChecklistRef,
    isEmptyState: !active,
    ...(isPlaylistPlayback ? { emptyMessage: "Select a clip to play." } : {}),
    selectedClipSrc: shownSource,
    selectedClipLabel: selectedClipLabel(active, isPlaylistPlayback, row, current.selectedClip?.name),
    clipCounter,
    selectedDetails,
    isPlaying: state.isPlaying,
    playbackStatus: isGameLoaded ? state.playbackStatus : "Waiting for film",
    progressMax: progressMaxOf(state.videoDuration, range),
    progressValue: progressValueOf(state.videoCurrentTime, state.videoDuration, range),
    videoCurrentTimeLabel: formatClock(timeWithinRange(state.videoCurrentTime, range)),
    videoDurationLabel: formatClock(rangeDuration(state.videoDuration, range)),
    videoError: state.videoError,
    // Only the clip the panel shows has a note: none while nothing is playable (no film, no playlist clip).
    coachNote: active ? (row?.userData?.notes?.trim() ?? "") : "",
    detectedAngles,
    enabledAngles: state.enabledAngles,
    enabledAngleSet: current.enabledSet,
    displayedAngle: playingAngle(current.selectedClip, detectedAngles),
    enabledAngleSummary: anglesButtonLabel(state.enabledAngles, detectedAngles),
    angleSelectorLabel: "Currently playing angle",
    navigationMode: state.navigationMode,
    isAngleChecklistOpen: state.isAngleChecklistOpen,
    isLoopCurrentClipEnabled: state.isLoopCurrentClipEnabled,
    isMuted: state.isMuted,
    canMarkVirtualClip: canMark,
    canSaveVirtualClip: canMark && canSaveMarkedRange(state.virtualClipMarkIn, state.virtualClipMarkOut),
    virtualClipMarkInLabel: formatOptionalClock(state.virtualClipMarkIn),
    virtualClipMarkOutLabel: formatOptionalClock(state.virtualClipMarkOut),
    virtualClipStatus: state.virtualClipStatus,
    canNavigate: playlistView ? playlistView.itemCount > 0 : isGameLoaded && current.navigationRows.length > 0,
    onVideoCanPlay: player.handleVideoCanPlay,
    onVideoDurationChange: player.refreshPlaybackTime,
    onVideoLoadedMetadata: player.handleVideoLoadedMetadata,
    onVideoTimeUpdate: player.handleTimeUpdate,
    onVideoError: player.handleVideoError,
    onVideoPlay: player.handleVideoPlay,
    onVideoPause: player.handleVideoPause,
    onVideoEnded: player.handleClipEnded,
    onPrevious: () => void player.stepClip(-1),
    onNext: () => void player.stepClip(1),
    onRestart: player.restartClip,
    onTogglePlay: player.togglePlayback,
    onToggleLoopCurrentClip: player.toggleLoopCurrentClip,
    onToggleMute: player.toggleMute,
    onDrawModeActivated: player.pauseForDrawing,
    onMarkVirtualClipIn: player.markVirtualClipIn,
    onMarkVirtualClipOut: player.markVirtualClipOut,
    onSaveVirtualClip: () => void player.saveVirtualClip(),
    onClearVirtualClipMarks: player.clearVirtualClipMarks,
    onProgressChange: player.scrubTo,
    onToggleAngleChecklist: player.toggleAngleChecklist,
    onToggleAngle: player.toggleAngle,
    onNavigationModeChange: player.changeNavigationMode,
    onFullscreen: player.toggleFullscreen,
  };

  return { state, videoRef, playerFrameRef, angleChecklistRef, panelProps };
}
