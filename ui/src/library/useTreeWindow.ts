// The drawn part of one library tree, following the sidebar's scrolling: the tree's position in
// the sidebar's scrolling area and that area's height give the range in view; drawn rows are
// measured so the spacers match what the rows really take.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import type { SidebarTreeRow } from "./sidebarRows";
import { treeWindowSlots, type TreeWindowSlot } from "./treeWindow";

/** Estimated heights until a row is drawn and measured. */
const estimatedGroupHeight = 30;
const estimatedGameHeight = 44;
/** Rows drawn beyond each edge of the view, in pixels. */
const overscan = 600;

const rowKey = (row: SidebarTreeRow) => `${row.kind}:${row.key}`;

interface View {
  top: number;
  height: number;
}

/** The scrolling area that holds the tree: the sidebar's middle part, else the nearest scrolling parent. */
function scrollingAreaOf(tree: HTMLElement): HTMLElement | null {
  return tree.closest<HTMLElement>(".library-sidebar-scroll") ?? tree.parentElement;
}

/**
 * The tree's slots. `keptKey` is the key of a game row drawn wherever it is (the open game's);
 * the entry holding the focus is kept too, so the keyboard never loses its place.
 */
export function useTreeWindow(treeRef: RefObject<HTMLDivElement | null>, rows: readonly SidebarTreeRow[], keptKey: string): TreeWindowSlot[] {
  // Measured heights by row kind and key.
  const measured = useRef({ group: new Map<string, number>(), game: new Map<string, number>() });
  const [measureCount, setMeasureCount] = useState(0);
  const [view, setView] = useState<View>({ top: 0, height: 0 });
  const [focusedKey, setFocusedKey] = useState("");
  // Until the tree is in the page its place in the view is unknown: the first drawing holds only
  // the kept rows, and the rows in view follow before the frame is painted. A sidebar of many
  // library folders so draws the entries of the folders in view, not the first rows of each.
  const [isPlaced, setIsPlaced] = useState(false);

  const measureView = useCallback(() => {
    const tree = treeRef.current;
    const area = tree ? scrollingAreaOf(tree) : null;
    if (!tree || !area) return;
    const treeTop = tree.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
    const next = { top: area.scrollTop - treeTop, height: area.clientHeight };
    setView((current) => (current.top === next.top && current.height === next.height ? current : next));
  }, [treeRef]);

  useLayoutEffect(() => {
    const tree = treeRef.current;
    const area = tree ? scrollingAreaOf(tree) : null;
    if (!tree || !area) return undefined;
    const onFocus = (event: FocusEvent) => {
      let element = event.target as HTMLElement | null;
      while (element && element.parentElement !== tree) element = element.parentElement;
      const key = element?.dataset.rowKey;
      if (key) setFocusedKey(key);
    };
    area.addEventListener("scroll", measureView, { passive: true });
    window.addEventListener("resize", measureView);
    tree.addEventListener("focusin", onFocus);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measureView);
    observer?.observe(area);
    return () => {
      area.removeEventListener("scroll", measureView);
      window.removeEventListener("resize", measureView);
      tree.removeEventListener("focusin", onFocus);
      observer?.disconnect();
    };
  }, [treeRef, measureView]);

  const heights = useMemo(
    () => rows.map((row) => measured.current[row.kind].get(row.key) ?? (row.kind === "group" ? estimatedGroupHeight : estimatedGameHeight)),
    // A new measurement changes the heights.
    [rows, measureCount],
  );
  // Without a laid-out area (hidden, or no layout at all) the window's own height stands in.
  const viewHeight = view.height > 0 ? view.height : window.innerHeight || 800;
  // Found without writing out every row's key: a game opened or closed in a long tree goes
  // through the rows once and makes nothing per row.
  const kept = useMemo(() => {
    const split = focusedKey.indexOf(":");
    const focusedKind = split < 0 ? "" : focusedKey.slice(0, split);
    const focusedRowKey = focusedKey.slice(split + 1);
    const indices: number[] = [];
    rows.forEach((row, index) => {
      const isKept = keptKey !== "" && row.kind === "game" && row.key === keptKey;
      if (isKept || (row.kind === focusedKind && row.key === focusedRowKey)) indices.push(index);
    });
    return indices;
  }, [rows, keptKey, focusedKey]);
  const slots = useMemo(
    () =>
      treeWindowSlots(
        heights,
        isPlaced ? { top: view.top - overscan, bottom: view.top + viewHeight + overscan } : { top: 0, bottom: 0 },
        kept,
      ),
    [heights, view.top, viewHeight, kept, isPlaced],
  );

  // After each drawing: mark the drawn rows with their keys, measure them, and take the tree's
  // place in the scrolling area again (what stands above it may have changed).
  useLayoutEffect(() => {
    const tree = treeRef.current;
    if (!tree) return;
    const drawn = slots.filter((slot): slot is { kind: "row"; index: number } => slot.kind === "row");
    const elements = [...tree.children].filter((element) => !element.classList.contains("library-tree-spacer")) as HTMLElement[];
    let changed = false;
    elements.forEach((element, position) => {
      const slot = drawn[position];
      const row = slot ? rows[slot.index] : undefined;
      if (!row) return;
      const key = rowKey(row);
      // Written only when it changes: a write of the same value still counts as a change of the page.
      if (element.dataset.rowKey !== key) element.dataset.rowKey = key;
      const height = element.offsetHeight;
      if (height > 0 && measured.current[row.kind].get(row.key) !== height) {
        measured.current[row.kind].set(row.key, height);
        changed = true;
      }
    });
    if (changed) setMeasureCount((count) => count + 1);
    measureView();
    setIsPlaced(true);
  });

  return slots;
}
