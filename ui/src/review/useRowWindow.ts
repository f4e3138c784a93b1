// The mounted range of the review table's rows, following the scrolling container. The range
// moves in whole steps (see `windowRange`), and the table renders again only when it moves: the
// scroll events in between change no state. A move that would leave rows of the view unmounted
// (a jump far away) renders at once, before the frame is drawn; a move ahead of the view renders
// as a transition, which yields to the frames of the scrolling while it renders the step's rows.
//
// Rows the table shows for the first time (another search or filter, another game) are mounted
// only where the view shows them; the rows around the view follow once the rows have stayed the
// same for a moment (typing on in the search field builds nothing off screen), or at once when
// the view scrolls.
import { startTransition, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";
import { rangeCoversView, viewRange, windowRange, type TableView } from "./rowWindow";

/** The view's height assumed before the table has been laid out. */
const unmeasuredViewportHeight = 600;

/** How long the shown rows stay the same before the rows around the view are mounted. */
export const surroundingRowsDelayMs = 150;

type ScrollView = Omit<TableView, "headerHeight">;

const sameRange = (a: { start: number; end: number } | null, b: { start: number; end: number } | null) =>
  a === b || (a !== null && b !== null && a.start === b.start && a.end === b.end);

/**
 * @param rows the shown rows' identity: a new value is a new set or order of rows (an edit of a
 *   row's data keeps it), which the table first mounts in view only
 */
export function useRowWindow(
  sectionRef: RefObject<HTMLElement | null>,
  count: number,
  headerHeight: number,
  rows: unknown,
): { start: number; end: number } | null {
  const [view, setView] = useState<ScrollView>({ scrollTop: 0, height: unmeasuredViewportHeight });
  // The rows for which the rows around the view are mounted too.
  const [surrounded, setSurrounded] = useState<unknown>(rows);
  const isNarrow = surrounded !== rows;
  const shown = useRef(view);
  // The view the mounted rows were last rendered for, and whether only the view's rows were: a
  // transition may still be on its way.
  const drawn = useRef({ view, isNarrow });
  useLayoutEffect(() => {
    drawn.current = { view, isNarrow };
  }, [view, isNarrow]);
  const latest = useRef({ count, headerHeight, rows });
  latest.current = { count, headerHeight, rows };

  useEffect(() => {
    if (!isNarrow) return undefined;
    const timer = setTimeout(() => startTransition(() => setSurrounded(rows)), surroundingRowsDelayMs);
    return () => clearTimeout(timer);
  }, [isNarrow, rows]);

  useLayoutEffect(() => {
    const section = sectionRef.current;
    if (!section) return undefined;
    const follow = (atOnce: boolean) => {
      const height = section.clientHeight;
      const next = { scrollTop: section.scrollTop, height: height > 0 ? height : unmeasuredViewportHeight };
      const { count: rowCount, headerHeight: header, rows: shownRows } = latest.current;
      if (drawn.current.isNarrow) {
        // A scroll while only the view's rows are mounted brings the rows around the view at once.
        shown.current = next;
        if (atOnce) {
          setView(next);
          return;
        }
        flushSync(() => {
          setSurrounded(shownRows);
          setView(next);
        });
        return;
      }
      const before = windowRange(rowCount, { ...shown.current, headerHeight: header });
      if (sameRange(before, windowRange(rowCount, { ...next, headerHeight: header }))) return;
      shown.current = next;
      const mounted = windowRange(rowCount, { ...drawn.current.view, headerHeight: header });
      if (atOnce) setView(next);
      else if (rangeCoversView(mounted, rowCount, { ...next, headerHeight: header })) startTransition(() => setView(next));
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
  return useMemo(
    () => (isNarrow ? viewRange : windowRange)(count, { scrollTop, height, headerHeight }),
    [isNarrow, count, scrollTop, height, headerHeight],
  );
}
