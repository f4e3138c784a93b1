import { installFakeHost, type FakeHost } from "../shell/fakeHost";
import type { ExportProgress } from "./exportRecords";
import { buildZiziPackageExport } from "./manifest";
import { cancelPortableZizi, exportPortableZizi, readZiziPackage } from "./packageCalls";
import { testFilm } from "./testFilm";

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
});

function manifestValue(): Record<string, unknown> {
  return JSON.parse(buildZiziPackageExport(testFilm()).metadataContents) as Record<string, unknown>;
}

describe("readZiziPackage", () => {
  it("answers the film with absolute media paths", async () => {
    host = installFakeHost(() => manifestValue());
    const film = await readZiziPackage("/home/coach/Packages/Eagles/");
    expect(host.calls).toEqual([{ cmd: "read_zizi_package", args: { folder: "/home/coach/Packages/Eagles/" } }]);
    expect(film.clips[0].path).toBe("/home/coach/Packages/Eagles/media/0001/Wide - Clip 001.mp4");
    expect(film.metadata.displayName).toBe("Eagles vs Lions");
  });

  it.each([
    ["the native sentence", () => Promise.reject("Velic Zizi package manifest is missing."), "Velic Zizi package manifest is missing."],
    ["the task failure", () => Promise.reject("The Velic Zizi package could not be read."), "The Velic Zizi package could not be read."],
    ["the page's reason", () => ({ ...manifestValue(), signature: "x" }), "Invalid Velic Zizi package: unknown schema fields"],
  ])("puts its sentence in front of %s", async (_name, answer, reason) => {
    host = installFakeHost(answer);
    await expect(readZiziPackage("/p")).rejects.toThrow(`Velic Zizi could not read this package. ${reason}`);
  });
});

describe("exportPortableZizi", () => {
  it("sends the job with its destination and delivers progress in order", async () => {
    const received: ExportProgress[] = [];
    host = installFakeHost((_cmd, args, fake) => {
      const channel = (args.onProgress as { __velicChannel: number }).__velicChannel;
      fake.sendChannel(channel, 1, { phase: "copying", completed: 0, total: 1 });
      fake.sendChannel(channel, 0, { phase: "preparing", completed: 0, total: 1 });
      fake.sendChannel(channel, 2, { phase: "unknown", completed: 0, total: 1 });
      fake.endChannel(channel, 3);
      return { outputPath: "/out/Eagles", fileCount: 1 };
    });
    const job = {
      ...buildZiziPackageExport(testFilm()),
      jobId: "job-7",
      destinationParent: "/stale",
    };
    const result = await exportPortableZizi(job, "/out", "Eagles", (progress) => received.push(progress));
    expect(result).toEqual({ outputPath: "/out/Eagles", fileCount: 1 });
    const sent = host.calls[0].args.args as Record<string, unknown>;
    expect(host.calls[0].cmd).toBe("export_portable_zizi");
    expect(sent.destinationParent).toBe("/out");
    expect(sent.folderName).toBe("Eagles");
    expect(sent.jobId).toBe("job-7");
    expect(sent).not.toHaveProperty("includeBreakdown");
    expect(received.map((progress) => progress.phase)).toEqual(["preparing", "copying"]);
  });

  it("passes the native sentence on unchanged", async () => {
    host = installFakeHost(() => Promise.reject("Another export is running. Wait for it to finish."));
    await expect(exportPortableZizi(buildZiziPackageExport(testFilm()), "/out", "x", () => {})).rejects.toBe(
      "Another export is running. Wait for it to finish.",
    );
  });
});

describe("cancelPortableZizi", () => {
  it("sends the job id", async () => {
    host = installFakeHost(() => null);
    await cancelPortableZizi("job-7");
    expect(host.calls).toEqual([{ cmd: "cancel_portable_zizi", args: { jobId: "job-7" } }]);
  });
});
