// Small shared pieces the export dialog uses: buttons, notices, angle order, path keys
// and error texts.
import type { ButtonHTMLAttributes, HTMLAttributes, ReactNode } from "react";

export function Button({
  variant = "primary",
  type = "button",
  className,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { variant?: "primary" | "secondary" | "tertiary" }) {
  const classes = [`${variant}-button`, className].filter(Boolean).join(" ");
  return <button type={type} className={classes} {...rest} />;
}

export function FeedbackNotice({
  as: Element = "p",
  tone = "info",
  className,
  children,
  ...rest
}: HTMLAttributes<HTMLElement> & {
  as?: "p" | "div" | "span";
  tone?: "info" | "warning" | "error" | "neutral";
  children?: ReactNode;
}) {
  const classes = ["ui-feedback", className].filter(Boolean).join(" ");
  return (
    <Element className={classes} data-tone={tone} {...rest}>
      {children}
    </Element>
  );
}

const naturalCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function angleRank(angle: string): number {
  switch (angle.trim().toLowerCase()) {
    case "wide":
      return 0;
    case "sideline":
      return 1;
    case "endzone":
      return 3;
    case "tight":
      return 4;
    default:
      return 2;
  }
}

/** Wide, Sideline, other names, Endzone, Tight; ties in natural order. */
export function compareAngles(a: string, b: string): number {
  return angleRank(a) - angleRank(b) || naturalCollator.compare(a, b);
}

/** The comparison key of a game path: trimmed, trailing separators removed, "\" as "/", lower case. */
export function normalizeGamePath(path: string): string {
  return path.trim().replace(/[\\/]+$/, "").replace(/\\/g, "/").toLowerCase();
}

/** The text of any caught value. */
export function errorMessageText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (value instanceof Error) return value.message.trim();
  if (value && typeof value === "object" && "message" in value) {
    const message = (value as { message: unknown }).message;
    return typeof message === "string" ? message.trim() : "";
  }
  return "";
}
