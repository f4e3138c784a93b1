import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  directory?: boolean;
  multiple?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** The chosen path (or paths when `multiple`), or null when the user cancels. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { ...options });
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { ...options });
}

export function message(text: string, options: { title?: string; kind?: "info" | "warning" | "error" } = {}): Promise<void> {
  return invoke<void>("plugin:dialog|message", { message: text, ...options });
}

/** The web view's own confirmation prompt; resolves true only when the user confirms. */
export function confirmStep(question: string): boolean {
  try {
    return window.confirm(question);
  } catch {
    return false;
  }
}
