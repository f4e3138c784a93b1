const closePath = "m6 6 12 12M18 6 6 18";
const chevronDownPath = "m6 9 6 6 6-6";

/** A line icon in the current text colour: "close" draws an X, every other name a downward chevron. */
export function UiIcon({ name }: { name: string }) {
  return (
    <svg
      className="ui-icon"
      viewBox="0 0 24 24"
      aria-hidden="true"
      focusable="false"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      <path d={name === "close" ? closePath : chevronDownPath} />
    </svg>
  );
}
