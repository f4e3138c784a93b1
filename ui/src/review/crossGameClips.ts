// The clips of a Favorites or saved-playlist view, which may come from many games: the stored
// references resolved to items, with a placeholder for every clip that cannot be loaded.
import { pathBaseName } from "../primitives/paths";
import type { ReviewRow } from "../records/reviewRow";
import { clipReferenceKey, type ClipReference } from "../records/savedPlaylist";
import type { SportProfileId } from "../records/sportProfileId";

export interface CrossGameClip {
  clipId: string;
  row: ReviewRow;
  clipSequence: number | null;
  sportProfileId: SportProfileId;
  columns: string[];
  gamePath: string;
  gameName: string;
  unavailable: boolean;
}

/** The item shown for a reference that did not resolve; its row cannot be played. */
export function unavailableCrossGameClip(reference: ClipReference): CrossGameClip {
  const match = /^clip-(\d+)$/.exec(reference.clipId);
  const number = match ? Number.parseInt(match[1] as string, 10) : 0;
  return {
    clipId: reference.clipId,
    row: {
      id: reference.clipId,
      rowKind: "metadata",
      clipNumber: null,
      playNumber: null,
      clipName: "Unavailable",
      clipPath: "",
      clips: [],
      hasMetadata: false,
      metadataRowIndex: null,
      status: "unmatched",
      values: {},
      importedValues: {},
      userData: null,
    },
    clipSequence: number !== 0 ? number : null,
    sportProfileId: "football",
    columns: [],
    gamePath: reference.gamePath,
    gameName: pathBaseName(reference.gamePath),
    unavailable: true,
  };
}

/** For each reference in order, its resolved item (by `clipReferenceKey`), else the placeholder. */
export function resolveCrossGameClips(
  references: readonly ClipReference[],
  resolved: ReadonlyMap<string, CrossGameClip>,
): CrossGameClip[] {
  return references.map((reference) => resolved.get(clipReferenceKey(reference)) ?? unavailableCrossGameClip(reference));
}
