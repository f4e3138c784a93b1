// Callbacks that stay the same from render to render and call the latest ones given, so that a
// component kept from rendering again (memo) still acts on the current state.
import { useRef, useState } from "react";

type Callbacks = Record<string, (...args: never[]) => unknown>;

/** The same object of the same functions on every render; each calls its namesake of the last render. */
export function useStableCallbacks<Given extends Callbacks>(callbacks: Given): Given {
  const latest = useRef(callbacks);
  latest.current = callbacks;
  const [stable] = useState(() => {
    const entries = Object.keys(callbacks).map((name) => [name, (...args: never[]) => latest.current[name](...args)]);
    return Object.fromEntries(entries) as Given;
  });
  return stable;
}
