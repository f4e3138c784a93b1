import type { ButtonHTMLAttributes } from "react";

export type ButtonVariant = "primary" | "secondary" | "tertiary";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
}

/** A button styled by its variant; of type "button" unless told otherwise, so it never submits a form by accident. */
export function Button({ variant = "primary", type = "button", className, ...rest }: ButtonProps) {
  const classes = className ? `${variant}-button ${className}` : `${variant}-button`;
  return <button {...rest} type={type} className={classes} />;
}
