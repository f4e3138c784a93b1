// The mounted range of the review table's rows, following the scrolling container. The range
// moves in whole steps (see `windowRange`), and the table renders again only when it moves: the
// scroll events in between change no state. A move that would leave rows of the view unmounted
// (a jump far away) renders at once, before the frame is drawn; a move ahead of the view renders
// with the ordinary scheduling.
import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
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
      if (atOnce || rangeCoversView(before, rows, { ...next, headerHeight: header })) setView(next);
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
