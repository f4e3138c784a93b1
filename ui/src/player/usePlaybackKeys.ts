// The window's playback keys: Space, R and the arrows act wherever the focus is, except while a
// blocking dialog or the tour is open or the key goes to a text field; then they neither act nor
// suppress the key. The window losing focus ends any arrow press.
import { useEffect, useRef } from "react";
import { playbackKeyOf } from "./keyTable";
import type { PlayerController } from "./playerController";

export function usePlaybackKeys(player: PlayerController, isBlocked: (event: KeyboardEvent) => boolean, isEditDataModeEnabled: boolean): void {
  // Read at the moment of the key, so the listeners always see the latest rule.
  const blocked = useRef(isBlocked);
  blocked.current = isBlocked;

  useEffect(() => {
    // Only the keys of the player's key table go to it; the others keep their own effect.
    const isPlayerKey = (event: KeyboardEvent) => playbackKeyOf(event) !== null && !blocked.current(event);
    const onKeyDown = (event: KeyboardEvent) => {
      if (isPlayerKey(event)) player.playbackKeyDown(event);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (isPlayerKey(event)) player.playbackKeyUp(event);
    };
    const onBlur = () => player.cancelArrowKeyPresses();
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", onBlur);
    };
  }, [player]);

  // Turning Edit Data mode on ends every arrow press.
  useEffect(() => {
    if (isEditDataModeEnabled) player.cancelArrowKeyPresses();
  }, [isEditDataModeEnabled, player]);
}
