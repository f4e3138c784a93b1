import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { Channel, callMessageText, invoke, rawArgumentLength, rawMessageMark, readHostMessage } from "./bridge";
import { installFakeHost, readPostedCall, type FakeHost } from "./fakeHost";

let host: FakeHost | null = null;
afterEach(() => host?.uninstall());

describe("invoke", () => {
  it("matches each reply to its call and passes a rejection's sentence as it came", async () => {
    host = installFakeHost((cmd, args) => {
      if (cmd === "fails") throw "Command fails not found";
      return { echoed: args.value };
    });
    const [first, second, third] = await Promise.allSettled([
      invoke("echo", { value: 1 }),
      invoke("fails"),
      invoke("echo", { value: 3 }),
    ]);
    expect(first).toEqual({ status: "fulfilled", value: { echoed: 1 } });
    expect(second).toEqual({ status: "rejected", reason: "Command fails not found" });
    expect(third).toEqual({ status: "fulfilled", value: { echoed: 3 } });
  });

  it('keeps a "__proto__" member of a reply a plain member', async () => {
    // What the native side sends for a manifest holding such a member: JSON text.
    host = installFakeHost(() => JSON.parse('{"__proto__": {"polluted": true}, "format": "velic-film-package"}'));
    const value = await invoke<Record<string, unknown>>("read_zizi_package", { folder: "/p" });
    expect(Object.getPrototypeOf(value)).toBe(Object.prototype);
    expect(Object.hasOwn(value, "__proto__")).toBe(true);
    expect(value.polluted).toBeUndefined();
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("rejects a call whose message could not be posted", async () => {
    host = installFakeHost(() => "never called");
    const globals = globalThis as { webkit?: { messageHandlers: { velic: { postMessage(text: string): unknown } } } };
    const handler = globals.webkit!.messageHandlers.velic;
    handler.postMessage = () => {
      throw new Error("DataCloneError");
    };
    await expect(invoke("echo")).rejects.toBe("invalid message: DataCloneError");
    handler.postMessage = () => Promise.reject(new Error("the handler is gone"));
    await expect(invoke("echo")).rejects.toBe("invalid message: the handler is gone");
    // Arguments that cannot be written as JSON never leave the page.
    await expect(invoke("echo", { size: 10n })).rejects.toMatch(/^invalid message: /);
  });

  it("rejects with a sentence outside the program's window", async () => {
    await expect(invoke("anything")).rejects.toMatch(/not available/);
  });
});

describe("callMessageText", () => {
  const large = `{\n  "name": "Wex \\"Wolves\\"",\n  "note": "é 🏈 \\u0041"\n}\n`.repeat(Math.ceil(rawArgumentLength / 40));
  const short = large.slice(0, rawArgumentLength - 1);

  it("sends the largest long text argument unescaped after the JSON text, read back as the same call", () => {
    const channel = new Channel(() => {});
    const cases: Array<{ args: Record<string, unknown>; raw: string | null }> = [
      { args: { path: "a.json", contents: large, baseDir: "appData" }, raw: "contents" },
      { args: { first: large, second: `${large}x`, progress: channel }, raw: "second" },
      { args: { path: "a.json", contents: short }, raw: null },
      { args: { nested: { contents: large } }, raw: null },
      // A lone surrogate or a NUL goes as JSON, where the native side refuses or keeps it.
      { args: { contents: `${large}\ud800` }, raw: null },
      { args: { contents: `${large}\0` }, raw: null },
    ];
    for (const { args, raw } of cases) {
      const text = callMessageText(7, "plugin:fs|write_text_file", args);
      expect(text.startsWith(rawMessageMark)).toBe(raw !== null);
      if (raw !== null) {
        const header = text.slice(rawMessageMark.length, text.indexOf("\n"));
        expect(JSON.parse(header)).toMatchObject({ id: 7, raw });
        expect(header).not.toContain(large.slice(0, 20));
      }
      expect(readPostedCall(text)).toEqual(JSON.parse(JSON.stringify({ id: 7, cmd: "plugin:fs|write_text_file", args })));
    }
  });

  it("keeps a '__proto__' argument an own member of the JSON text", () => {
    const args = JSON.parse('{"__proto__": {"x": 1}}') as Record<string, unknown>;
    args.contents = large;
    const header = JSON.parse(callMessageText(1, "c", args).slice(1).split("\n", 1)[0]) as { args: Record<string, unknown> };
    expect(Object.hasOwn(header.args, "__proto__")).toBe(true);
    expect(Object.hasOwn(header.args, "contents")).toBe(false);
  });

  it("carries a long text through invoke to the native side unchanged", async () => {
    const posted: string[] = [];
    host = installFakeHost((_cmd, args) => (args.contents as string).length);
    const globals = globalThis as { webkit?: { messageHandlers: { velic: { postMessage(text: string): unknown } } } };
    const handler = globals.webkit!.messageHandlers.velic;
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (text) => {
      posted.push(text);
      return post(text);
    };
    await expect(invoke("plugin:fs|write_text_file", { path: "a.json", contents: large })).resolves.toBe(large.length);
    expect(host.calls[0].args).toEqual({ path: "a.json", contents: large });
    expect(posted[0].startsWith(rawMessageMark)).toBe(true);
  });
});

describe("Channel", () => {
  it("delivers messages strictly in index order, holding early arrivals", async () => {
    const received: number[] = [];
    const channel = new Channel<number>((message) => received.push(message));
    host = installFakeHost((_cmd, args, fake) => {
      const id = (args.onProgress as { __velicChannel: number }).__velicChannel;
      fake.sendChannel(id, 1, 11);
      fake.sendChannel(id, 2, 12);
      expect(received).toEqual([]);
      fake.sendChannel(id, 0, 10);
      fake.endChannel(id, 3);
      return "done";
    });
    await expect(invoke("progress", { onProgress: channel })).resolves.toBe("done");
    expect(received).toEqual([10, 11, 12]);
  });

  it("closes the channel of a call that failed, was refused or could not be made", async () => {
    const received: string[] = [];
    let channelId = 0;
    host = installFakeHost((cmd, args) => {
      channelId = (args.onProgress as { __velicChannel: number }).__velicChannel;
      throw `${cmd} failed`;
    });
    const failing = new Channel<string>((message) => received.push(message));
    await expect(invoke("export", { onProgress: failing })).rejects.toBe("export failed");
    host.sendChannel(channelId, 0, "after the failure");

    const globals = globalThis as { webkit?: { messageHandlers: { velic: { postMessage(text: string): unknown } } } };
    globals.webkit!.messageHandlers.velic.postMessage = () => {
      throw new Error("DataCloneError");
    };
    const refused = new Channel<string>((message) => received.push(message));
    await expect(invoke("export", { nested: { list: [refused] } })).rejects.toBe("invalid message: DataCloneError");
    host.sendChannel(refused.id, 0, "after the refusal");

    host.uninstall();
    const unavailable = new Channel<string>((message) => received.push(message));
    await expect(invoke("export", { onProgress: unavailable })).rejects.toMatch(/not available/);
    host = installFakeHost(() => null);
    host.sendChannel(unavailable.id, 0, "outside the window");

    expect(received).toEqual([]);
  });

  it("keeps the channel of a call that succeeded open until its end arrives", async () => {
    const received: number[] = [];
    const channel = new Channel<number>((message) => received.push(message));
    host = installFakeHost(() => "started");
    await expect(invoke("start", { onProgress: channel })).resolves.toBe("started");
    host.sendChannel(channel.id, 0, 1);
    host.endChannel(channel.id, 1);
    host.sendChannel(channel.id, 1, 2);
    expect(received).toEqual([1]);
  });
});

describe("the bridge's entry", () => {
  it("is read only inside src/shell/", () => {
    const root = join(__dirname, "..");
    const offenders: string[] = [];
    const visit = (folder: string) => {
      for (const entry of readdirSync(folder, { withFileTypes: true })) {
        const path = join(folder, entry.name);
        if (entry.isDirectory()) {
          if (path !== join(root, "shell")) visit(path);
        } else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && entry.name !== "testSetup.ts") {
          if (/messageHandlers|__VELIC_SHELL__|__velicBridge/.test(readFileSync(path, "utf8"))) offenders.push(path.slice(root.length + 1));
        }
      }
    };
    visit(root);
    expect(offenders).toEqual([]);
  });
});

describe("readHostMessage", () => {
  it("reads the native side's JSON text and drops what is not a message", () => {
    expect(readHostMessage('{"kind":"reply","id":1,"ok":false,"error":"invalid message: x"}')).toEqual({
      kind: "reply",
      id: 1,
      ok: false,
      error: "invalid message: x",
    });
    expect(readHostMessage('{"kind":"channelEnd","channel":2,"count":3}')).toEqual({ kind: "channelEnd", channel: 2, count: 3 });
    for (const text of ["", "{", "null", "[]", '{"kind":"reply"}', '{"kind":"other","id":1}', '{"kind":"channel","channel":"2"}']) {
      expect(readHostMessage(text)).toBeNull();
    }
  });
});
