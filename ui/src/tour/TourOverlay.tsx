// The guided tour on screen: a backdrop over everything, a spotlight on the step's target and
// a card beside it, or a centred card over a dimmed window when the step has no visible target.
import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import type { MouseEvent, RefObject } from "react";
import { Button } from "../primitives/Button";
import { findTourTarget, findTourTargetElements, placeTourCard, tourSpotlightSpread, tourViewportMargin, type CardPosition, type TourRect } from "./tourPlacement";
import { stepTargetIds, tourSteps, type TutorialStep } from "./tourSteps";
import "./tour.css";

export interface TourOverlayProps {
  isOpen: boolean;
  /** 0-based; limited to the steps there are. */
  stepIndex: number;
  steps?: readonly TutorialStep[];
  onClose: () => void;
  onPrevious: () => void;
  onNext: () => void;
  onFinish: () => void;
}

function sameRect(a: TourRect | null, b: TourRect | null): boolean {
  if (a === null || b === null) return a === b;
  return a.top === b.top && a.left === b.left && a.width === b.width && a.height === b.height;
}

/**
 * The box of the step's target, found on the next frame after opening or a step change, and
 * the card's place beside it.
 */
function useTourTarget(
  isOpen: boolean,
  step: TutorialStep | undefined,
  shownIndex: number,
  steps: readonly TutorialStep[],
  cardRef: RefObject<HTMLDivElement | null>,
) {
  const [target, setTarget] = useState<TourRect | null>(null);
  const [cardPosition, setCardPosition] = useState<CardPosition | null>(null);
  const targetKey = step ? stepTargetIds(step).join("\n") : "";

  // Find the target on the next frame after opening or a step change, and again on every
  // resize and every scroll anywhere (inner panes included, hence the capture), and whenever
  // the target's own box changes size (a dialog still settling its layout, say).
  useEffect(() => {
    if (!isOpen || !step) return;
    const targetIds = stepTargetIds(step);
    // A resize or scroll that leaves the target where it was changes nothing.
    const locate = () => {
      const found = findTourTarget(targetIds);
      setTarget((current) => (sameRect(current, found) ? current : found));
    };
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(locate);
    const observeTargets = () => {
      for (const element of findTourTargetElements(targetIds)) observer?.observe(element);
    };
    setCardPosition(null);
    observeTargets();
    // After a step change the card is placed anew even when the target stayed where it was.
    // A target put on screen with the step is observed from that frame on as well.
    const frame = window.requestAnimationFrame(() => {
      observeTargets();
      setTarget(findTourTarget(targetIds));
    });
    window.addEventListener("resize", locate);
    document.addEventListener("scroll", locate, true);
    return () => {
      window.cancelAnimationFrame(frame);
      observer?.disconnect();
      window.removeEventListener("resize", locate);
      document.removeEventListener("scroll", locate, true);
    };
    // The step's targets are what matters, not the step record's identity.
  }, [isOpen, shownIndex, steps, targetKey]);

  // Place the card once it is on screen with its present size.
  useLayoutEffect(() => {
    const card = cardRef.current;
    if (!isOpen || !target || !card) {
      setCardPosition(null);
      return;
    }
    const { width, height } = card.getBoundingClientRect();
    setCardPosition(placeTourCard(target, { width, height }));
  }, [isOpen, shownIndex, target]);

  return { target, cardPosition };
}

function useEscapeCloses(isOpen: boolean, onClose: () => void) {
  // Escape belongs to the tour while it is open, wherever the focus is.
  useEffect(() => {
    if (!isOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      onClose();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [isOpen, onClose]);
}

function TourStepBody({ step, bodyId }: { step: TutorialStep; bodyId: string }) {
  return (
    <div className="tour-card-body" id={bodyId}>
      <h3>{step.title}</h3>
      <p>{step.body}</p>
      {step.bullets && step.bullets.length > 0 ? (
        <ul>
          {step.bullets.map((bullet) => (
            <li key={bullet}>{bullet}</li>
          ))}
        </ul>
      ) : null}
      {step.actionLabel && step.onAction ? (
        <Button variant="secondary" onClick={step.onAction}>
          {step.actionLabel}
        </Button>
      ) : null}
    </div>
  );
}

export function TourOverlay({ isOpen, stepIndex, steps = tourSteps, onClose, onPrevious, onNext, onFinish }: TourOverlayProps) {
  const titleId = useId();
  const bodyId = useId();
  const cardRef = useRef<HTMLDivElement | null>(null);
  const shownIndex = Math.min(Math.max(0, stepIndex), steps.length - 1);
  const step: TutorialStep | undefined = steps[shownIndex];
  const { target, cardPosition } = useTourTarget(isOpen, step, shownIndex, steps, cardRef);
  useEscapeCloses(isOpen, onClose);

  // The card takes the focus when the tour opens, so the keyboard is in the tour.
  useEffect(() => {
    if (isOpen) cardRef.current?.focus();
  }, [isOpen]);

  if (!isOpen || !step) return null;

  const isFirst = shownIndex === 0;
  const isLast = shownIndex === steps.length - 1;
  const progress = ((shownIndex + 1) / steps.length) * 100;
  const spread = tourSpotlightSpread;
  const cardStyle = target
    ? { top: cardPosition?.top ?? tourViewportMargin, left: cardPosition?.left ?? tourViewportMargin }
    : undefined;

  return (
    <div
      className={target ? "tour-backdrop tour-backdrop-spotlight" : "tour-backdrop tour-backdrop-centred"}
      role="presentation"
      data-testid="tour-backdrop"
      onMouseDown={onClose}
    >
      {target ? (
        <div
          className="tour-spotlight"
          aria-hidden="true"
          style={{
            top: target.top - spread,
            left: target.left - spread,
            width: target.width + 2 * spread,
            height: target.height + 2 * spread,
          }}
        />
      ) : null}
      <div
        ref={cardRef}
        className={target ? "tour-card tour-card-beside" : "tour-card tour-card-centred"}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        tabIndex={-1}
        style={cardStyle}
        onMouseDown={(event: MouseEvent) => event.stopPropagation()}
      >
        <header className="tour-card-header">
          <div>
            <p className="eyebrow">Tutorial Mode</p>
            <h2 id={titleId}>Velic Zizi Tutorial</h2>
            <p className="tour-step-count">{`Step ${shownIndex + 1} of ${steps.length}`}</p>
          </div>
          <Button variant="tertiary" aria-label="Close tutorial" title="Close tutorial" onClick={onClose}>
            Close
          </Button>
        </header>
        <div className="tour-progress" aria-hidden="true">
          <span style={{ width: `${progress}%` }} />
        </div>
        <TourStepBody step={step} bodyId={bodyId} />
        <footer className="tour-card-footer">
          <Button variant="secondary" disabled={isFirst} onClick={onPrevious}>
            Previous
          </Button>
          {isLast ? <Button onClick={onFinish}>Finish</Button> : <Button onClick={onNext}>Next</Button>}
        </footer>
      </div>
    </div>
  );
}
