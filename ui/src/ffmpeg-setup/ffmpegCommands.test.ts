import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import { chooseFfmpeg, getVideoExportStatus } from "./ffmpegCommands";

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
});

describe("FFmpeg command wrappers", () => {
  it.each([
    ["a native status", { status: "not_configured", message: "Configure.", ffmpegPath: null }, "resolves"],
    ["a status with extra members", { status: "available", message: "Ready.", ffmpegPath: "/f", extra: 1 }, "resolves"],
    ["a page-only state", { status: "checking", message: "Checking FFmpeg…" }, "rejects"],
    ["no record", "available", "rejects"],
  ] as const)("reads %s at the edge", async (_name, answer, outcome) => {
    host = installFakeHost(() => answer);
    if (outcome === "resolves") {
      const { status, message, ffmpegPath } = answer as { status: string; message: string; ffmpegPath: string | null };
      await expect(getVideoExportStatus()).resolves.toEqual({ status, message, ffmpegPath });
    } else {
      await expect(getVideoExportStatus()).rejects.toBe("FFmpeg verification could not finish. Try again.");
      await expect(chooseFfmpeg()).rejects.toBe("FFmpeg selection could not finish. Try again.");
    }
  });

  it("answers null for a cancelled choice and passes a refusal's sentence on", async () => {
    host = installFakeHost(() => null);
    await expect(chooseFfmpeg()).resolves.toBeNull();
    host.uninstall();
    host = installFakeHost(() => {
      throw "Choose a local FFmpeg executable.";
    });
    await expect(chooseFfmpeg()).rejects.toBe("Choose a local FFmpeg executable.");
  });
});
