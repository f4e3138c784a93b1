// One library folder's tree in the sidebar: the rows of `libraryTreeRows`, group headers that
// open and close, and game entries that open their game, show its playlists and its details.
import type { CSSProperties } from "react";
import { samePath } from "../primitives/paths";
import { SidebarIcon } from "./SidebarIcon";
import { gameEntryDetail, gameEntryTitle, gameEntryTooltip, playlistsFor, textHash } from "./sidebarModel";
import type { ZiziLibrarySidebarProps } from "./sidebarProps";
import type { SidebarGroupRow, SidebarTreeRow } from "./sidebarRows";
import type { LibraryTreeItem } from "./libraryTree";

/** What every game entry reads besides its own item: the open game, its playlists and the actions. */
export type GameEntryInputs = Pick<
  ZiziLibrarySidebarProps,
  | "currentGamePath"
  | "playlistsByGamePath"
  | "expandedGamePaths"
  | "activePlaylistId"
  | "canSaveVisiblePlaylist"
  | "onToggleGame"
  | "onSelectLibraryGame"
  | "onSelectLibraryGamePlaylist"
  | "onEditLibraryGameDetails"
  | "onSaveVisiblePlaylist"
  | "onDeleteActivePlaylist"
> & { isScanning: boolean };

/** The entries' inputs picked from the sidebar's. */
export function gameEntryInputsOf(props: ZiziLibrarySidebarProps, isScanning: boolean): GameEntryInputs {
  return {
    currentGamePath: props.currentGamePath,
    playlistsByGamePath: props.playlistsByGamePath,
    expandedGamePaths: props.expandedGamePaths,
    activePlaylistId: props.activePlaylistId,
    canSaveVisiblePlaylist: props.canSaveVisiblePlaylist,
    onToggleGame: props.onToggleGame,
    onSelectLibraryGame: props.onSelectLibraryGame,
    onSelectLibraryGamePlaylist: props.onSelectLibraryGamePlaylist,
    onEditLibraryGameDetails: props.onEditLibraryGameDetails,
    onSaveVisiblePlaylist: props.onSaveVisiblePlaylist,
    onDeleteActivePlaylist: props.onDeleteActivePlaylist,
    isScanning,
  };
}

/** Tree levels are indented by 10 pixels. */
const depthStyle = (depth: number): CSSProperties => ({ marginLeft: depth * 10 });

function TreeGroupRow({ row, onToggleGroup }: { row: SidebarGroupRow; onToggleGroup: (key: string, collapsed: boolean) => void }) {
  return (
    <div className={`library-tree-group ${row.className}`.trim()} id={`sidebar-${textHash(row.key)}`} style={depthStyle(row.depth)}>
      <button
        type="button"
        className="library-tree-group-header"
        aria-expanded={!row.collapsed}
        title={row.label}
        onClick={() => onToggleGroup(row.key, !row.collapsed)}
      >
        <SidebarIcon name="chevron" expanded={!row.collapsed} />
        {row.icon && <SidebarIcon name="folder" />}
        <span className="library-tree-group-label">{row.label}</span>{" "}
        <span className="library-tree-group-count">{row.count}</span>
      </button>
    </div>
  );
}

function GameEntry({ item, depth, inputs }: { item: LibraryTreeItem; depth: number; inputs: GameEntryInputs }) {
  const game = item.game;
  const current = inputs.currentGamePath !== "" && samePath(game.path, inputs.currentGamePath);
  const playlists = playlistsFor(inputs.playlistsByGamePath, game.path);
  const canExpand = current || playlists.length > 0;
  const isExpanded = canExpand && inputs.expandedGamePaths.some((path) => samePath(path, game.path));
  const childrenId = `game-playlist-children-${textHash(game.path)}`;
  const classes = ["library-game", game.status === "clips-only" ? "clips-only" : "ready", current ? "current" : ""];
  const isFullGameActive = current && !inputs.activePlaylistId;
  return (
    <div className={classes.filter(Boolean).join(" ")} style={depthStyle(depth)}>
      <div className="library-game-row">
        {canExpand ? (
          <button
            type="button"
            className="library-game-expand"
            aria-label={isExpanded ? "Hide game playlists" : "Show game playlists"}
            aria-expanded={isExpanded}
            aria-controls={childrenId}
            disabled={inputs.isScanning}
            onClick={() => inputs.onToggleGame(game.path)}
          >
            <SidebarIcon name="chevron" expanded={isExpanded} />
          </button>
        ) : (
          <span className="library-game-expand-spacer" />
        )}
        <button
          type="button"
          className="library-game-button"
          title={gameEntryTooltip(item)}
          aria-current={current ? "true" : undefined}
          disabled={inputs.isScanning}
          onClick={() => inputs.onSelectLibraryGame(game)}
        >
          <span className="library-game-title">{gameEntryTitle(item)}</span>
          <span className="library-game-detail">{gameEntryDetail(item, current)}</span>
        </button>
        <button
          type="button"
          className="library-game-details"
          aria-label={`Edit details for ${item.displayName}`}
          title="Edit Zizi Details"
          disabled={inputs.isScanning || !inputs.onEditLibraryGameDetails}
          onClick={() => inputs.onEditLibraryGameDetails?.(game)}
        >
          ⋮
        </button>
      </div>
      {isExpanded && (
        <div id={childrenId} className="library-game-playlists">
          <h4>Playlists</h4>
          <button type="button" className={isFullGameActive ? "active" : ""} onClick={() => inputs.onSelectLibraryGame(game)}>
            Full Game{isFullGameActive && <span className="library-badge">Active</span>}
          </button>
          {playlists.map((playlist) => (
            <button
              key={playlist.id}
              type="button"
              className={current && inputs.activePlaylistId === playlist.id ? "active" : ""}
              onClick={() => inputs.onSelectLibraryGamePlaylist(game, playlist.id)}
            >
              <span>{playlist.name}</span>
              <span className="library-count">{`${playlist.clipIds.length} clips`}</span>
            </button>
          ))}
          {current && (
            <>
              <button type="button" disabled={!inputs.canSaveVisiblePlaylist} onClick={inputs.onSaveVisiblePlaylist}>
                Save visible as playlist
              </button>
              {inputs.activePlaylistId && (
                <button type="button" onClick={inputs.onDeleteActivePlaylist}>
                  Delete active
                </button>
              )}
            </>
          )}
        </div>
      )}
    </div>
  );
}

export interface LibraryTreeProps {
  rows: SidebarTreeRow[];
  entryInputs: GameEntryInputs;
  onToggleGroup: (key: string, collapsed: boolean) => void;
}

/** The rows side by side in one list, keyed by group key or game path. */
export function LibraryTree({ rows, entryInputs, onToggleGroup }: LibraryTreeProps) {
  return (
    <div className="library-tree">
      {rows.map((row) =>
        row.kind === "group" ? (
          <TreeGroupRow key={`group:${row.key}`} row={row} onToggleGroup={onToggleGroup} />
        ) : (
          <GameEntry key={`game:${row.key}`} item={row.item} depth={row.depth} inputs={entryInputs} />
        ),
      )}
    </div>
  );
}
