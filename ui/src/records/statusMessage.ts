/** A user-facing message of one of the page's operations. */
export interface StatusMessage {
  /** kebab-case identifier, so notices can be keyed and dismissed one by one */
  key: string;
  tone: "info" | "warning";
  /** a complete sentence, or one ending in "..." for work in progress */
  message: string;
}

export const infoMessage = (key: string, message: string): StatusMessage => ({ key, tone: "info", message });
export const warningMessage = (key: string, message: string): StatusMessage => ({ key, tone: "warning", message });
