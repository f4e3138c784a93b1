// The player panel above the review: details of the selected clip, the video with its drawing
// layer and coach note, the controls and the virtual clip toolbar. Everything but the drawings
// comes from the root component.
import { useRef, type ChangeEvent } from "react";
import { FeedbackNotice } from "../primitives/FeedbackNotice";
import { AngleChecklist } from "./AngleChecklist";
import { DrawingLayer } from "./DrawingLayer";
import type { NavigationMode } from "./navigationMode";
import { PlayerIcon } from "./PlayerIcon";
import { useDrawing } from "./useDrawing";
import { VirtualClipToolbar } from "./VirtualClipToolbar";
import type { VideoPlayerPanelProps } from "./videoPlayerPanelProps";
import "./player.css";

const navigationModes: ReadonlyArray<{ mode: NavigationMode; label: string; title: string }> = [
  { mode: "clips", label: "Clips", title: "Clips mode: review detected clip rows" },
  { mode: "time", label: "Time", title: "Time mode: review longer video rows" },
];

export function VideoPlayerPanel(props: VideoPlayerPanelProps) {
  const { videoRef, playerFrameRef, selectedClipSrc: src, isEmptyState } = props;
  const stageRef = useRef<HTMLDivElement | null>(null);
  const drawing = useDrawing({ videoRef, stageRef, frameRef: playerFrameRef }, src, props.onDrawModeActivated);
  const hasUrl = src !== "";
  const placeholder = props.emptyMessage ?? (isEmptyState ? "Add a game to start reviewing film." : "Select a matched row to load a clip.");

  return (
    <section
      className={isEmptyState ? "player-panel empty-player-panel" : "player-panel"}
      data-tour-id="player-panel"
      aria-label={isEmptyState ? "Video player, no film loaded" : "Video player"}
    >
      <div className="player-surface">
        <div className="video-frame" ref={playerFrameRef}>
          <ClipDetails {...props} />

          <div className="video-stage" ref={stageRef}>
            <video
              ref={videoRef}
              className="video-player"
              playsInline
              preload="metadata"
              muted={props.isMuted}
              onCanPlay={() => {
                drawing.measure();
                props.onVideoCanPlay();
              }}
              onDurationChange={props.onVideoDurationChange}
              onLoadedMetadata={() => {
                drawing.measure();
                props.onVideoLoadedMetadata();
              }}
              onTimeUpdate={props.onVideoTimeUpdate}
              onError={props.onVideoError}
              onPlay={() => {
                drawing.clearForPlayback();
                props.onVideoPlay();
              }}
              onPause={props.onVideoPause}
              onEnded={props.onVideoEnded}
            >
              {hasUrl ? <source key={src} src={src} type="video/mp4" /> : null}
            </video>
            {hasUrl ? null : <div className="video-placeholder">{placeholder}</div>}
            <DrawingLayer drawing={drawing} />
            {props.coachNote ? (
              <div className="coach-note-video-overlay" aria-label="Coach note">
                <span className="coach-note-caption">Coach note</span>
                <p className="coach-note-text">{props.coachNote}</p>
              </div>
            ) : null}
          </div>

          <div className="video-controls-overlay">
            <div className="player-controls player-controls-left" role="group" aria-label="Clip controls">
              <button
                type="button"
                className="player-icon-button"
                aria-label="Previous matched clip"
                title="Previous matched clip"
                disabled={!props.canNavigate}
                onClick={props.onPrevious}
              >
                <PlayerIcon name="previous" />
              </button>
              <button type="button" className="player-icon-button" aria-label="Restart clip" title="Restart clip" disabled={!hasUrl} onClick={props.onRestart}>
                <PlayerIcon name="restart" />
              </button>
              <button
                type="button"
                className="player-icon-button primary"
                aria-label={props.isPlaying ? "Pause" : "Play"}
                title={props.isPlaying ? "Pause" : "Play"}
                disabled={!hasUrl}
                onClick={() => {
                  drawing.clearForPlayback();
                  props.onTogglePlay();
                }}
              >
                <PlayerIcon name={props.isPlaying ? "pause" : "play"} />
              </button>
              <button
                type="button"
                className="player-icon-button"
                aria-label="Next matched clip"
                title="Next matched clip"
                disabled={!props.canNavigate}
                onClick={props.onNext}
              >
                <PlayerIcon name="next" />
              </button>
              <button
                type="button"
                className={props.isLoopCurrentClipEnabled ? "player-icon-button active" : "player-icon-button"}
                aria-label={props.isLoopCurrentClipEnabled ? "Disable loop current clip" : "Loop current clip"}
                title={props.isLoopCurrentClipEnabled ? "Loop current clip on" : "Loop current clip"}
                aria-pressed={props.isLoopCurrentClipEnabled}
                disabled={!hasUrl}
                onClick={props.onToggleLoopCurrentClip}
              >
                <PlayerIcon name="loop" />
              </button>
              <button
                type="button"
                className={drawing.isDrawingMode ? "player-icon-button active" : "player-icon-button"}
                aria-label={drawing.isDrawingMode ? "Turn drawing mode off" : "Turn drawing mode on"}
                title={drawing.isDrawingMode ? "Drawing mode on" : "Draw while paused"}
                aria-pressed={drawing.isDrawingMode}
                disabled={!hasUrl}
                onClick={drawing.toggleDrawingMode}
              >
                <PlayerIcon name="draw" />
              </button>
            </div>

            <ProgressRow {...props} />

            <ViewControls {...props} />

            {props.videoError ? (
              <FeedbackNotice tone="error" role="alert" className="player-video-error">
                {props.videoError}
              </FeedbackNotice>
            ) : null}
          </div>

          {isEmptyState || hasUrl ? (
            <VirtualClipToolbar
              canMark={props.canMarkVirtualClip}
              canSave={props.canSaveVirtualClip}
              markInLabel={props.virtualClipMarkInLabel}
              markOutLabel={props.virtualClipMarkOutLabel}
              status={props.virtualClipStatus}
              onMarkIn={props.onMarkVirtualClipIn}
              onMarkOut={props.onMarkVirtualClipOut}
              onSave={props.onSaveVirtualClip}
              onClear={props.onClearVirtualClipMarks}
            />
          ) : null}
        </div>
      </div>
    </section>
  );
}

