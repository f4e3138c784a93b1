// The Favorites section of the library sidebar: every favourite clip as one entry.
import type { Ref } from "react";
import { CollapsibleSection } from "./SidebarSection";

export interface FavoritesSectionProps {
  isOpen: boolean;
  onToggle: () => void;
  headingRef: Ref<HTMLButtonElement>;
  favoriteCount: number;
  isFavoritesActive: boolean;
  onOpenFavorites?: () => void;
}

export function FavoritesSection(props: FavoritesSectionProps) {
  return (
    <CollapsibleSection
      className="library-favorites"
      title="Favorites"
      icon="star"
      labelByState
      isOpen={props.isOpen}
      onToggle={props.onToggle}
      headingRef={props.headingRef}
    >
      <button
        type="button"
        className={`library-entry${props.isFavoritesActive ? " active" : ""}`}
        aria-current={props.isFavoritesActive ? "true" : undefined}
        disabled={!props.onOpenFavorites}
        onClick={props.onOpenFavorites}
      >
        <span>All</span>
        <span className="library-count">{props.favoriteCount}</span>
      </button>
    </CollapsibleSection>
  );
}
