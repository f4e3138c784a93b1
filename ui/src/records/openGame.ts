// How a game folder is asked to open in the review: from the library, a recent game or a link.

/** Where a time jump counts from: "absolute" from the clip's start, "from-end" back from its end. */
export type SeekPosition = "absolute" | "from-end";

/** A time jump to apply once the game is loaded. */
export interface OpenTimeSeek {
  position: SeekPosition;
  seconds: number;
}

/** Given only by playback across games: whether it still wants this game, and how to start. */
export interface SourcePlayback {
  isCurrent: () => boolean;
  options: {
    /** "last" starts the row on its last enabled angle. */
    allAnglesStart?: "first" | "last";
    timeSeek?: OpenTimeSeek;
  };
}

export interface OpenGameOptions {
  rememberRecentGame?: boolean;
  rootPath?: string;
  preferredBreakdownFile?: string;
  preferredRowId?: string;
  sourcePlayback?: SourcePlayback;
  suppressError?: boolean;
}
