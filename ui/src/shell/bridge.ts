// The page's one door to the native side.
//
// Page -> native: window.webkit.messageHandlers.velic.postMessage(JSON text of {id, cmd, args}),
//   or, for a call with a large text argument (a file's contents), callMessageText's raw form:
//   that argument goes after the JSON text as it is, neither escaped here nor unescaped there.
// Native -> page: window.__velicBridge.receive(text), where text is the JSON text of one of
//   {kind: "reply", id, ok: true, value} | {kind: "reply", id, ok: false, error}
//   {kind: "channel", channel, index, message}
//   {kind: "channelEnd", channel, count}
//   {kind: "closeRequest"}: the window is closing; the page answers with the command
//     "shell|close_ready" once it stored what it holds (closeGuard.ts)
// A Channel travels inside the arguments as {"__velicChannel": id}.
// Messages arrive as data (JSON text read with JSON.parse), never as script source, so a
// member named "__proto__" in a reply stays a plain own member.
import { closeReadyCommand, prepareForClose } from "./closeGuard";

export type HostMessage =
  | { kind: "reply"; id: number; ok: true; value: unknown }
  | { kind: "reply"; id: number; ok: false; error: string }
  | { kind: "channel"; channel: number; index: number; message: unknown }
  | { kind: "channelEnd"; channel: number; count: number }
  | { kind: "closeRequest" };

export interface HostPort {
  postMessage(text: string): unknown;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

let nextCallId = 1;
let nextChannelId = 1;
const pendingCalls = new Map<number, Pending>();
const openChannels = new Map<number, Channel<unknown>>();

export class Channel<T> {
  readonly id: number;
  onmessage: (message: T) => void;
  private nextIndex = 0;
  private held = new Map<number, T>();
  private endAt: number | null = null;

  constructor(onmessage?: (message: T) => void) {
    this.id = nextChannelId++;
    this.onmessage = onmessage ?? (() => {});
    openChannels.set(this.id, this as Channel<unknown>);
  }

  /** Delivers messages strictly in index order, holding early arrivals. */
  deliver(index: number, message: T): void {
    if (index < this.nextIndex) return;
    this.held.set(index, message);
    while (this.held.has(this.nextIndex)) {
      const next = this.held.get(this.nextIndex) as T;
      this.held.delete(this.nextIndex);
      this.nextIndex += 1;
      try {
        this.onmessage(next);
      } catch (error) {
        console.error(error);
      }
    }
    this.releaseWhenComplete();
  }

  end(count: number): void {
    this.endAt = count;
    this.releaseWhenComplete();
  }

  private releaseWhenComplete(): void {
    if (this.endAt !== null && this.nextIndex >= this.endAt) {
      openChannels.delete(this.id);
    }
  }

  toJSON(): { __velicChannel: number } {
    return { __velicChannel: this.id };
  }
}

function hostPort(): HostPort | null {
  const handler = (globalThis as { webkit?: { messageHandlers?: { velic?: HostPort } } }).webkit
    ?.messageHandlers?.velic;
  return handler ?? null;
}

/** True when the native side's message handler is present (see environment.ts for the whole test). */
export function hasHostPort(): boolean {
  return hostPort() !== null;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The message a text from the native side holds, or null when it holds none. */
export function readHostMessage(text: string): HostMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(value)) return null;
  switch (value.kind) {
    case "reply":
      if (typeof value.id !== "number") return null;
      if (value.ok === true) return { kind: "reply", id: value.id, ok: true, value: value.value };
      return { kind: "reply", id: value.id, ok: false, error: typeof value.error === "string" ? value.error : String(value.error) };
    case "channel":
      if (typeof value.channel !== "number" || typeof value.index !== "number") return null;
      return { kind: "channel", channel: value.channel, index: value.index, message: value.message };
    case "channelEnd":
      if (typeof value.channel !== "number" || typeof value.count !== "number") return null;
      return { kind: "channelEnd", channel: value.channel, count: value.count };
    case "closeRequest":
      return { kind: "closeRequest" };
    default:
      return null;
  }
}

