// The library sidebar's tree as the rows it draws. Each library folder's games, grouped and
// filtered by `filterSidebar`, become one flat list of rows in drawing order: group headers and
// game entries side by side, each with its depth. A collapsed group leaves out what it holds.
//
// The rows are keyed by group key or game path, so a game that moves to another group (its
// details are read, a film joins its event, sports become groups) keeps its element: a press on
// it is not lost when the tree is drawn anew before the release.
import { isGroupCollapsed, type LibraryGroupCollapsePrefs } from "./libraryState";
import type { LibraryEventGroup, LibrarySeasonGroup, LibrarySectionGroup, LibrarySportGroup } from "./libraryTree";
import type { LibraryTreeItem } from "./libraryTreeItem";
import { samePath } from "../primitives/paths";
import { gamePathKey } from "./gameSummaryLookup";
import { filmCountText, filmItemCountText, groupKeyPath, readyCountText, type FilteredRootGroup, type SidebarFilterResult } from "./sidebarModel";

export interface SidebarGroupRow {
  kind: "group";
  /** The group key that the open and closed preferences store. */
  key: string;
  depth: number;
  label: string;
  count: string;
  /** Season groups show a folder icon. */
  icon: boolean;
  /** The group's own class beside "library-tree-group" ("" when none). */
  className: string;
  collapsed: boolean;
}

export interface SidebarGameRow {
  kind: "game";
  /** The game path's comparison key. */
  key: string;
  depth: number;
  item: LibraryTreeItem;
}

export type SidebarTreeRow = SidebarGroupRow | SidebarGameRow;

/** One library folder as the sidebar draws it: its header, and under it when open the rows of its tree. */
export interface SidebarRoot {
  group: FilteredRootGroup;
  collapsed: boolean;
  /** What stands under an open header: the unavailable notice, "No film folders found." or the tree. */
  body: "unavailable" | "empty" | "tree";
  /** The tree's rows; empty unless the folder is open and its body is the tree. */
  rows: SidebarTreeRow[];
}

export interface SidebarTreeOptions {
  /** The season shown, "" for all seasons. */
  seasonInForce: string;
  /** Each sport is a group of its own. */
  groupSports: boolean;
  groupPrefs: LibraryGroupCollapsePrefs;
}

interface GroupOptions {
  icon?: boolean;
  collapsedByDefault?: boolean;
  className?: string;
}

const sectionGamesCount = (sections: LibrarySectionGroup[]) => sections.reduce((sum, section) => sum + section.games.length, 0);

