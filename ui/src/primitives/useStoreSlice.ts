// A component's subscription to a slice of a framework-free store: it renders again only when the
// slice changes, not on every change of the store.
import { useRef, useSyncExternalStore } from "react";

/** Two objects with the same members, each the very same value. */
export function shallowEqual<Value extends object>(a: Value, b: Value): boolean {
  const keys = Object.keys(a) as Array<keyof Value>;
  return keys.length === Object.keys(b).length && keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && Object.is(a[key], b[key]));
}

/**
 * The slice `select` takes of the store's state. While `isEqual` finds a new slice equal to the
 * last one, the last one is answered, so the component does not render again.
 */
export function useStoreSlice<State, Slice>(
  subscribe: (callback: () => void) => () => void,
  getState: () => State,
  select: (state: State) => Slice,
  isEqual: (a: Slice, b: Slice) => boolean,
): Slice {
  const last = useRef<{ slice: Slice } | null>(null);
  const getSlice = () => {
    const slice = select(getState());
    if (last.current !== null && isEqual(last.current.slice, slice)) return last.current.slice;
    last.current = { slice };
    return slice;
  };
  return useSyncExternalStore(subscribe, getSlice);
}

/**
 * A comparison of two values (or nulls) that finds them equal when they differ at most in one
 * member: a subscriber that does not show that member keeps its last value.
 */
export function equalBesides<Value extends object>(ignored: keyof Value): (a: Value | null, b: Value | null) => boolean {
  return (a, b) => {
    if (a === b) return true;
    if (!a || !b) return false;
    const keys = Object.keys(a) as Array<keyof Value>;
    return (
      keys.length === Object.keys(b).length &&
      keys.every((key) => key === ignored || (Object.prototype.hasOwnProperty.call(b, key) && Object.is(a[key], b[key])))
    );
  };
}
