// The height of the video area: dragged on the handle between the player and the review,
// reset by a double click, held inside the window as it resizes, stored on release.
import { useCallback, useEffect, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { clampReviewPaneSize, defaultReviewPaneSizeNow, loadReviewPaneSize, saveReviewPaneSize } from "./paneSize";

export interface ReviewPaneSize {
  reviewPaneSize: number;
  isResizingReviewPane: boolean;
  /** The custom property the workspace element carries. */
  workspaceStyle: CSSProperties;
  startReviewPaneResize(event: ReactPointerEvent<HTMLElement>): void;
  resetReviewPaneSize(): void;
}

export function useReviewPaneSize(playerFrameRef: RefObject<HTMLElement | null>, storage?: Storage | null): ReviewPaneSize {
  const [reviewPaneSize, setReviewPaneSize] = useState(() => loadReviewPaneSize(storage));
  const [isResizingReviewPane, setIsResizingReviewPane] = useState(false);

  useEffect(() => {
    const onResize = () => setReviewPaneSize((size) => clampReviewPaneSize(size));
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  const startReviewPaneResize = useCallback(
    (event: ReactPointerEvent<HTMLElement>) => {
      event.preventDefault();
      const startY = event.clientY;
      const frameHeight = playerFrameRef.current?.getBoundingClientRect().height;
      const startSize = frameHeight && frameHeight > 0 ? frameHeight : reviewPaneSize;
      setIsResizingReviewPane(true);
      const sizeAt = (pointer: PointerEvent) => clampReviewPaneSize(startSize + pointer.clientY - startY);
      const stop = () => {
        setIsResizingReviewPane(false);
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", onUp);
        window.removeEventListener("pointercancel", stop);
      };
      const onMove = (pointer: PointerEvent) => setReviewPaneSize(sizeAt(pointer));
      const onUp = (pointer: PointerEvent) => {
        const size = sizeAt(pointer);
        setReviewPaneSize(size);
        saveReviewPaneSize(size, storage);
        stop();
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", onUp);
      window.addEventListener("pointercancel", stop);
    },
    [playerFrameRef, reviewPaneSize, storage],
  );

  const resetReviewPaneSize = useCallback(() => {
    const size = defaultReviewPaneSizeNow();
    setReviewPaneSize(size);
    saveReviewPaneSize(size, storage);
  }, [storage]);

  return {
    reviewPaneSize,
    isResizingReviewPane,
    workspaceStyle: { ["--player-video-height" as string]: `${reviewPaneSize}px` },
    startReviewPaneResize,
    resetReviewPaneSize,
  };
}
