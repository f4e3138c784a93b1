import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { createAppVideoExportStatusStore } from "./appVideoExportStatusStore";

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
  vi.restoreAllMocks();
});

const ready = { status: "available", message: "FFmpeg is ready for rendered video export.", ffmpegPath: "/opt/ff/ffmpeg" };

describe("the application's video export status store", () => {
  it("checks through get_video_export_status and chooses through choose_ffmpeg", async () => {
    host = installFakeHost(() => ready);
    const saved: unknown[] = [];
    const videoExportStatusStore = createAppVideoExportStatusStore(async (path) => {
      saved.push({ export: { customFfmpegPath: path } });
    });
    expect(await videoExportStatusStore.check()).toEqual(ready);
    expect(await videoExportStatusStore.choose()).toEqual(ready);
    expect(host.calls).toEqual([
      { cmd: "get_video_export_status", args: {} },
      { cmd: "choose_ffmpeg", args: {} },
    ]);
    expect(saved).toEqual([{ export: { customFfmpegPath: "/opt/ff/ffmpeg" } }]);
  });

  it("does not claim a choice was saved while nothing can save it", async () => {
    host = installFakeHost(() => ready);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const videoExportStatusStore = createAppVideoExportStatusStore(() =>
      Promise.reject(new Error("The workspace settings cannot be written yet.")),
    );
    await videoExportStatusStore.check();
    expect(await videoExportStatusStore.choose()).toEqual({
      status: "unavailable",
      message: "FFmpeg was verified, but its setting could not be saved. Choose it again to retry.",
      ffmpegPath: "/opt/ff/ffmpeg",
    });
  });
});
