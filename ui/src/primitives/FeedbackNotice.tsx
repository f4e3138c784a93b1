import type { ElementType, HTMLAttributes } from "react";

export type FeedbackTone = "info" | "warning" | "error" | "neutral";

export interface FeedbackNoticeProps extends HTMLAttributes<HTMLElement> {
  as?: ElementType;
  tone?: FeedbackTone;
}

/** A notice whose colours follow its tone. Callers add the role: "status" for outcomes, "alert" for errors. */
export function FeedbackNotice({ as: Element = "p", tone = "info", className, ...rest }: FeedbackNoticeProps) {
  const classes = className ? `ui-feedback ${className}` : "ui-feedback";
  return <Element {...rest} className={classes} data-tone={tone} />;
}
