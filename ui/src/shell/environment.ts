// What the program's start script tells the page before it loads, and whether the page runs in
// the program's window at all.
import { hasHostPort } from "./bridge";

export interface ShellInfo {
  assetOrigin: string;
  /** Set when the program cannot save to its data folder (see dataFolder.ts). */
  dataFolderWarning?: unknown;
  /** The build's update verification key (base-64 of a minisign public key); empty when not configured. */
  updaterPubkey?: string;
}

export function shellInfo(): ShellInfo | null {
  const info = (globalThis as { __VELIC_SHELL__?: ShellInfo }).__VELIC_SHELL__;
  return info && typeof info.assetOrigin === "string" ? info : null;
}

/** True when the page runs inside the program's window. */
export function isInShell(): boolean {
  return hasHostPort() && shellInfo() !== null;
}