function deliver(message: HostMessage): void {
  switch (message.kind) {
    case "reply": {
      const pending = pendingCalls.get(message.id);
      if (!pending) return;
      pendingCalls.delete(message.id);
      if (message.ok) pending.resolve(message.value);
      else pending.reject(message.error);
      return;
    }
    case "channel":
      openChannels.get(message.channel)?.deliver(message.index, message.message);
      return;
    case "channelEnd":
      openChannels.get(message.channel)?.end(message.count);
      return;
    case "closeRequest":
      void prepareForClose()
        .then(() => invoke(closeReadyCommand))
        .catch((error: unknown) => console.error(error));
      return;
    default: {
      const unknownKind: never = message;
      void unknownKind;
    }
  }
}

/** Receives one message from the native side as JSON text. */
export function receive(text: string): void {
  const message = readHostMessage(text);
  if (message === null) {
    console.error("Velic Zizi's bridge received a message it cannot read.");
    return;
  }
  deliver(message);
}

(globalThis as { __velicBridge?: unknown }).__velicBridge = { receive };


/** Marks a message whose last part is one argument's text, unescaped (see callMessageText). */
export const rawMessageMark = "\u001e";
/** A text argument this long or longer travels unescaped. */
export const rawArgumentLength = 64 * 1024;

function fitsRawForm(value: string): boolean {
  // A lone surrogate or a NUL could not pass unchanged to the native side: such a text goes
  // as JSON, whose reading there refuses the former and keeps the latter.
  const wellFormed = (value as { isWellFormed?: () => boolean }).isWellFormed;
  return !value.includes("\0") && (wellFormed ? wellFormed.call(value) : !/\p{Cs}/u.test(value));
}

/**
 * The text posted for a call: the JSON text of {id, cmd, args}; or, when a top-level argument
 * is a text of at least rawArgumentLength, the mark, the JSON text of {id, cmd, args, raw}
 * without that argument and with its name in raw, a line break, and the argument's text.
 */
export function callMessageText(id: number, cmd: string, args: Record<string, unknown>): string {
  let rawName: string | null = null;
  let rawLength = rawArgumentLength - 1;
  for (const [name, value] of Object.entries(args)) {
    if (typeof value === "string" && value.length > rawLength && fitsRawForm(value)) {
      rawName = name;
      rawLength = value.length;
    }
  }
  if (rawName === null) return JSON.stringify({ id, cmd, args });
  const rest: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(args)) {
    if (name !== rawName) Object.defineProperty(rest, name, { value, enumerable: true, writable: true, configurable: true });
  }
  return `${rawMessageMark}${JSON.stringify({ id, cmd, args: rest, raw: rawName })}\n${args[rawName] as string}`;
}

/** The channels among a call's arguments, at any depth of plain objects and arrays. */
function channelsIn(value: unknown, found: Channel<unknown>[] = [], seen = new Set<unknown>()): Channel<unknown>[] {
  if (typeof value !== "object" || value === null || seen.has(value)) return found;
  seen.add(value);
  if (value instanceof Channel) {
    found.push(value as Channel<unknown>);
  } else if (Array.isArray(value)) {
    for (const item of value) channelsIn(item, found, seen);
  } else if (Object.getPrototypeOf(value) === Object.prototype) {
    for (const item of Object.values(value)) channelsIn(item, found, seen);
  }
  return found;
}

/** A call that was refused or failed carries no more messages: its channels close. */
function closeChannels(channels: Channel<unknown>[]): void {
  for (const channel of channels) openChannels.delete(channel.id);
}

/**
 * Calls a native command or shell service. Resolves with the result; rejects
 * with the command's sentence exactly as the native side sent it.
 */
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const channels = channelsIn(args);
  const port = hostPort();
  if (!port) {
    closeChannels(channels);
    return Promise.reject("Velic Zizi's native side is not available in this window.");
  }
  const id = nextCallId++;
  return new Promise<T>((resolve, reject) => {
    const fail = (error: unknown) => {
      closeChannels(channels);
      reject(error);
    };
    pendingCalls.set(id, { resolve: resolve as (value: unknown) => void, reject: fail });
    const refuse = (error: unknown) => {
      if (!pendingCalls.delete(id)) return;
      fail(`invalid message: ${error instanceof Error ? error.message : String(error)}`);
    };
    try {
      const posted: unknown = port.postMessage(callMessageText(id, cmd, args));
      // A handler that answers posts with a promise reports a message it could not take there.
      if (posted instanceof Promise) posted.catch(refuse);
    } catch (error) {
      refuse(error);
    }
  });
}
