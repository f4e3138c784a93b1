// The guided tour's steps. Each points at elements carrying `data-tour-id`, in order of
// preference; a step whose targets are all missing or off screen shows a centred card. The
// keyboard steps take the jump sizes from the player's key table.
import { jumpSize } from "../player/keyTable";

export interface TutorialStep {
  id: string;
  title: string;
  body: string;
  targetId?: string;
  /** Used instead of `targetId` when present. */
  targetIds?: readonly string[];
  bullets?: readonly string[];
  /** With `onAction`, a secondary button under the body; the built-in steps have none. */
  actionLabel?: string;
  onAction?: () => void;
}

/** The values of `data-tour-id` a step points at, in order of preference. */
export function stepTargetIds(step: TutorialStep): readonly string[] {
  if (step.targetIds) return step.targetIds;
  return step.targetId !== undefined ? [step.targetId] : [];
}

export const tourSteps: readonly TutorialStep[] = [
  {
    id: "welcome",
    title: "Welcome to Velic Zizi",
    body: "Velic Zizi helps you review film that is already on your computer. Your original videos and spreadsheets stay where they are.",
  },
  {
    id: "teams",
    title: "Set Up Your Organization and Team",
    body: "Use Settings > Teams & Seasons to add your school or organization, then add the teams you work with. Team names and aliases help Velic Zizi recognize your film.",
    targetIds: ["sidebar-settings", "teams-seasons-settings"],
  },
  {
    id: "add-games",
    title: "Add Game(s)",
    body: "Choose one game folder, a season folder, or a parent folder that contains film. Velic Zizi reviews what it finds before adding it. Settings > Zizi & Storage controls future import defaults.",
    targetId: "sidebar-add-games",
  },
  {
    id: "review-film",
    title: "Check the Zizi Details",
    body: "Review the sport, season, team, opponent, level, and film type. Fix anything that is wrong, then add the film.",
    targetId: "add-games-review",
  },
  {
    id: "find-film",
    title: "Find Your Zizi",
    body: "Library Zizi keeps your film organized. Recent Zizi gives you a shortcut back to film you opened recently.",
    targetId: "library-film",
  },
  {
    id: "library-view",
    title: "Choose a Library View",
    body: "Active Team shows film matched to your current team. All Teams shows everything. Unassigned shows film that needs more information.",
    targetIds: ["library-team-view", "library-film"],
  },
  {
    id: "zizi-types",
    title: "Choose a Zizi Section",
    body: "Game Zizi belongs to a game. Scout Zizi is connected to a game or opponent. Season Zizi includes cutups, practice, scout, and teaching film. Other Zizi covers clinics and reference video.",
    targetId: "library-film",
  },
  {
    id: "review",
    title: "Review Zizi",
    body: "Use the player controls, or use the keyboard for quick film review. Velic Zizi keeps the original video unchanged.",
    targetId: "player-panel",
    bullets: [
      "Space = play or pause. R = restart.",
      "Clip mode: Left / Right move clips, Up restarts, Down plays or pauses.",
      `Time mode: Right +${jumpSize("ArrowRight")} seconds, Up -${jumpSize("ArrowUp")} seconds, Left -${jumpSize("ArrowLeft")} seconds, Down plays or pauses.`,
    ],
  },
  {
    id: "navigation-modes",
    title: "Clip Mode and Time Mode",
    body: "Clip mode moves through clips. Time mode moves through a longer video by time.",
    targetIds: ["player-navigation-mode", "player-panel"],
  },
  {
    id: "keyboard",
    title: "Keyboard Shortcuts",
    body: "Space plays or pauses. R restarts.",
    targetIds: ["player-panel", "review-toolbar"],
    bullets: [
      "In Clip mode, Left and Right change clips, Up restarts, and Down plays or pauses.",
      `In Time mode, Right jumps forward ${jumpSize("ArrowRight")} seconds, Up jumps back ${jumpSize("ArrowUp")} seconds, Left jumps back ${jumpSize("ArrowLeft")} seconds, and Down plays or pauses.`,
      "Edit Data mode keeps arrows inside the table.",
    ],
  },
  {
    id: "virtual-clips",
    title: "Create a Virtual Clip",
    body: "Mark the beginning and end of a moment, then save it. This saves a marker; it does not cut the original video.",
    targetIds: ["virtual-clip-controls", "player-panel"],
  },
  {
    id: "playlists",
    title: "Build a Playlist",
    body: "Select clips, save them to a playlist, and reorder them for review or a cutup.",
    targetIds: ["playlist-editor", "review-toolbar"],
  },
  {
    id: "exports",
    title: "Export Your Work",
    body: "Export CSV saves breakdown information for the current film. Settings > Export controls CSV defaults, rendered video status, and FFmpeg checks.",
    targetIds: ["export-csv", "review-toolbar"],
  },
  {
    id: "backup",
    title: "Back Up Velic Zizi Data",
    body: "Settings > Export includes Data Backup Export. A backup saves notes, favorites, playlists, game team details, game settings, and edited details. It does not include your videos or spreadsheets.",
    targetIds: ["sidebar-settings", "data-backup-export"],
  },
  {
    id: "help",
    title: "Need Help?",
    body: "Settings > Help is where you can check for app updates, find support and keyboard shortcuts, and relaunch Tutorial Mode. Settings > About shows the installed version and company information.",
    targetId: "sidebar-settings",
  },
];

/** The step index at which the tour shows its preview of the Add Game(s) Review dialog. */
export const addGamesReviewStepIndex = tourSteps.findIndex((step) => step.id === "review-film");
