// The mounted range of the review table's rows, following the scrolling container. The range
// moves in whole steps (see `windowRange`), and the table renders again only when it moves: the
// scroll events in between change no state. A move that would leave rows of the view unmounted
// (a jump far away) renders at once, before the frame is drawn; a move ahead of the view renders
// as a transition, which yields to the frames of the scrolling while it renders the step's rows.
import { startTransition, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import { rangeCoversView, windowRange, type TableView } from "./rowWindow";

/** The view's height assumed before the table has been laid out. */
const unmeasuredViewportHeight = 600;

type ScrollView = Omit<TableView, "headerHeight">;

const sameRange = (a: { start: number; end: number } | null, b: { start: number; end: number } | null) =>
  a === b || (a !== null && b !== null && a.start === b.start && a.end === b.end);

export function useRowWindow(sectionRef: RefObject<HTMLElement | null>, count: number, headerHeight: number): { start: number; end: number } | null {
  const [view, setView] = useState<ScrollView>({ scrollTop: 0, height: unmeasuredViewportHeight });
  const shown = useRef(view);
  // The view the mounted rows were last rendered for: a transition may still be on its way.
  const drawn = useRef(view);
  useLayoutEffect(() => {
    drawn.current = view;
  }, [view]);
  const latest = useRef({ count, headerHeight });
  latest.current = { count, headerHeight };

  useLayoutEffect(() => {
    const section = sectionRef.current;
    if (!section) return undefined;
    const follow = (atOnce: boolean) => {
      const height = section.clientHeight;
      const next = { scrollTop: section.scrollTop, height: height > 0 ? height : unmeasuredViewportHeight };
      const { count: rows, headerHeight: header } = latest.current;
      const before = windowRange(rows, { ...shown.current, headerHeight: header });
      if (sameRange(before, windowRange(rows, { ...next, headerHeight: header }))) return;
      shown.current = next;
      const mounted = windowRange(rows, { ...drawn.current, headerHeight: header });
      if (atOnce) setView(next);
      else if (rangeCoversView(mounted, rows, { ...next, headerHeight: header })) startTransition(() => setView(next));
      else flushSync(() => setView(next));
    };
    const onScroll = () => follow(false);
    follow(true);
    section.addEventListener("scroll", onScroll, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onScroll);
    observer?.observe(section);
    return () => {
      section.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, [sectionRef]);

  const { scrollTop, height } = view;
  return useMemo(() => windowRange(count, { scrollTop, height, headerHeight }), [count, scrollTop, height, headerHeight]);
}
