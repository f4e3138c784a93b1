// One library folder's tree in the sidebar: the rows of `libraryTreeRows`, group headers that
// open and close, and game entries that open their game, show its playlists and its details.
import { memo, useMemo, useRef, type CSSProperties } from "react";
import { normalizePath } from "../primitives/paths";
import { SidebarIcon } from "./SidebarIcon";
import { gameEntryDetail, gameEntryTitle, gameEntryTooltip, playlistsFor, textHash } from "./sidebarModel";
import type { SidebarGamePlaylist, ZiziLibrarySidebarProps } from "./sidebarProps";
import type { SidebarGroupRow, SidebarTreeRow } from "./sidebarRows";
import type { LibraryTreeItem } from "./libraryTreeItem";
import { useTreeWindow } from "./useTreeWindow";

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

const TreeGroupRow = memo(function TreeGroupRow({
  row,
  onToggleGroup,
}: {
  row: SidebarGroupRow;
  onToggleGroup: (key: string, collapsed: boolean) => void;
}) {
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
});

/** What the entries do; the same object from drawing to drawing, calling the sidebar's latest callbacks. */
interface GameEntryActions {
  toggle(path: string): void;
  select(game: LibraryTreeItem["game"]): void;
  selectPlaylist(game: LibraryTreeItem["game"], playlistId: string): void;
  edit(game: LibraryTreeItem["game"]): void;
  saveVisible(): void;
  deleteActive(): void;
}

interface GameEntryProps {
  item: LibraryTreeItem;
  depth: number;
  current: boolean;
  isExpanded: boolean;
  playlists: SidebarGamePlaylist[];
  /** The open game's active playlist ("" for other entries). */
  activePlaylistId: string;
  /** Whether the open game can save its visible rows (false for other entries). */
  canSaveVisiblePlaylist: boolean;
  canEditDetails: boolean;
  isScanning: boolean;
  actions: GameEntryActions;
}

/**
 * The same item in content: the tree is worked out anew when the open game or a game's details
 * change, and the other entries' items then hold the same values in new records.
 */
function sameTreeItem(left: LibraryTreeItem, right: LibraryTreeItem): boolean {
  if (left === right) return true;
  const keys = Object.keys(left) as (keyof LibraryTreeItem)[];
  if (keys.length !== Object.keys(right).length) return false;
  return keys.every((key) => {
    const [a, b] = [left[key], right[key]];
    if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((value, index) => value === b[index]);
    return a === b;
  });
}

function sameEntryProps(left: GameEntryProps, right: GameEntryProps): boolean {
  const keys = Object.keys(left) as (keyof GameEntryProps)[];
  return keys.every((key) => (key === "item" ? sameTreeItem(left.item, right.item) : left[key] === right[key]));
}

/** One game entry; drawn again only when what it shows changes. */
const GameEntry = memo(function GameEntry(props: GameEntryProps) {
  const { item, depth, current, isExpanded, playlists, actions } = props;
  const game = item.game;
  const canExpand = current || playlists.length > 0;
  const childrenId = `game-playlist-children-${textHash(game.path)}`;
  const classes = ["library-game", game.status === "clips-only" ? "clips-only" : "ready", current ? "current" : ""];
  const isFullGameActive = current && !props.activePlaylistId;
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
            disabled={props.isScanning}
            onClick={() => actions.toggle(game.path)}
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
          disabled={props.isScanning}
          onClick={() => actions.select(game)}
        >
          <span className="library-game-title">{gameEntryTitle(item)}</span>
          <span className="library-game-detail">{gameEntryDetail(item, current)}</span>
        </button>
        <button
          type="button"
          className="library-game-details"
          aria-label={`Edit details for ${item.displayName}`}
          title="Edit Zizi Details"
          disabled={props.isScanning || !props.canEditDetails}
          onClick={() => actions.edit(game)}
        >
          ⋮
        </button>
      </div>
      {isExpanded && (
        <div id={childrenId} className="library-game-playlists">
          <h4>Playlists</h4>
          <button type="button" className={isFullGameActive ? "active" : ""} onClick={() => actions.select(game)}>
            Full Game{isFullGameActive && <span className="library-badge">Active</span>}
          </button>
          {playlists.map((playlist) => (
            <button
              key={playlist.id}
              type="button"
              className={current && props.activePlaylistId === playlist.id ? "active" : ""}
              onClick={() => actions.selectPlaylist(game, playlist.id)}
            >
              <span>{playlist.name}</span>
              <span className="library-count">{`${playlist.clipIds.length} clips`}</span>
            </button>
          ))}
          {current && (
            <>
              <button type="button" disabled={!props.canSaveVisiblePlaylist} onClick={actions.saveVisible}>
                Save visible as playlist
              </button>
              {props.activePlaylistId && (
                <button type="button" onClick={actions.deleteActive}>
                  Delete active
                </button>
              )}
            </>
          )}
        </div>
      )}
    </div>
  );
}, sameEntryProps);

