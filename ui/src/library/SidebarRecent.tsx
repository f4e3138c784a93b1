// The Recent Zizi section of the library sidebar: recently opened games, closed at first.
import type { RecentGame } from "./libraryState";
import { pathBaseName } from "../primitives/paths";
import { CollapsibleSection } from "./SidebarSection";
import { recentGameDetail } from "./sidebarModel";

export interface RecentSectionProps {
  isOpen: boolean;
  onToggle: () => void;
  games: RecentGame[];
  currentGamePath: string;
  activePlaylistId: string;
  isScanning: boolean;
  isCurrent: (path: string) => boolean;
  onSelectRecentGame: (game: RecentGame) => void;
}

export function RecentSection(props: RecentSectionProps) {
  return (
    <CollapsibleSection
      className="library-recent"
      title="Recent Zizi"
      tourId="recent-film"
      isOpen={props.isOpen}
      onToggle={props.onToggle}
    >
      <div className="library-section-body">
        {props.games.map((game) => (
          <button
            key={game.path}
            type="button"
            className={`library-entry${props.isCurrent(game.path) ? " current" : ""}`}
            title={game.path}
            disabled={props.isScanning}
            onClick={() => props.onSelectRecentGame(game)}
          >
            <span className="library-game-title">{game.name || pathBaseName(game.path)}</span>
            <span className="library-game-detail">
              {recentGameDetail(game, props.currentGamePath, props.activePlaylistId)}
            </span>
          </button>
        ))}
      </div>
    </CollapsibleSection>
  );
}
