// A warm-up of the compositor while Workspace Settings opens. The first long list the content
// region scrolls (Teams & Seasons) is the first region of its size the compositor draws scrolled
// in the run, and that first draw costs tens of milliseconds of one-time compositor work under
// software GL. An empty scrolling element of the content region's size, drawn behind the dialog's
// own background for a few frames once the dialog is on screen, pays that cost before the user
// chooses a category.
import { useEffect, useRef, useState } from "react";

/** Frames the dialog draws on its own first, so that its opening is not held back. */
const framesBefore = 3;
/** Frames in which the element, once drawn, is scrolled to another place. */
const warmUpFrames = 3;

/**
 * Draws nothing the user can see or reach: it stands behind the dialog, holds no text or control,
 * is hidden from assistive tech and takes no room. It appears once the dialog has drawn
 * `framesBefore` frames and goes after `warmUpFrames` more, then tells `onDone`.
 */
export function ScrolledRegionWarmUp({ onDone }: { onDone(): void }) {
  const [drawing, setDrawing] = useState(false);
  const regionRef = useRef<HTMLDivElement | null>(null);

  useEffect(() => {
    let frame: number | undefined;
    let count = 0;
    const step = () => {
      frame = undefined;
      count += 1;
      const region = regionRef.current;
      if (count === framesBefore) setDrawing(true);
      else if (region) region.scrollTop = region.scrollTop === 0 ? region.clientHeight : 0;
      if (count < framesBefore + warmUpFrames) frame = requestAnimationFrame(step);
      else onDone();
    };
    frame = requestAnimationFrame(step);
    return () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [onDone]);

  if (!drawing) return null;
  return (
    <div ref={regionRef} className="workspace-settings-warm-up" aria-hidden="true">
      <div />
    </div>
  );
}
