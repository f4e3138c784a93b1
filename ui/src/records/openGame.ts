// How a game folder is asked to open in the review: from the library, a recent game or a link.

export interface OpenGameOptions {
  rememberRecentGame?: boolean;
  rootPath?: string;
  preferredBreakdownFile?: string;
  preferredRowId?: string;
  suppressError?: boolean;
}
