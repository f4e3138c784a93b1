// The column list of the open game: the breakdown's columns, the source video columns, the
// columns the saved data add and the sport's editable fields, each column once, in the sport's
// canonical order.
import { footballExportColumns } from "../breakdown/csvExport";
import { sortColumnsCanonically } from "../breakdown/footballFilters";
import { dedupeColumnNames, editableFieldLabelsOfProfile } from "../breakdown/sportProfiles";
import { overlayExtraColumns, sourceVideoColumn } from "../data/clipUserData";
import type { GameOverlay } from "../records/gameData";
import type { SportProfileId } from "../records/sportProfileId";
import type { LoadedGame } from "./loadedGame";

/** The football fields the CSV export always carries, whatever the game's sport. */
export const footballEditingFieldNames: readonly string[] = footballExportColumns;

export const sourceVideoColumnNames: readonly string[] = [sourceVideoColumn, "ZIZI TYPE"];

/** Every column the open game can show, before the user's choice of shown columns. */
export function reviewColumnList(
  game: Pick<LoadedGame, "columns" | "playNumberColumn" | "sourceVideos">,
  overlay: GameOverlay | null | undefined,
  sport: SportProfileId,
): string[] {
  const names = dedupeColumnNames([
    ...game.columns.filter((column) => column !== game.playNumberColumn),
    ...(game.sourceVideos.length > 0 ? sourceVideoColumnNames : []),
    ...overlayExtraColumns(overlay),
    ...editableFieldLabelsOfProfile(sport),
  ]);
  return sortColumnsCanonically(names, sport);
}
