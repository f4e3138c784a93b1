// The update controller as view components read it: an outside store read through
// useSyncExternalStore, and the automatic checks held while the root component enables them.
import { useEffect, useSyncExternalStore } from "react";
import { isInShell } from "../shell/environment";
import type { UpdateCheckSource, UpdateController, UpdateState } from "./updateController";
import { defaultUpdateController } from "./updaterAdapter";

export interface UpdateControllerView {
  state: UpdateState;
  check(source?: UpdateCheckSource): Promise<void>;
  download(): Promise<void>;
  install(): Promise<void>;
  dismissNotice(): void;
}

/** The controller's state (a new render after every change) and its operations. */
export function useUpdateController(controller: UpdateController = defaultUpdateController): UpdateControllerView {
  const state = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  return {
    state,
    check: controller.check,
    download: controller.download,
    install: controller.install,
    dismissNotice: controller.dismissNotice,
  };
}

/**
 * Holds one start of the controller's automatic checks while `enabled`; stops it when disabled,
 * when the controller changes and on unmount. The default controller starts nothing outside the
 * program's window: a plain browser has no update service.
 */
export function useAutomaticUpdateChecks(enabled: boolean, controller: UpdateController = defaultUpdateController): void {
  useEffect(() => {
    if (!enabled) return;
    if (controller === defaultUpdateController && !isInShell()) return;
    return controller.startAutomaticChecks();
  }, [enabled, controller]);
}
