import { afterEach, describe, expect, it, vi } from "vitest";
import { receive } from "./bridge";
import { closeReadyCommand, onCloseRequest } from "./closeGuard";
import { installFakeHost, type FakeHost } from "./fakeHost";

let host: FakeHost | null = null;
const cleanups: Array<() => void> = [];
afterEach(() => {
  host?.uninstall();
  for (const cleanup of cleanups.splice(0)) cleanup();
  document.body.replaceChildren();
});

function waitFor(check: () => boolean): Promise<void> {
  return vi.waitFor(() => {
    if (!check()) throw new Error("not yet");
  });
}

describe("close request", () => {
  it("blurs the focused editor, waits for every handler, then answers once", async () => {
    const log: string[] = [];
    host = installFakeHost((cmd) => {
      log.push(cmd);
      return null;
    });
    const editor = document.createElement("input");
    editor.addEventListener("blur", () => log.push("blur"));
    document.body.append(editor);
    editor.focus();

    let finishSlow: () => void = () => {};
    cleanups.push(
      onCloseRequest(() => {
        log.push("slow started");
        return new Promise<void>((resolve) => {
          finishSlow = resolve;
        });
      }),
      onCloseRequest(() => {
        log.push("failing started");
        return Promise.reject(new Error("disk full"));
      }),
      onCloseRequest(() => {
        throw new Error("thrown at once");
      }),
    );
    const removed = onCloseRequest(async () => {
      log.push("removed handler ran");
    });
    removed();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    cleanups.push(() => errors.mockRestore());

    receive(JSON.stringify({ kind: "closeRequest" }));
    await waitFor(() => log.includes("failing started"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    // A failed handler does not answer for the others.
    expect(log).toEqual(["blur", "slow started", "failing started"]);
    expect(document.activeElement).toBe(document.body);

    finishSlow();
    await waitFor(() => log.includes(closeReadyCommand));
    expect(log).toEqual(["blur", "slow started", "failing started", closeReadyCommand]);
    expect(host.calls.filter((call) => call.cmd === closeReadyCommand)).toHaveLength(1);
    expect(errors).toHaveBeenCalledTimes(2);
  });

  it("answers at once when nothing is registered and nothing is focused", async () => {
    host = installFakeHost(() => null);
    receive(JSON.stringify({ kind: "closeRequest" }));
    await waitFor(() => host!.calls.length > 0);
    expect(host.calls).toEqual([{ cmd: closeReadyCommand, args: {} }]);
  });
});
