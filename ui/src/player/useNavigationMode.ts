// The navigation mode of the open game as the root component uses it: the current mode, the
// hand choice (saved with the game) and the mode other subsystems set.
import { useSyncExternalStore } from "react";
import type { NavigationMode } from "../records/gameData";
import type { PlayerController } from "./playerController";

export interface NavigationModeControls {
  navigationMode: NavigationMode;
  changeNavigationMode(mode: NavigationMode): void;
  /** Playlist playback starting or ending, or the open game's details saved. */
  setNavigationMode(mode: NavigationMode, fixed: boolean): void;
}

export function useNavigationMode(player: PlayerController): NavigationModeControls {
  const navigationMode = useSyncExternalStore(player.subscribe, () => player.getSnapshot().navigationMode);
  return { navigationMode, changeNavigationMode: player.changeNavigationMode, setNavigationMode: player.setNavigationMode };
}
