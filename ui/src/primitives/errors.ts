/**
 * The readable text of any caught value: an error's message, an object's text `message`,
 * or a text, each trimmed; the empty text for anything else. Command rejections arrive as
 * one sentence of text and pass through unchanged apart from trimming.
 */
export function errorMessageText(value: unknown): string {
  if (value instanceof Error) return value.message.trim();
  if (typeof value === "string") return value.trim();
  if (value !== null && typeof value === "object" && "message" in value) {
    const message = (value as { message: unknown }).message;
    return typeof message === "string" ? message.trim() : "";
  }
  return "";
}
