// The open film as every export builder takes it: its clip files, review rows, game data and details.
import type { ClipFile, SourceVideo } from "./clipFile";
import type { GameOverlay } from "./gameData";
import type { GameMetadata } from "./gameMetadata";
import type { ReviewRow } from "./reviewRow";

/** The open film as input of every export builder. */
export interface ZiziExportSource {
  folder: string;
  name: string;
  clips: ClipFile[];
  sourceVideos: SourceVideo[];
  /** Review rows before the user's data is merged in. */
  rows: ReviewRow[];
  overlay: GameOverlay;
  metadata: GameMetadata;
}