/** The rows of one library folder's tree, in drawing order. */
export function libraryTreeRows(root: string, sportGroups: LibrarySportGroup[], options: SidebarTreeOptions): SidebarTreeRow[] {
  const { seasonInForce, groupSports, groupPrefs } = options;
  const rows: SidebarTreeRow[] = [];

  const group = (key: string, depth: number, label: string, count: string, groupOptions: GroupOptions, contents: (depth: number) => void) => {
    const collapsed = isGroupCollapsed(key, groupOptions.collapsedByDefault ?? false, groupPrefs);
    const className = groupOptions.className ?? "";
    rows.push({ kind: "group", key, depth, label, count, icon: groupOptions.icon ?? false, className, collapsed });
    if (!collapsed) contents(depth + 1);
  };
  const games = (items: LibraryTreeItem[], depth: number) => {
    for (const item of items) rows.push({ kind: "game", key: gamePathKey(item.game), depth, item });
  };

  const sectionGroup = (parentKey: string, section: LibrarySectionGroup, depth: number) => {
    const key = `${parentKey}::${section.key}`;
    group(key, depth, section.label, filmCountText(section.games.length), {}, (inner) => games(section.games, inner));
  };

  // An event whose only section is its game film, with one game, is that game alone.
  const eventGroup = (parentKey: string, event: LibraryEventGroup, depth: number) => {
    const onlyGameZizi = event.sections.length === 1 && event.sections[0].ziziSection === "gameZizi";
    if (onlyGameZizi && event.games.length === 1) return games(event.games, depth);
    const key = `${parentKey}::${event.key}`;
    group(key, depth, event.label, filmCountText(event.games.length), { className: "library-event" }, (inner) => {
      if (onlyGameZizi) games(event.games, inner);
      else for (const section of event.sections) sectionGroup(key, section, inner);
    });
  };

  const seasonContents = (seasonKey: string, season: LibrarySeasonGroup, depth: number) => {
    for (const event of season.eventGroups) eventGroup(seasonKey, event, depth);
    if (season.seasonZiziGroups.length > 0) {
      const key = `${seasonKey}::season-long`;
      group(key, depth, "Season Long Zizi", filmCountText(sectionGamesCount(season.seasonZiziGroups)), {}, (inner) => {
        for (const section of season.seasonZiziGroups) sectionGroup(key, section, inner);
      });
    }
    if (season.needsMetadataGames.length > 0) {
      const count = filmCountText(season.needsMetadataGames.length);
      group(`${seasonKey}::needs-metadata`, depth, "Needs Metadata", count, { className: "needs-metadata" }, (inner) =>
        games(season.needsMetadataGames, inner),
      );
    }
  };

  // With a season in force only its contents show, without a season header; with all seasons
  // each season is a group, the third and later ones closed when the sport has more than three.
  const sportContents = (sport: LibrarySportGroup, depth: number) => {
    const sportKey = sport.key;
    if (seasonInForce !== "") {
      for (const season of sport.seasons) {
        if (season.label === seasonInForce) seasonContents(groupKeyPath(root, sportKey, season.key), season, depth);
      }
      return;
    }
    sport.seasons.forEach((season, index) => {
      const key = groupKeyPath(root, sportKey, season.key);
      const count = readyCountText(season.games.map((item) => item.game));
      const seasonOptions = { icon: true, collapsedByDefault: sport.seasons.length > 3 && index >= 2, className: "library-season" };
      group(key, depth, season.label, count, seasonOptions, (inner) => seasonContents(key, season, inner));
    });
    if (sport.nonYearZiziGroups.length > 0) {
      const key = groupKeyPath(root, sportKey, "non-year");
      group(key, depth, "Non-Year-Specific Zizi", filmCountText(sectionGamesCount(sport.nonYearZiziGroups)), {}, (inner) => {
        for (const section of sport.nonYearZiziGroups) sectionGroup(key, section, inner);
      });
    }
    if (sport.needsMetadataGames.length > 0) {
      const count = filmCountText(sport.needsMetadataGames.length);
      group(groupKeyPath(root, sportKey, "needs-metadata"), depth, "Needs Metadata", count, { className: "needs-metadata" }, (inner) =>
        games(sport.needsMetadataGames, inner),
      );
    }
  };

  const inSeason = (season: LibrarySeasonGroup) => seasonInForce === "" || season.label === seasonInForce;
  for (const sport of sportGroups.filter((entry) => seasonInForce === "" || entry.seasons.some(inSeason))) {
    if (!groupSports) {
      sportContents(sport, 0);
      continue;
    }
    const inSeasons = sport.seasons.filter(inSeason).reduce((sum, season) => sum + season.games.length, 0);
    group(groupKeyPath(root, sport.key), 0, sport.label, filmItemCountText(inSeasons), { className: "library-sport" }, (inner) =>
      sportContents(sport, inner),
    );
  }
  return rows;
}

/**
 * The library folders as the sidebar draws them, from the filtered groups, the tree-group
 * preferences and the library folders collapsed in the library state.
 */
export function sidebarRoots(
  filters: SidebarFilterResult,
  groupPrefs: LibraryGroupCollapsePrefs,
  collapsedRootPaths: readonly string[],
): SidebarRoot[] {
  const options: SidebarTreeOptions = {
    seasonInForce: filters.seasonInForce,
    groupSports: filters.sportInForce === "all" && filters.showSportSelect,
    groupPrefs,
  };
  return filters.rootGroups.map((group) => {
    const collapsed = collapsedRootPaths.some((path) => samePath(path, group.rootPath));
    const body = group.unavailableRoot ? "unavailable" : group.games.length === 0 ? "empty" : "tree";
    const rows = !collapsed && body === "tree" ? libraryTreeRows(group.rootPath, group.sportGroups, options) : [];
    return { group, collapsed, body, rows };
  });
}
