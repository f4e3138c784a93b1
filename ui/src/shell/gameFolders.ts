import { invoke } from "./bridge";

export interface CreateGameFolderResult {
  path: string;
}

/** Creates libraryRoot/seasonName/gameName; fails with the native side's sentence. */
export function createGameFolderAt(args: { libraryRoot: string; seasonName: string; gameName: string }): Promise<CreateGameFolderResult> {
  return invoke<CreateGameFolderResult>("create_game_folder", { args });
}
