/// <reference types="vite/client" />
import logoDark from "./brand-logo-dark.svg";
import logoLight from "./brand-logo-light.svg";

export interface BrandLogoProps {
  className?: string;
  width?: number;
  alt?: string;
}

/** The product logo for both themes; the style sheet hides the one that does not match the current theme. */
export function BrandLogo({ className, width, alt = "Velic Zizi" }: BrandLogoProps) {
  const withClass = (themeClass: string) => (className ? `${className} ${themeClass}` : themeClass);
  return (
    <>
      <img className={withClass("brand-logo-light")} src={logoLight} width={width} alt={alt} />
      <img className={withClass("brand-logo-dark")} src={logoDark} width={width} alt={alt} />
    </>
  );
}