/** The selected clip's counter, name and breakdown values over the video. */
function ClipDetails(props: VideoPlayerPanelProps) {
  const { isEmptyState } = props;
  return (
    <div className="player-clip-details" aria-label="Selected clip details">
      <div className="overlay-clip-count">
        <span className="overlay-clip-counter">{isEmptyState ? "Player" : props.clipCounter}</span>
        <strong className="overlay-clip-label" title={props.selectedClipLabel}>
          {props.selectedClipLabel}
        </strong>
      </div>
      <div className="overlay-detail-grid">
        {props.selectedDetails.map((detail, index) => (
          <div className="overlay-detail" key={`${index}-${detail.label}`}>
            <span className="overlay-detail-label">{detail.label}</span>
            <span className="overlay-detail-value" title={detail.value}>
              {detail.value}
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}

/** The progress bar, the time and the playback status. */
function ProgressRow(props: VideoPlayerPanelProps) {
  const hasUrl = props.selectedClipSrc !== "";
  return (
    <div className="player-progress-row">
      <input
        type="range"
        className="player-progress"
        min="0"
        max={props.progressMax}
        step="0.05"
        value={props.progressValue}
        aria-label="Scrub clip"
        disabled={!hasUrl || props.progressMax === 0}
        onChange={(event: ChangeEvent<HTMLInputElement>) => props.onProgressChange(Number(event.currentTarget.value))}
      />
      <span className="player-time">
        {props.videoCurrentTimeLabel} / {props.videoDurationLabel}
      </span>
      <span className="playback-status" aria-live="polite">
        {props.playbackStatus}
      </span>
    </div>
  );
}

/** The navigation mode, mute, the camera angles and full screen. */
function ViewControls(props: VideoPlayerPanelProps) {
  const hasUrl = props.selectedClipSrc !== "";
  return (
    <div className="player-controls player-controls-right">
      <div className="navigation-mode-toggle" data-tour-id="player-navigation-mode" role="group" aria-label="Navigation mode">
        <span className="navigation-mode-caption">Nav</span>
        {navigationModes.map(({ mode, label, title }) => (
          <button
            key={mode}
            type="button"
            className={props.navigationMode === mode ? "navigation-mode-button active" : "navigation-mode-button"}
            aria-pressed={props.navigationMode === mode}
            title={title}
            disabled={!hasUrl}
            onClick={() => props.onNavigationModeChange(mode)}
          >
            {label}
          </button>
        ))}
      </div>
      <button
        type="button"
        className={props.isMuted ? "player-icon-button active" : "player-icon-button"}
        aria-label={props.isMuted ? "Unmute audio" : "Mute audio"}
        title={props.isMuted ? "Unmute audio" : "Mute audio"}
        aria-pressed={props.isMuted}
        disabled={!hasUrl}
        onClick={props.onToggleMute}
      >
        <PlayerIcon name={props.isMuted ? "muted" : "volume"} />
      </button>
      {props.detectedAngles.length > 0 ? (
        <AngleChecklist
          angleChecklistRef={props.angleChecklistRef}
          detectedAngles={props.detectedAngles}
          enabledAngleSet={props.enabledAngleSet}
          displayedAngle={props.displayedAngle}
          enabledAngleSummary={props.enabledAngleSummary}
          angleSelectorLabel={props.angleSelectorLabel}
          isOpen={props.isAngleChecklistOpen}
          onToggleOpen={props.onToggleAngleChecklist}
          onToggleAngle={props.onToggleAngle}
        />
      ) : null}
      <button type="button" className="player-icon-button" aria-label="Fullscreen" title="Fullscreen" disabled={!hasUrl} onClick={props.onFullscreen}>
        <PlayerIcon name="fullscreen" />
      </button>
    </div>
  );
}
