// The sidebar's tree: per library root, sport, season, event and film-section groups of the
// games' tree items, each level in the tree's order.
import { compareNatural } from "../primitives/naturalOrder";
import { compactText, compareTreeNames } from "./treeNameOrder";
import { sportProfileIds } from "../records/sportProfileId";
import { ziziSectionLabel, ziziSectionsOfScope, type ZiziScope } from "../records/gameMetadata";
import { normalizePath } from "../primitives/paths";
import { gamePathKey, summaryIndex, type GameMetadataSummaries, type GameMetadataSummary } from "./gameSummaryLookup";
import { libraryTreeItem, type LibraryTreeItem } from "./libraryTreeItem";
import { trimmedText as text, type TeamContext } from "./treeDetection";
import type { LibraryGame } from "./scan";

export interface LibrarySectionGroup {
  key: string;
  label: string;
  ziziScope: ZiziScope;
  ziziSection: string;
  games: LibraryTreeItem[];
  hasCurrentGame: boolean;
}

export interface LibraryEventGroup {
  key: string;
  label: string;
  games: LibraryTreeItem[];
  sections: LibrarySectionGroup[];
  hasCurrentGame: boolean;
}

export interface LibrarySeasonGroup {
  key: string;
  label: string;
  games: LibraryTreeItem[];
  eventGroups: LibraryEventGroup[];
  seasonZiziGroups: LibrarySectionGroup[];
  needsMetadataGames: LibraryTreeItem[];
  hasCurrentGame: boolean;
}

export interface LibrarySportGroup {
  key: string;
  label: string;
  sportProfileId: string;
  games: LibraryTreeItem[];
  seasons: LibrarySeasonGroup[];
  nonYearZiziGroups: LibrarySectionGroup[];
  needsMetadataGames: LibraryTreeItem[];
  hasCurrentGame: boolean;
}

const sectionGroupLabels: Partial<Record<ZiziScope, Record<string, string>>> = {
  season: {
    seasonCutup: "Season Cutups",
    seasonScout: "Season Scout",
    seasonTeachTape: "Teach Tape",
    practiceZizi: "Practice Zizi",
    otherVideo: "Other Season Zizi",
  },
  nonYear: { clinicZizi: "Clinic Zizi", teachingZizi: "Teaching Zizi", presentation: "Presentations", otherVideo: "Other Video" },
};

export function compareTreeItems(a: LibraryTreeItem, b: LibraryTreeItem): number {
  const length = Math.max(a.treeParentSegments.length, b.treeParentSegments.length);
  for (let index = 0; index < length; index += 1) {
    const order = compareTreeNames(a.treeParentSegments[index] ?? "", b.treeParentSegments[index] ?? "");
    if (order !== 0) return order;
  }
  return compareTreeNames(a.displayName, b.displayName) || compareTreeNames(a.game.relativePath, b.game.relativePath);
}

function sectionGroupLabel(scope: ZiziScope, section: string): string {
  return sectionGroupLabels[scope]?.[section] ?? ziziSectionLabel(section, scope);
}

function sortSectionGroups(groups: LibrarySectionGroup[]): void {
  const place = (group: LibrarySectionGroup) => {
    const index = ziziSectionsOfScope(group.ziziScope).findIndex((option) => option.id === group.ziziSection);
    return index < 0 ? Number.MAX_SAFE_INTEGER : index;
  };
  groups.sort((a, b) => place(a) - place(b) || compareNatural(a.label, b.label));
  for (const group of groups) group.games.sort(compareTreeItems);
}

type GroupIndexes = WeakMap<object, Map<string, unknown>>;

/**
 * The member of `list` under `key`, made and appended when missing. Each list keeps its own index
 * by key, so a library of thousands of games finds its groups without going through the list.
 */
function groupIn<T>(indexes: GroupIndexes, list: T[], key: string, make: () => T): T {
  let index = indexes.get(list) as Map<string, T> | undefined;
  if (!index) {
    index = new Map();
    indexes.set(list, index);
  }
  let group = index.get(key);
  if (group === undefined) {
    group = make();
    index.set(key, group);
    list.push(group);
  }
  return group;
}

