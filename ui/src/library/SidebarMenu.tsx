// A small menu of sidebar tools behind a button (a library folder's "⋮", the tools' "More"),
// with the page's shared menu behaviour.
import type { ReactNode } from "react";
import { MenuPanel, useMenu } from "../primitives/Menu";

export interface DisclosureMenuProps {
  label: string;
  title: string;
  summary: ReactNode;
  /** Class names of the button beside "sidebar-menu-summary". */
  className?: string;
  /** The menu's entries; `close` closes the menu and gives the focus back to its button. */
  children: (close: () => void) => ReactNode;
}

export function DisclosureMenu({ label, title, summary, className, children }: DisclosureMenuProps) {
  const menu = useMenu<HTMLButtonElement>();
  return (
    <>
      <button
        ref={menu.buttonRef}
        type="button"
        className={className ? `sidebar-menu-summary ${className}` : "sidebar-menu-summary"}
        aria-label={label}
        title={title}
        aria-haspopup="menu"
        {...menu.buttonProps}
      >
        {summary}
      </button>
      <MenuPanel menu={menu} align="end" className="sidebar-menu-items ui-menu" role="group" aria-label={label}>
        {children(() => menu.close(true))}
      </MenuPanel>
    </>
  );
}
