// The native side's highlight video commands.
import { Channel, invoke } from "./bridge";

/** Renders a highlight video; each progress message reaches onProgress in the order sent, all before the answer. */
export function exportHighlightVideo(args: Record<string, unknown>, onProgress: (message: unknown) => void): Promise<unknown> {
  return invoke<unknown>("export_highlight_video", { args, onProgress: new Channel<unknown>(onProgress) });
}

export function cancelHighlightVideo(jobId: string): Promise<null> {
  return invoke<null>("cancel_highlight_video", { jobId });
}

export function revealHighlightVideo(path: string): Promise<null> {
  return invoke<null>("reveal_highlight_video", { path });
}