export interface LibraryTreeProps {
  rows: SidebarTreeRow[];
  entryInputs: GameEntryInputs;
  onToggleGroup: (key: string, collapsed: boolean) => void;
}

/**
 * The rows side by side in one list, keyed by group key or game path. Only the rows in and near
 * the sidebar's view are drawn (and the open game's and the focused one wherever they are), with
 * spacers of the others' height around them, so a library of thousands of games draws a few
 * dozen entries; an entry draws again only when what it shows changes.
 */
export function LibraryTree({ rows, entryInputs, onToggleGroup }: LibraryTreeProps) {
  const treeRef = useRef<HTMLDivElement | null>(null);
  const latest = useRef(entryInputs);
  latest.current = entryInputs;
  const actions = useMemo<GameEntryActions>(
    () => ({
      toggle: (path) => latest.current.onToggleGame(path),
      select: (game) => latest.current.onSelectLibraryGame(game),
      selectPlaylist: (game, playlistId) => latest.current.onSelectLibraryGamePlaylist(game, playlistId),
      edit: (game) => latest.current.onEditLibraryGameDetails?.(game),
      saveVisible: () => latest.current.onSaveVisiblePlaylist?.(),
      deleteActive: () => latest.current.onDeleteActivePlaylist?.(),
    }),
    [],
  );
  const { currentGamePath, expandedGamePaths, playlistsByGamePath, isScanning } = entryInputs;
  const currentKey = currentGamePath === "" ? "" : normalizePath(currentGamePath);
  const expandedKeys = useMemo(() => new Set(expandedGamePaths.map(normalizePath)), [expandedGamePaths]);
  const slots = useTreeWindow(treeRef, rows, currentKey);

  const drawRow = (row: SidebarTreeRow) => {
    if (row.kind === "group") return <TreeGroupRow key={`group:${row.key}`} row={row} onToggleGroup={onToggleGroup} />;
    const current = currentKey !== "" && row.key === currentKey;
    const playlists = playlistsFor(playlistsByGamePath, row.item.game.path);
    return (
      <GameEntry
        key={`game:${row.key}`}
        item={row.item}
        depth={row.depth}
        current={current}
        isExpanded={(current || playlists.length > 0) && expandedKeys.has(row.key)}
        playlists={playlists}
        activePlaylistId={current ? (entryInputs.activePlaylistId ?? "") : ""}
        canSaveVisiblePlaylist={current && entryInputs.canSaveVisiblePlaylist}
        canEditDetails={entryInputs.onEditLibraryGameDetails !== undefined}
        isScanning={isScanning}
        actions={actions}
      />
    );
  };

  return (
    <div className="library-tree" ref={treeRef}>
      {slots.map((slot) =>
        slot.kind === "spacer" ? (
          <div key={slot.key} className="library-tree-spacer" aria-hidden="true" style={{ height: slot.height }} />
        ) : (
          drawRow(rows[slot.index] as SidebarTreeRow)
        ),
      )}
    </div>
  );
}