function sectionGroupIn(
  indexes: GroupIndexes,
  groups: LibrarySectionGroup[],
  scope: ZiziScope,
  section: string,
): LibrarySectionGroup {
  const key = `section:${scope}:${section}`;
  return groupIn(indexes, groups, key, () => ({
    key,
    label: sectionGroupLabel(scope, section),
    ziziScope: scope,
    ziziSection: section,
    games: [],
    hasCurrentGame: false,
  }));
}

function sportPlace(id: string): number {
  const place = (sportProfileIds as readonly string[]).indexOf(id);
  return place < 0 ? sportProfileIds.length : place;
}

function compareSports(a: { sportProfileId: string; label: string }, b: { sportProfileId: string; label: string }): number {
  return sportPlace(a.sportProfileId) - sportPlace(b.sportProfileId) || compareNatural(a.label, b.label);
}

/**
 * The sports of the games in the order `buildLibraryTree` puts its sport groups, and each game's
 * sport by path key: what the tree tells of sports, without grouping and sorting every game.
 */
export function librarySports(
  games: LibraryGame[],
  summaries: GameMetadataSummaries | undefined,
): { sports: Array<{ sportProfileId: string; label: string }>; sportByPath: Map<string, string> } {
  const index = summaryIndex(summaries);
  const labels = new Map<string, string>();
  const sportsByPath = new Map<string, string[]>();
  for (const game of games) {
    const key = gamePathKey(game);
    const item = libraryTreeItem(game, index.get(key));
    if (!labels.has(item.sportProfileId)) labels.set(item.sportProfileId, item.sportLabel);
    const known = sportsByPath.get(key);
    if (known) known.push(item.sportProfileId);
    else sportsByPath.set(key, [item.sportProfileId]);
  }
  const sports = [...labels].map(([sportProfileId, label]) => ({ sportProfileId, label })).sort(compareSports);
  // A path listed twice takes the sport of its last group, as the tree's groups list it.
  const place = new Map(sports.map((sport, position) => [sport.sportProfileId, position]));
  const sportByPath = new Map<string, string>();
  for (const [key, ids] of sportsByPath) {
    sportByPath.set(key, ids.reduce((last, id) => ((place.get(id) ?? 0) >= (place.get(last) ?? 0) ? id : last)));
  }
  return { sports, sportByPath };
}

/**
 * The tree of the games: sport, season, event and film-section groups, each level in the tree's
 * order, with the groups that hold the open game marked. The grouping and order of one list of
 * games with the same summaries and team defaults is worked out once: opening or closing a game
 * marks other groups and sorts nothing again.
 */
export function buildLibraryTree(
  games: LibraryGame[],
  summaries: GameMetadataSummaries | undefined,
  currentGamePath: string,
  teamContext: TeamContext = {},
): LibrarySportGroup[] {
  const sports = groupedTree(games, summaryIndex(summaries), teamContext);
  const currentKey = normalizePath(currentGamePath);
  return currentKey === "" ? sports : withCurrentGame(sports, currentKey);
}

interface GroupedTree {
  index: ReadonlyMap<string, GameMetadataSummary>;
  teamName: string | undefined;
  organizationName: string | undefined;
  /** Each game's item, in the order of the games. */
  items: LibraryTreeItem[];
  sports: LibrarySportGroup[];
}

// The grouped trees of each list of games, by summaries index and team defaults: a few kept.
const groupedTrees = new WeakMap<LibraryGame[], GroupedTree[]>();

/**
 * The games grouped and sorted, worked out once per list of games, summaries and team defaults.
 * New summaries that leave every game's item as it was (the summaries of games without saved
 * details arriving, or read again unchanged) keep the grouped tree too.
 */
function groupedTree(games: LibraryGame[], index: ReadonlyMap<string, GameMetadataSummary>, teamContext: TeamContext): LibrarySportGroup[] {
  const { defaultTeamName: teamName, defaultOrganizationName: organizationName } = teamContext;
  const kept = groupedTrees.get(games) ?? [];
  const known = kept.filter((entry) => entry.teamName === teamName && entry.organizationName === organizationName);
  const found = known.find((entry) => entry.index === index);
  if (found) return found.sports;
  const items = games.map((game) => libraryTreeItem(game, index.get(gamePathKey(game)), teamContext));
  const sameItems = known.find((entry) => entry.items.every((item, position) => item === items[position]));
  const sports = sameItems?.sports ?? groupTree(items);
  groupedTrees.set(games, [...kept.slice(-2), { index, teamName, organizationName, items, sports }]);
  return sports;
}

