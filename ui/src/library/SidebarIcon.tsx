// Line drawings on a 24-unit grid in the current text colour.
export type SidebarIconName = "panel" | "folder" | "star" | "playlist" | "film" | "chevron";

const paths: Record<SidebarIconName, string> = {
  panel: "M4 5h16v14H4z M9 5v14",
  folder: "M3 7h6l2 2h10v10H3z",
  star: "M12 3l2.8 5.8 6.2.9-4.5 4.4 1 6.2L12 17.4 6.5 20.3l1-6.2L3 9.7l6.2-.9z",
  playlist: "M4 6h12 M4 11h12 M4 16h7 M17 14v6l4-3z",
  film: "M4 4h16v16H4z M8 4v16 M16 4v16 M4 9h4 M4 15h4 M16 9h4 M16 15h4",
  chevron: "M8 10l4 4 4-4",
};

export function SidebarIcon({ name, expanded }: { name: SidebarIconName; expanded?: boolean }) {
  return (
    <svg
      className={`sidebar-icon sidebar-icon-${name}${expanded ? " expanded" : ""}`}
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.8"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={paths[name]} />
    </svg>
  );
}
