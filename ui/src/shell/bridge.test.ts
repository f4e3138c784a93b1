import { afterEach, describe, expect, it } from "vitest";
import { Channel, invoke } from "./bridge";
import { installFakeHost, type FakeHost } from "./fakeHost";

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

  it("rejects with a sentence outside the program's window", async () => {
    await expect(invoke("anything")).rejects.toMatch(/not available/);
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
});