const holdsGame = (items: LibraryTreeItem[], key: string) => items.some((item) => gamePathKey(item.game) === key);

/** The groups that hold the game of `key` marked, in copies; every other group is the same record. */
function withCurrentGame(sports: LibrarySportGroup[], key: string): LibrarySportGroup[] {
  const sections = (groups: LibrarySectionGroup[]) =>
    groups.map((group) => (holdsGame(group.games, key) ? { ...group, hasCurrentGame: true } : group));
  return sports.map((sport) => {
    if (!holdsGame(sport.games, key)) return sport;
    return {
      ...sport,
      hasCurrentGame: true,
      nonYearZiziGroups: sections(sport.nonYearZiziGroups),
      seasons: sport.seasons.map((season) => {
        if (!holdsGame(season.games, key)) return season;
        return {
          ...season,
          hasCurrentGame: true,
          seasonZiziGroups: sections(season.seasonZiziGroups),
          eventGroups: season.eventGroups.map((event) =>
            holdsGame(event.games, key) ? { ...event, hasCurrentGame: true, sections: sections(event.sections) } : event,
          ),
        };
      }),
    };
  });
}

/** The games' items grouped and sorted, no group marked as holding the open game. */
function groupTree(items: LibraryTreeItem[]): LibrarySportGroup[] {
  const sports: LibrarySportGroup[] = [];
  const groups: GroupIndexes = new WeakMap();
  for (const item of items) {
    const gameKey = gamePathKey(item.game);
    const sport: LibrarySportGroup = groupIn(groups, sports, item.sportProfileId, () => ({
      key: `sport:${item.sportProfileId}`,
      label: item.sportLabel,
      sportProfileId: item.sportProfileId,
      games: [],
      seasons: [],
      nonYearZiziGroups: [],
      needsMetadataGames: [],
      hasCurrentGame: false,
    }));
    sport.games.push(item);
    if (item.ziziScope === "nonYear") {
      const group = sectionGroupIn(groups, sport.nonYearZiziGroups, "nonYear", item.ziziSection);
      group.games.push(item);
      continue;
    }
    if (item.ziziScope === "needsMetadata") {
      sport.needsMetadataGames.push(item);
      continue;
    }
    const season = groupIn(groups, sport.seasons, item.seasonLabel, () => ({
      key: `season:${compactText(item.seasonLabel)}`,
      label: item.seasonLabel,
      games: [] as LibraryTreeItem[],
      eventGroups: [],
      seasonZiziGroups: [],
      needsMetadataGames: [],
      hasCurrentGame: false,
    }));
    season.games.push(item);
    if (item.ziziScope === "event") {
      const key = item.parentEventKey ? `event:${item.parentEventKey}` : `event-item:${gameKey}`;
      const event = groupIn(groups, season.eventGroups, key, () => ({
        key,
        label: text(item.parentEventTitle) || item.displayName,
        games: [],
        sections: [],
        hasCurrentGame: false,
      }));
      event.games.push(item);
      const section = sectionGroupIn(groups, event.sections, "event", item.ziziSection);
      section.games.push(item);
    } else if (item.ziziScope === "season") {
      const section = sectionGroupIn(groups, season.seasonZiziGroups, "season", item.ziziSection);
      section.games.push(item);
    } else {
      season.needsMetadataGames.push(item);
    }
  }

  sports.sort(compareSports);
  for (const sport of sports) {
    sport.seasons.sort((a, b) => compareTreeNames(a.label, b.label));
    sortSectionGroups(sport.nonYearZiziGroups);
    sport.needsMetadataGames.sort(compareTreeItems);
    sport.games.sort(compareTreeItems);
    for (const season of sport.seasons) {
      season.games.sort(compareTreeItems);
      season.needsMetadataGames.sort(compareTreeItems);
      season.eventGroups.sort((a, b) => compareTreeNames(a.label, b.label));
      sortSectionGroups(season.seasonZiziGroups);
      for (const event of season.eventGroups) {
        event.games.sort(compareTreeItems);
        sortSectionGroups(event.sections);
      }
    }
  }
  return sports;
}
