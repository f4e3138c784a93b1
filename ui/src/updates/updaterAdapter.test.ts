import { afterEach, describe, expect, it } from "vitest";
import { onCloseRequest } from "../shell/closeGuard";
import { installFakeHost, type FakeCallHandler, type FakeHost } from "../shell/fakeHost";
import type { UpdateDownloadEvent } from "./updateController";
import { UpdatesNotConfiguredError, createUpdaterAdapter, pageUpdaterConfig, validateUpdateArtifacts } from "./updaterAdapter";

const key = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3";

let host: FakeHost | null = null;
afterEach(() => {
  host?.uninstall();
  host = null;
});

function install(handler: FakeCallHandler, updaterPubkey?: string): FakeHost {
  host = installFakeHost(handler, undefined, updaterPubkey === undefined ? {} : { updaterPubkey });
  return host;
}

const manifest = (platforms: Record<string, unknown>) => ({ version: "2.0.0", notes: "<b>notes</b>", platforms });
const updateRecord = (rawJson: unknown) => ({ rid: 41, currentVersion: "1.0.1", version: "2.0.0", date: null, body: "", rawJson });

describe("the page's copy of the update key", () => {
  it.each<[string, string | undefined]>([
    ["missing", undefined],
    ["empty", ""],
    ["only white space", "  \n\t "],
  ])("%s means not configured: the check fails before any call", async (_name, pubkey) => {
    const fake = install(() => null, pubkey);
    await expect(createUpdaterAdapter().check()).rejects.toBeInstanceOf(UpdatesNotConfiguredError);
    expect(fake.calls).toEqual([]);
  });

  it("is read from the start script's shell information", () => {
    install(() => null, key);
    expect(pageUpdaterConfig.plugins.updater.pubkey).toBe(key);
  });
});

describe("artifact validation", () => {
  it.each<[string, unknown, string | null]>([
    ["every platform over HTTPS", manifest({ "linux-x86_64": { url: "https://example.test/a" }, "windows-x86_64": { url: "https://example.test/b" } }), null],
    ["another platform over HTTP", manifest({ "linux-x86_64": { url: "https://example.test/a" }, "windows-x86_64": { url: "http://example.test/b" } }), "Update artifact must use HTTPS"],
    ["a platform without url", manifest({ "linux-x86_64": { signature: "x" } }), "Update artifact must use HTTPS"],
    ["a url that is no text", manifest({ "linux-x86_64": { url: 7 } }), "Update artifact must use HTTPS"],
    ["a file url", manifest({ "linux-x86_64": { url: "file:///tmp/x" } }), "Update artifact must use HTTPS"],
    ["no platforms, its own url over HTTPS", { version: "2.0.0", url: "https://example.test/a" }, null],
    ["no platforms, its own url over HTTP", { version: "2.0.0", url: "http://example.test/a" }, "Update artifact must use HTTPS"],
    ["platforms that are no object", { version: "2.0.0", platforms: "linux", url: "https://example.test/a" }, null],
  ])("%s", (_name, rawJson, error) => {
    if (error === null) expect(() => validateUpdateArtifacts(rawJson)).not.toThrow();
    else expect(() => validateUpdateArtifacts(rawJson)).toThrow(error);
  });

  it("passes on the URL parser's error for a url that does not parse", () => {
    expect(() => validateUpdateArtifacts(manifest({ linux: { url: "not a url" } }))).toThrow(TypeError);
  });

  it("closes the offered update when its artifacts fail", async () => {
    const fake = install((cmd) => {
      if (cmd === "plugin:updater|check") return updateRecord(manifest({ "linux-x86_64": { url: "http://example.test/a" } }));
      if (cmd === "plugin:resources|close") throw "already closed";
      return null;
    }, key);
    await expect(createUpdaterAdapter().check()).rejects.toThrow("Update artifact must use HTTPS");
    expect(fake.calls).toEqual([
      { cmd: "plugin:updater|check", args: { timeout: 20000 } },
      { cmd: "plugin:resources|close", args: { rid: 41 } },
    ]);
  });
});

describe("the update service's calls", () => {
  it("checks, downloads with progress, installs and closes the bytes before the update", async () => {
    const fake = install((cmd, args, self) => {
      switch (cmd) {
        case "plugin:app|version":
          return "1.0.1";
        case "plugin:updater|check":
          return updateRecord(manifest({ "linux-x86_64": { url: "https://example.test/velic-zizi-update", signature: "c2ln" } }));
        case "plugin:updater|download": {
          const channel = (args.onEvent as { __velicChannel: number }).__velicChannel;
          self.sendChannel(channel, 0, { event: "Started", data: { contentLength: 12 } });
          self.sendChannel(channel, 1, { event: "Progress", data: { chunkLength: 12 } });
          self.sendChannel(channel, 2, { event: "Finished" });
          return 42;
        }
        default:
          return null;
      }
    }, key);
    const adapter = createUpdaterAdapter();
    expect(await adapter.getVersion()).toBe("1.0.1");
    const handle = await adapter.check();
    expect(handle?.version).toBe("2.0.0");

    const events: UpdateDownloadEvent[] = [];
    await handle!.download((event) => events.push(event));
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 12 } },
      { event: "Progress", data: { chunkLength: 12 } },
      { event: "Finished" },
    ]);
    await handle!.close();
    expect(fake.calls.map(({ cmd, args }) => [cmd, JSON.stringify(args)])).toEqual([
      ["plugin:app|version", "{}"],
      ["plugin:updater|check", '{"timeout":20000}'],
      ["plugin:updater|download", `{"onEvent":${JSON.stringify(fake.calls[2].args.onEvent)},"rid":41,"timeout":600000}`],
      ["plugin:resources|close", '{"rid":42}'],
      ["plugin:resources|close", '{"rid":41}'],
    ]);
  });

  it("gives nothing when the service offers no newer release", async () => {
    install(() => null, key);
    expect(await createUpdaterAdapter().check()).toBeNull();
  });

  it("starts the installer only after the page's pending writes are stored", async () => {
    let finishWrite!: () => void;
    const removeGuard = onCloseRequest(() => new Promise<void>((resolve) => (finishWrite = resolve)));
    try {
      const fake = install((cmd) => {
        if (cmd === "plugin:updater|check") return updateRecord({ url: "https://example.test/a" });
        if (cmd === "plugin:updater|download") return 42;
        return null;
      }, key);
      const handle = (await createUpdaterAdapter().check())!;
      await handle.download(() => {});
      let installed = false;
      const installing = handle.install().then(() => (installed = true));
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(fake.calls.some(({ cmd }) => cmd === "plugin:updater|install")).toBe(false);

      finishWrite();
      await installing;
      expect(installed).toBe(true);
      expect(fake.calls.at(-1)).toEqual({ cmd: "plugin:updater|install", args: { updateRid: 41, bytesRid: 42, restartAfterInstall: true } });
      // The bytes were handed to the installer: closing releases the update alone.
      await handle.close();
      expect(fake.calls.at(-1)).toEqual({ cmd: "plugin:resources|close", args: { rid: 41 } });
      expect(fake.calls.filter(({ cmd }) => cmd === "plugin:resources|close")).toHaveLength(1);
    } finally {
      removeGuard();
    }
  });

  it("passes the service's sentences on unchanged", async () => {
    install((cmd) => {
      if (cmd === "plugin:updater|check") throw "manifest version is not a semantic version";
      return null;
    }, key);
    await expect(createUpdaterAdapter().check()).rejects.toBe("manifest version is not a semantic version");
  });
});
