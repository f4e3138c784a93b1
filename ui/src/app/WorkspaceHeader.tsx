export interface WorkspaceHeaderProps {
  title: string;
  /** The open game's base name as a tooltip, in review mode with a game open. */
  titleTooltip?: string;
  seasonLabel?: string;
  /** Given only in review mode with a game open. */
  onCloseGame?: () => void;
}

export function WorkspaceHeader({ title, titleTooltip, seasonLabel, onCloseGame }: WorkspaceHeaderProps) {
  return (
    <header className="workspace-header">
      <div className="workspace-heading">
        <h1 title={titleTooltip}>{title}</h1>
        {seasonLabel ? <span className="workspace-season">Season {seasonLabel}</span> : null}
      </div>
      {onCloseGame ? (
        <button
          type="button"
          className="secondary-button close-game-button"
          aria-label="Close current game and return to start"
          title="Close current game and return to start"
          onClick={onCloseGame}
        >
          Close Game
        </button>
      ) : null}
    </header>
  );
}
