import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost } from "../shell/fakeHost";
import type { FakeHost } from "../shell/fakeHost";
import { cancelHighlightVideo, exportHighlightVideo, revealHighlightVideo } from "./videoExportCalls";
import type { ExportProgress } from "../packages/exportRecords";

let host: FakeHost | null = null;
afterEach(() => host?.uninstall());

describe("video export calls", () => {
  it("sends the job with its destination and id, and hands progress over in order", async () => {
    host = installFakeHost((cmd, args, fake) => {
      if (cmd !== "export_highlight_video") throw new Error(`unexpected ${cmd}`);
      const channel = (args.onProgress as { __velicChannel: number }).__velicChannel;
      fake.sendChannel(channel, 1, { phase: "preparing", completed: 1, total: 2 });
      fake.sendChannel(channel, 0, { phase: "preparing", completed: 0, total: 2 });
      fake.endChannel(channel, 2);
      return { outputPath: "/out.mp4", clipCount: 2, durationSeconds: 4.0 };
    });
    const seen: ExportProgress[] = [];
    const job = { playlistId: "current-film", name: "Game 1", entries: [], quality: "standard" as const };
    const result = await exportHighlightVideo(job, "/out.mp4", "job-1", (message) => seen.push(message));
    expect(result.clipCount).toBe(2);
    expect(seen.map((message) => message.completed)).toEqual([0, 1]);
    expect(host.calls[0].args.args).toEqual({ ...job, outputPath: "/out.mp4", jobId: "job-1" });
  });

  it("passes the commands' sentences on unchanged", async () => {
    host = installFakeHost((cmd) => {
      if (cmd === "reveal_highlight_video") throw "Export folder is empty.";
      return null;
    });
    await expect(revealHighlightVideo("/x")).rejects.toBe("Export folder is empty.");
    await expect(cancelHighlightVideo("job-1")).resolves.toBeNull();
    expect(host.calls.at(-1)).toEqual({ cmd: "cancel_highlight_video", args: { jobId: "job-1" } });
  });
});
