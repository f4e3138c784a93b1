// One collapsible section of the library sidebar: a heading button that shows and hides its body.
import type { ReactNode, Ref } from "react";
import { SidebarIcon, type SidebarIconName } from "./SidebarIcon";

export interface CollapsibleSectionProps {
  /** The section's own class beside "library-section". */
  className: string;
  title: string;
  icon?: SidebarIconName;
  isOpen: boolean;
  onToggle: () => void;
  /** Names the heading "Collapse <title>" or "Expand <title>" by its state. */
  labelByState?: boolean;
  headingRef?: Ref<HTMLButtonElement>;
  tourId?: string;
  children: ReactNode;
}

export function CollapsibleSection(props: CollapsibleSectionProps) {
  const { title, isOpen } = props;
  return (
    <section className={`library-section ${props.className}`} data-tour-id={props.tourId}>
      <button
        ref={props.headingRef}
        type="button"
        className="library-section-heading"
        aria-label={props.labelByState ? (isOpen ? `Collapse ${title}` : `Expand ${title}`) : undefined}
        aria-expanded={isOpen}
        onClick={props.onToggle}
      >
        {props.icon && <SidebarIcon name={props.icon} />}
        {title}
        <SidebarIcon name="chevron" expanded={isOpen} />
      </button>
      {isOpen && props.children}
    </section>
  );
}
