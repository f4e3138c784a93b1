// The player's keys in one table: which key, what a tap does in each navigation mode, the time
// jump of a tap in Time mode, what a hold does, and how Help describes it. The player's key
// handling, the window's blocking rules, Help and the tour all read it.
import {
  backSeekSeconds,
  fastForwardRate,
  fastReverseStepSeconds,
  forwardSeekSeconds,
  shortBackSeekSeconds,
  slowForwardRate,
  slowReverseStepSeconds,
} from "./constants";

export type ArrowKey = "ArrowRight" | "ArrowLeft" | "ArrowDown" | "ArrowUp";

/** What a tap of a key asks of the player. */
export type TapAction = "togglePlayback" | "restartClip" | "previousClip" | "nextClip";

/** A key that acts on its press: Space and R. */
export interface PressKeyEntry {
  kind: "press";
  /** The key as Help and the tour name it. */
  name: string;
  /** True when the keyboard event is this key. */
  matches(event: Pick<KeyboardEvent, "key" | "code">): boolean;
  action: TapAction;
  /** Help's description. */
  description: string;
}

/** What holding an arrow does: play faster or slower, or step backwards. */
export type HoldEffect = { kind: "play"; rate: number } | { kind: "reverse"; stepSeconds: number };

/** An arrow key: a tap on release, a hold after the hold delay. */
export interface ArrowKeyEntry {
  kind: "arrow";
  key: ArrowKey;
  name: string;
  /** A tap in Clips mode. */
  clipsTap: TapAction;
  /** A tap in Time mode: a jump of that many seconds (negative: back), or an action. */
  timeTap: { jumpSeconds: number } | TapAction;
  /** The player's status while held. */
  holdStatus: string;
  hold: HoldEffect;
  /** Help's description of a tap. */
  tapDescription: string;
}

const arrowLeft: ArrowKeyEntry = {
  kind: "arrow",
  key: "ArrowLeft",
  name: "Left",
  clipsTap: "previousClip",
  timeTap: { jumpSeconds: -backSeekSeconds },
  holdStatus: "Fast reverse",
  hold: { kind: "reverse", stepSeconds: fastReverseStepSeconds },
  tapDescription: `Clips mode: previous clip. Time mode: jump back ${backSeekSeconds} seconds.`,
};

const arrowRight: ArrowKeyEntry = {
  kind: "arrow",
  key: "ArrowRight",
  name: "Right",
  clipsTap: "nextClip",
  timeTap: { jumpSeconds: forwardSeekSeconds },
  holdStatus: "Fast forward",
  hold: { kind: "play", rate: fastForwardRate },
  tapDescription: `Clips mode: next clip. Time mode: jump forward ${forwardSeekSeconds} seconds.`,
};

const arrowUp: ArrowKeyEntry = {
  kind: "arrow",
  key: "ArrowUp",
  name: "Up",
  clipsTap: "restartClip",
  timeTap: { jumpSeconds: -shortBackSeekSeconds },
  holdStatus: "Slow reverse",
  hold: { kind: "reverse", stepSeconds: slowReverseStepSeconds },
  tapDescription: `Clips mode: restart the current clip. Time mode: jump back ${shortBackSeekSeconds} seconds.`,
};

const arrowDown: ArrowKeyEntry = {
  kind: "arrow",
  key: "ArrowDown",
  name: "Down",
  clipsTap: "togglePlayback",
  timeTap: "togglePlayback",
  holdStatus: "Slow forward",
  hold: { kind: "play", rate: slowForwardRate },
  tapDescription: "Play or pause.",
};

export const pressKeys: readonly PressKeyEntry[] = [
  { kind: "press", name: "Space", matches: (event) => event.code === "Space", action: "togglePlayback", description: "Play or pause." },
  { kind: "press", name: "R", matches: (event) => event.key.toLowerCase() === "r", action: "restartClip", description: "Restart the current clip or segment." },
];

/** The arrows in Help's order. */
export const arrowKeys: readonly ArrowKeyEntry[] = [arrowLeft, arrowRight, arrowUp, arrowDown];

/** The arrows Help describes together when held: the reverse one first. */
export const holdPairs: ReadonlyArray<readonly [reverse: ArrowKeyEntry, forward: ArrowKeyEntry]> = [
  [arrowLeft, arrowRight],
  [arrowUp, arrowDown],
];

export function arrowKeyEntry(key: ArrowKey): ArrowKeyEntry {
  const entry = arrowKeys.find((candidate) => candidate.key === key);
  if (!entry) throw new Error(`No arrow key ${key}.`);
  return entry;
}

export function arrowKeyOf(key: string): ArrowKey | null {
  return arrowKeys.find((entry) => entry.key === key)?.key ?? null;
}

/** The table's entry for a keyboard event, or null when the key is not one of the player's. */
export function playbackKeyOf(event: Pick<KeyboardEvent, "key" | "code">): PressKeyEntry | ArrowKeyEntry | null {
  const arrow = arrowKeyOf(event.key);
  if (arrow) return arrowKeyEntry(arrow);
  return pressKeys.find((entry) => entry.matches(event)) ?? null;
}

/** The time jump of a tap in Time mode; 0 for a key that does not jump. */
export function arrowSeekSeconds(key: string): number {
  const arrow = arrowKeyOf(key);
  const tap = arrow ? arrowKeyEntry(arrow).timeTap : null;
  return tap !== null && typeof tap === "object" ? tap.jumpSeconds : 0;
}

export function holdStatusText(key: ArrowKey): string {
  return arrowKeyEntry(key).holdStatus;
}

/** The rows of Help's keyboard shortcuts: the key as shown and what it does. */
export function shortcutRows(): Array<readonly [key: string, meaning: string]> {
  return [
    ...pressKeys.map((entry) => [entry.name, entry.description] as const),
    ...arrowKeys.map((entry) => [`${entry.name} tap`, entry.tapDescription] as const),
    ...holdPairs.map(
      ([reverse, forward]) => [`${reverse.name} / ${forward.name} hold`, `${reverse.holdStatus} or ${forward.holdStatus.toLowerCase()}.`] as const,
    ),
  ];
}

/** The size of an arrow's time jump in seconds, without its sign (the tour's wording). */
export function jumpSize(key: ArrowKey): number {
  return Math.abs(arrowSeekSeconds(key));
}
