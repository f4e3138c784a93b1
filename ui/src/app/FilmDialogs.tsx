// The Add Game(s) review and Edit Zizi Details dialogs as the root component shows them, with
// what they need worked out of the sidebar's summaries here, so that this code loads with the
// dialogs and not with the first paint.
import { useMemo } from "react";
import { AddGamesReviewDialog, type AddGamesReviewDialogProps } from "../add-games/AddGamesReviewDialog";
import { EditZiziDetailsDialog, type EditZiziDetailsDialogProps } from "../add-games/EditZiziDetailsDialog";
import { summaryForPath } from "../add-games/ziziDetailsForm";
import { gamePathsWithMetadata } from "../library/addFolders";
import type { RecentGame } from "../library/libraryState";
import type { GameMetadataSummary } from "../library/gameSummaryLookup";

export interface AddGamesReviewProps extends Omit<AddGamesReviewDialogProps, "existingGamePaths"> {
  recentGames: readonly RecentGame[];
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
}

/** The review of a pick; games already listed (recent, or with saved details) count as present. */
export function AddGamesReview({ recentGames, gameMetadataByPath, ...props }: AddGamesReviewProps) {
  const existingGamePaths = useMemo(() => gamePathsWithMetadata(recentGames, gameMetadataByPath), [recentGames, gameMetadataByPath]);
  return <AddGamesReviewDialog {...props} existingGamePaths={existingGamePaths} />;
}

export interface EditZiziDetailsProps extends Omit<EditZiziDetailsDialogProps, "metadataSummary"> {
  gameMetadataByPath: ReadonlyMap<string, GameMetadataSummary>;
}

/** The film's details dialog, starting from the film's saved summary. */
export function EditZiziDetails({ gameMetadataByPath, ...props }: EditZiziDetailsProps) {
  return <EditZiziDetailsDialog {...props} metadataSummary={summaryForPath(gameMetadataByPath, props.game.path)} />;
}
