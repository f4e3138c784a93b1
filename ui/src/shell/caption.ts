import { invoke } from "./bridge";

/** Draws the window's title bar in the dark or the light theme. */
export function setCaptionTheme(dark: boolean): Promise<null> {
  return invoke<null>("set_native_caption_theme", { dark });
}
