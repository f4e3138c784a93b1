// A disclosure menu of the review toolbar: a details element whose summary opens and closes it,
// with the page's shared menu behaviour (one open at a time, outside press, Escape, placement).
import type { ReactNode } from "react";
import { MenuPanel, useMenu } from "../primitives/Menu";
import type { MenuAlign } from "../primitives/menuPlacement";

export interface ToolbarMenuProps {
  className: string;
  /** Tooltip of the summary. */
  title: string;
  summary: ReactNode;
  /** Accessible name of the summary when its text is not enough. */
  summaryLabel?: string;
  /** A disabled menu's summary is marked disabled and a click does not open it. */
  disabled?: boolean;
  tourId?: string;
  /** Class names of the panel. */
  panelClassName: string;
  /** The panel's role and accessible name, when it is a menu of commands. */
  panelRole?: "menu";
  panelLabel?: string;
  /** The summary's edge the panel lines up with. */
  align?: MenuAlign;
  /** The panel's content; `close` shuts the menu without moving the focus. */
  children: (close: () => void) => ReactNode;
}

export function ToolbarMenu({
  className,
  title,
  summary,
  summaryLabel,
  disabled = false,
  tourId,
  panelClassName,
  panelRole,
  panelLabel,
  align = "end",
  children,
}: ToolbarMenuProps) {
  const menu = useMenu({ disabled });
  return (
    <details className={className} open={menu.isOpen} data-tour-id={tourId}>
      <summary ref={menu.buttonRef} title={title} aria-label={summaryLabel} {...menu.buttonProps}>
        {summary}
      </summary>
      <MenuPanel menu={menu} align={align} className={panelClassName} role={panelRole} aria-label={panelLabel}>
        {children(() => menu.close())}
      </MenuPanel>
    </details>
  );
}
