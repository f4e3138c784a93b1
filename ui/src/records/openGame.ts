// How a game folder is asked to open in the review: from the library, a recent game or a link.

/** A time jump to apply once the game is loaded. */
export interface OpenTimeSeek {
  position: number;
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
