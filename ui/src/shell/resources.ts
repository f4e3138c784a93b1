import { invoke } from "./bridge";

/** Releases a native resource (such as a downloaded update) by its id. */
export function closeResource(rid: number): Promise<void> {
  return invoke<void>("plugin:resources|close", { rid });
}
