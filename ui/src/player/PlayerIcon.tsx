// The player's 18-pixel line icons, drawn in the current text colour.

export type PlayerIconName = "previous" | "next" | "restart" | "play" | "pause" | "loop" | "draw" | "muted" | "volume" | "fullscreen";

const icons: Record<PlayerIconName, { paths: readonly string[]; filled?: boolean }> = {
  previous: { paths: ["m15 18-6-6 6-6"] },
  next: { paths: ["m9 18 6-6-6-6"] },
  restart: { paths: ["M3 12a9 9 0 1 0 2.7-6.4L3 8", "M3 3v5h5"] },
  play: { paths: ["M7 4.5v15l12.5-7.5z"], filled: true },
  pause: { paths: ["M6.5 4.5h3.5v15H6.5z", "M14 4.5h3.5v15H14z"], filled: true },
  loop: { paths: ["m17 2 4 4-4 4", "M3 11v-1a4 4 0 0 1 4-4h14", "m7 22-4-4 4-4", "M21 13v1a4 4 0 0 1-4 4H3"] },
  draw: { paths: ["M12 20h9", "M16.5 3.5a2.12 2.12 0 0 1 3 3L7 19l-4 1 1-4z"] },
  muted: { paths: ["M11 5 6 9H2v6h4l5 4z", "m22 9-6 6", "m16 9 6 6"] },
  volume: { paths: ["M11 5 6 9H2v6h4l5 4z", "M15.5 8.5a5 5 0 0 1 0 7", "M19 5a10 10 0 0 1 0 14"] },
  fullscreen: { paths: ["M8 3H5a2 2 0 0 0-2 2v3", "M21 8V5a2 2 0 0 0-2-2h-3", "M3 16v3a2 2 0 0 0 2 2h3", "M16 21h3a2 2 0 0 0 2-2v-3"] },
};

export function PlayerIcon({ name }: { name: PlayerIconName }) {
  const icon = icons[name];
  return (
    <svg
      className="player-icon"
      width={18}
      height={18}
      viewBox="0 0 24 24"
      aria-hidden="true"
      focusable="false"
      fill="none"
      stroke="currentColor"
      strokeWidth={2.75}
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      {icon.paths.map((path) => (
        <path key={path} d={path} fill={icon.filled ? "currentColor" : "none"} />
      ))}
    </svg>
  );
}
