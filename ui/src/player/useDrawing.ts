// The drawing layer's state, owned by the player panel: drawing mode, the finished strokes, the
// stroke in progress and the picture box the strokes are stretched over.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import {
  letterboxedPictureBox,
  minStrokeStep,
  newStrokeId,
  notReadyBox,
  sameBox,
  strokeDistance,
  strokePointFromPointer,
  type DrawingLayerBox,
  type DrawingStroke,
} from "./drawing";

/** The box is recomputed at once, on the next animation frame and this long after a trigger. */
const settleDelayMs = 120;

export interface DrawingElements {
  videoRef: RefObject<HTMLVideoElement | null>;
  stageRef: RefObject<HTMLElement | null>;
  frameRef: RefObject<HTMLElement | null>;
}

export interface Drawing {
  isDrawingMode: boolean;
  strokes: DrawingStroke[];
  activeStroke: DrawingStroke | null;
  box: DrawingLayerBox;
  hasDrawings: boolean;
  isLive: boolean;
  /** The Draw button. */
  toggleDrawingMode(): void;
  undo(): void;
  clear(): void;
  /** Playback starts (the play event or the Play/Pause button): drawings go, drawing mode ends. */
  clearForPlayback(): void;
  /** Computes the box at once (the video can play, its metadata loaded). */
  measure(): void;
  onPointerDown(event: ReactPointerEvent<SVGSVGElement>): void;
  onPointerMove(event: ReactPointerEvent<SVGSVGElement>): void;
  onPointerEnd(event: ReactPointerEvent<SVGSVGElement>): void;
}

export function useDrawing(elements: DrawingElements, clipUrl: string, onDrawModeActivated: () => void): Drawing {
  const { videoRef, stageRef, frameRef } = elements;
  const [isDrawingMode, setIsDrawingMode] = useState(false);
  const [strokes, setStrokes] = useState<DrawingStroke[]>([]);
  const [activeStroke, setActiveStroke] = useState<DrawingStroke | null>(null);
  const [box, setBox] = useState<DrawingLayerBox>(notReadyBox);
  const pointerIdRef = useRef<number | null>(null);
  const strokeRef = useRef<DrawingStroke | null>(null);

  const setStroke = useCallback((stroke: DrawingStroke | null) => {
    strokeRef.current = stroke;
    setActiveStroke(stroke);
  }, []);

  const measure = useCallback(() => {
    const next = letterboxedPictureBox(videoRef.current, stageRef.current);
    setBox((current) => (sameBox(current, next) ? current : next));
  }, [videoRef, stageRef]);

  const hasDrawings = strokes.length > 0 || activeStroke !== null;
  const isLive = isDrawingMode && box.ready;

  const clearAll = useCallback(() => {
    pointerIdRef.current = null;
    setStroke(null);
    setStrokes((current) => (current.length === 0 ? current : []));
  }, [setStroke]);

  // A new clip: strokes go and the box is measured anew; without a clip drawing mode ends too.
  // The triggers that move the picture are watched for as long as this clip is shown.
  useEffect(() => {
    clearAll();
    if (clipUrl === "") {
      setIsDrawingMode(false);
      setBox(notReadyBox);
    }
    const timers = new Set<ReturnType<typeof setTimeout>>();
    let frame: number | null = null;
    const schedule = () => {
      measure();
      if (typeof requestAnimationFrame === "function") {
        if (frame !== null) cancelAnimationFrame(frame);
        frame = requestAnimationFrame(() => {
          frame = null;
          measure();
        });
      }
      const timer = setTimeout(() => {
        timers.delete(timer);
        measure();
      }, settleDelayMs);
      timers.add(timer);
    };
    if (clipUrl !== "") schedule();
    window.addEventListener("resize", schedule);
    document.addEventListener("fullscreenchange", schedule);
    let observer: ResizeObserver | null = null;
    if (typeof ResizeObserver === "function") {
      observer = new ResizeObserver(schedule);
      if (frameRef.current) observer.observe(frameRef.current);
      if (videoRef.current) observer.observe(videoRef.current);
    }
    return () => {
      window.removeEventListener("resize", schedule);
      document.removeEventListener("fullscreenchange", schedule);
      observer?.disconnect();
      if (frame !== null) cancelAnimationFrame(frame);
      for (const timer of timers) clearTimeout(timer);
    };
  }, [clipUrl, clearAll, measure, frameRef, videoRef]);

  const toggleDrawingMode = useCallback(() => {
    if (isDrawingMode) {
      pointerIdRef.current = null;
      setStroke(null);
      setIsDrawingMode(false);
      return;
    }
    if (clipUrl === "") return;
    onDrawModeActivated();
    setIsDrawingMode(true);
  }, [isDrawingMode, clipUrl, onDrawModeActivated, setStroke]);

  const clearForPlayback = useCallback(() => {
    if (!isDrawingMode && strokes.length === 0 && strokeRef.current === null) return;
    clearAll();
    setIsDrawingMode(false);
  }, [isDrawingMode, strokes.length, clearAll]);

  const onPointerDown = useCallback(
    (event: ReactPointerEvent<SVGSVGElement>) => {
      if (!isLive || clipUrl === "" || event.button !== 0) return;
      const point = strokePointFromPointer(event, event.currentTarget.getBoundingClientRect(), false);
      if (!point) return;
      event.preventDefault();
      event.currentTarget.setPointerCapture?.(event.pointerId);
      pointerIdRef.current = event.pointerId;
      setStroke({ id: newStrokeId(), points: [point] });
    },
    [isLive, clipUrl, setStroke],
  );

  const onPointerMove = useCallback(
    (event: ReactPointerEvent<SVGSVGElement>) => {
      const stroke = strokeRef.current;
      if (!isLive || pointerIdRef.current !== event.pointerId || !stroke) return;
      event.preventDefault();
      const point = strokePointFromPointer(event, event.currentTarget.getBoundingClientRect(), true);
      if (!point) return;
      const last = stroke.points[stroke.points.length - 1];
      if (last && strokeDistance(last, point) < minStrokeStep) return;
      setStroke({ ...stroke, points: [...stroke.points, point] });
    },
    [isLive, setStroke],
  );

  const onPointerEnd = useCallback(
    (event: ReactPointerEvent<SVGSVGElement>) => {
      if (pointerIdRef.current !== event.pointerId) return;
      event.preventDefault();
      pointerIdRef.current = null;
      if (event.currentTarget.hasPointerCapture?.(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
      const stroke = strokeRef.current;
      if (stroke && stroke.points.length >= 2) setStrokes((current) => [...current, stroke]);
      setStroke(null);
    },
    [setStroke],
  );

  return {
    isDrawingMode,
    strokes,
    activeStroke,
    box,
    hasDrawings,
    isLive,
    toggleDrawingMode,
    undo: () => setStrokes((current) => current.slice(0, -1)),
    clear: clearAll,
    clearForPlayback,
    measure,
    onPointerDown,
    onPointerMove,
    onPointerEnd,
  };
}
