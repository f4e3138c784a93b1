// The season labels the season editor offers. Until the film details' season vocabulary is part
// of this build, the editor shows no placeholder and no suggestions; this module is the one place
// that changes when it arrives.
import type { SportProfileId } from "../records/sportProfileId";

/** The label of the season that holds today, as the editor's placeholder. */
export function seasonPlaceholder(_sport: SportProfileId): string {
  return "";
}

/** The season labels the editor suggests for the sport. */
export function seasonSuggestions(_sport: SportProfileId): readonly string[] {
  return [];
}
