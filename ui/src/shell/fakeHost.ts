// A stand-in for the native side in page tests: answers each call through a handler.
// Like the native side, it hands every message to the bridge as JSON text.
import { rawMessageMark, receive, type HostMessage } from "./bridge";
import type { ShellInfo } from "./environment";

/** The call in a posted text, read as the native side reads it (both forms, see callMessageText). */
export function readPostedCall(text: string): { id: number; cmd: string; args: Record<string, unknown> } {
  if (!text.startsWith(rawMessageMark)) return JSON.parse(text) as { id: number; cmd: string; args: Record<string, unknown> };
  const end = text.indexOf("\n");
  const header = JSON.parse(text.slice(rawMessageMark.length, end)) as { id: number; cmd: string; args: Record<string, unknown>; raw: string };
  return { id: header.id, cmd: header.cmd, args: { ...header.args, [header.raw]: text.slice(end + 1) } };
}

function send(message: HostMessage): void {
  receive(JSON.stringify(message));
}

export type FakeCallHandler = (
  cmd: string,
  args: Record<string, unknown>,
  host: FakeHost,
) => unknown | Promise<unknown>;

export interface FakeHost {
  calls: Array<{ cmd: string; args: Record<string, unknown> }>;
  sendChannel(channel: number, index: number, message: unknown): void;
  endChannel(channel: number, count: number): void;
  uninstall(): void;
}

/**
 * Installs a fake native side. A handler that throws rejects the call with the thrown text.
 * `shell` adds members of the start script's `__VELIC_SHELL__` (such as `updaterPubkey`).
 */
export function installFakeHost(
  handler: FakeCallHandler,
  assetOrigin = "http://127.0.0.1:1/test",
  shell: Partial<ShellInfo> = {},
): FakeHost {
  const globals = globalThis as Record<string, unknown>;
  const previousWebkit = globals.webkit;
  const previousShell = globals.__VELIC_SHELL__;
  const host: FakeHost = {
    calls: [],
    sendChannel: (channel, index, message) => send({ kind: "channel", channel, index, message }),
    endChannel: (channel, count) => send({ kind: "channelEnd", channel, count }),
    uninstall: () => {
      globals.webkit = previousWebkit;
      globals.__VELIC_SHELL__ = previousShell;
    },
  };
  globals.__VELIC_SHELL__ = { ...shell, assetOrigin };
  globals.webkit = {
    messageHandlers: {
      velic: {
        postMessage(text: string) {
          const { id, cmd, args } = readPostedCall(text);
          host.calls.push({ cmd, args });
          Promise.resolve()
            .then(() => handler(cmd, args, host))
            .then(
              (value) => send({ kind: "reply", id, ok: true, value: value ?? null }),
              (error) =>
                send({
                  kind: "reply",
                  id,
                  ok: false,
                  error: typeof error === "string" ? error : error instanceof Error ? error.message : String(error),
                }),
            );
        },
      },
    },
  };
  return host;
}
