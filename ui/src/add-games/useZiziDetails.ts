// The Edit Zizi Details flow as a view reads it: the dialog's state, rendering again on every change.
import { useSyncExternalStore } from "react";
import type { ZiziDetailsFlow, ZiziDetailsState } from "./ziziDetailsFlow";

export function useZiziDetails(flow: ZiziDetailsFlow): ZiziDetailsState {
  return useSyncExternalStore(flow.subscribe, flow.getSnapshot);
}
