// The sidebar's tree: per library root, sport, season, event and film-section groups built
// from each game's saved details and, where those are missing, from its folder names.
import { compareNatural } from "../primitives/naturalOrder";
import { compactText, compareTreeNames } from "./treeNameOrder";
import { isSportProfileId, sportProfileIds } from "../records/sportProfileId";
import { sportProfileFor } from "../breakdown/sportProfiles";
import { inferZiziTeam as inferWorkspaceTeam } from "../data/teamInference";
import { buildTeam, type Organization, type Team } from "../records/teamRecords";
import { normalizeZiziScope, parentEventKey, ziziPlacementForCategory, ziziPlacementOf, ziziSectionForScope, ziziSectionLabel, ziziSectionsOfScope, type GameMetadata, type ZiziScope } from "../records/gameMetadata";
import { normalizePath } from "../primitives/paths";
import { detectMetadataFromPath, resolveMatchupOpponent } from "../add-games/detection";
import type { LibraryGame } from "./scan";

// The library folders' own order and groups come without the tree, which the sidebar loads later.
export { isNestedRootCovered, libraryRootGroups, seasonFolderNames, sortLibraryRoots, type LibraryRootGroup } from "./libraryRoots";

export interface GameMetadataSummary {
  gameMetadata?: GameMetadata;
  sportProfileId?: string;
  playbackNavigationMode?: string;
}

/** Saved summaries by game path; looked up by path key. */
export type GameMetadataSummaries = ReadonlyMap<string, GameMetadataSummary> | Record<string, GameMetadataSummary>;

export interface TeamContext {
  defaultTeamName?: string;
  defaultOrganizationName?: string;
}

/** What the folder and file names tell about a game (detection of the Add Game(s) subsystem). */
export interface DetectedPathMetadata {
  sportProfileId?: string;
  seasonLabel?: string;
  gameDate?: string;
  opponent?: string;
  homeAwayNeutral?: string;
  teamName?: string;
  level?: string;
  ziziCategory?: string;
}

export interface MatchupDetails {
  displayName: string;
  opponent?: string;
  homeAwayNeutral?: string;
  parentEventKey?: string;
  parentEventTitle?: string;
}

export interface LibraryTeam {
  localTeamId: string;
  displayName: string;
  organizationName?: string;
  aliases?: string[];
  archived?: boolean;
  currentSeasonLabel?: string;
  /** The workspace's own records of the team and its organization, which the team inference reads. */
  workspaceTeam?: Team;
  workspaceOrganization?: Organization;
}

export interface TeamAssignment {
  status: string;
  localTeamId?: string;
  reason?: string;
}

export interface LibraryTreeServices {
  detectMetadataFromPath(folderPath: string, parentSegments: string[]): DetectedPathMetadata;
  resolveMatchupOpponent(
    details: MatchupDetails,
    folderName: string,
    teamName: string | undefined,
    organizationName: string | undefined,
  ): MatchupDetails;
  inferZiziTeam(
    teams: LibraryTeam[],
    metadata: GameMetadata | undefined,
    detected: DetectedPathMetadata,
    sourceName: string,
    sourcePath: string,
    parentSegments: string[],
  ): TeamAssignment;
}

function workspaceTeamOf(team: LibraryTeam): Team {
  return (
    team.workspaceTeam ??
    buildTeam({
      localTeamId: team.localTeamId,
      localOrganizationId: "",
      displayName: team.displayName,
      aliases: team.aliases ?? [],
      ...(team.archived ? { archived: true as const } : {}),
    })
  );
}

function workspaceOrganizationsOf(teams: LibraryTeam[]): Organization[] {
  const organizations = new Map<string, Organization>();
  for (const team of teams) {
    const organization = team.workspaceOrganization;
    if (organization && !organizations.has(organization.localOrganizationId)) {
      organizations.set(organization.localOrganizationId, organization);
    }
  }
  return [...organizations.values()];
}

// The folder-name detection and matchup rules are the Add Game(s) subsystem's; the team
// inference is the data stores' own.
const services: LibraryTreeServices = {
  detectMetadataFromPath,
  resolveMatchupOpponent,
  inferZiziTeam: (teams, metadata, detected, sourceName, sourcePath, parentSegments) =>
    inferWorkspaceTeam(
      teams.map(workspaceTeamOf),
      workspaceOrganizationsOf(teams),
      metadata,
      detected,
      sourceName,
      sourcePath,
      parentSegments,
    ),
};

export interface LibraryTreeItem {
  game: LibraryGame;
  displayName: string;
  opponent?: string;
  gameDate?: string;
  sportProfileId: string;
  sportLabel: string;
  seasonLabel: string;
  contentTypeLabel: string;
  ziziScope: ZiziScope;
  ziziSection: string;
  ziziSectionLabel: string;
  parentEventKey?: string;
  parentEventTitle?: string;
  treeParentSegments: string[];
}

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

export const needsMetadataLabel = "Needs Metadata";

const savedCategoryLabels: Record<string, string> = {
  game: "Game Zizi",
  scrimmage: "Scrimmage",
  practice: "Practice",
  clinicTeaching: "Teaching",
  presentation: "Presentation",
  cutupScout: "Scout Cutup",
  otherVideo: "Other Video",
};
const detectedCategoryLabels: Record<string, string> = {
  game: "Game Zizi",
  scrimmage: "Scrimmage",
  practice: "Practice",
  clinic: "Teaching",
  presentation: "Presentation",
  cutup: "Scout Cutup",
  other: "Other Video",
};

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

const sportWords: Record<string, string[]> = {
  football: ["football", "gridiron"],
  soccer: ["soccer", "futbol"],
  basketball: ["basketball", "bball", "hoops"],
  volleyball: ["volleyball", "volley"],
  generic: ["generic"],
};

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

function summaryFor(summaries: GameMetadataSummaries | undefined, path: string): GameMetadataSummary | undefined {
  if (!summaries) return undefined;
  const key = normalizePath(path);
  if (summaries instanceof Map) {
    for (const [entryPath, summary] of summaries) if (normalizePath(entryPath) === key) return summary;
    return undefined;
  }
  for (const [entryPath, summary] of Object.entries(summaries as Record<string, GameMetadataSummary>)) {
    if (normalizePath(entryPath) === key) return summary;
  }
  return undefined;
}

/** Builds a lookup by path key once, for trees over many games. */
function summaryIndex(summaries: GameMetadataSummaries | undefined): Map<string, GameMetadataSummary> {
  const index = new Map<string, GameMetadataSummary>();
  if (!summaries) return index;
  const entries = summaries instanceof Map ? [...summaries] : Object.entries(summaries);
  for (const [path, summary] of entries) {
    const key = normalizePath(path);
    if (!index.has(key)) index.set(key, summary);
  }
  return index;
}

const yearPattern = "(?:19|20)\\d\\d";
const seasonRangePattern = new RegExp(`(?<![A-Za-z0-9])(${yearPattern})(?:\\s+|-|_|/)(${yearPattern}|\\d\\d)(?![A-Za-z0-9])`);
const seasonYearPattern = new RegExp(`(?<![A-Za-z0-9])(${yearPattern})(?![A-Za-z0-9])`);

export function seasonFromTexts(texts: string[]): string | undefined {
  for (const value of texts) {
    const range = seasonRangePattern.exec(value);
    if (range) return `${range[1]}-${range[2].slice(-2)}`;
    const year = seasonYearPattern.exec(value);
    if (year) return year[1];
  }
  return undefined;
}

const notGameNames = new Set([
  "video",
  "videos",
  "zizi",
  "films",
  "gamefilm",
  "gamefilms",
  "clips",
  "clipsonly",
  "sourcevideos",
]);

export function looksLikeGameFolder(game: LibraryGame): boolean {
  const name = game.name;
  if (/^\s*\d{1,2}\s+\w/.test(name)) return true;
  if (/game/i.test(name) && /(?<![A-Za-z0-9])\d{1,2}(?![A-Za-z0-9])/.test(name)) return true;
  if (/(?:^|[^A-Za-z0-9])(?:vs\.?|v\.?|at|@)\s+[A-Za-z0-9]/i.test(name)) return true;
  if (/(?<![A-Za-z0-9])versus(?![A-Za-z0-9])/i.test(name)) return true;
  return game.breakdownCount >= 1 && game.clipCount >= 8 && !notGameNames.has(compactText(name));
}

export function stripSportAndSeasonSegments(segments: string[], sport: string, season: string): string[] {
  const remaining = [...segments];
  const words = sportWords[sport] ?? [];
  const sportIndex = remaining.findIndex((segment) => words.some((word) => compactText(segment).includes(word)));
  if (sportIndex >= 0) remaining.splice(sportIndex, 1);
  if (season !== needsMetadataLabel) {
    const seasonKey = compactText(season);
    const year = seasonYearPattern.exec(season)?.[1];
    const seasonIndex = remaining.findIndex((segment) => {
      const key = compactText(segment);
      return (seasonKey && key.includes(seasonKey)) || (year !== undefined && key.includes(year));
    });
    if (seasonIndex >= 0) remaining.splice(seasonIndex, 1);
  }
  return remaining;
}

// What the folder names tell of each listed game, worked out once per game record: the sidebar
// works its tree out at every change of the open game or of a game's details, over the whole
// library.
const detectedByGame = new WeakMap<LibraryGame, DetectedPathMetadata>();

function detectedOf(game: LibraryGame): DetectedPathMetadata {
  let detected = detectedByGame.get(game);
  if (!detected) {
    detected = services.detectMetadataFromPath(game.path, game.parentSegments);
    detectedByGame.set(game, detected);
  }
  return detected;
}

// The items made of each game record, by saved summary and team defaults: the same record back
// while neither changed.
interface MadeItem {
  summary: GameMetadataSummary | undefined;
  teamName: string | undefined;
  organizationName: string | undefined;
  item: LibraryTreeItem;
}
const itemsByGame = new WeakMap<LibraryGame, MadeItem[]>();

export function libraryTreeItem(
  game: LibraryGame,
  summary: GameMetadataSummary | undefined,
  teamContext: TeamContext = {},
): LibraryTreeItem {
  // A game without saved details reads as one without a summary: loading the summaries of a
  // library whose games have no data files changes no item.
  if (summary !== undefined && Object.keys(summary).length === 0) summary = undefined;
  const made = itemsByGame.get(game) ?? [];
  const { defaultTeamName: teamName, defaultOrganizationName: organizationName } = teamContext;
  const known = made.find((entry) => entry.summary === summary && entry.teamName === teamName && entry.organizationName === organizationName);
  if (known) return known.item;
  const item = makeLibraryTreeItem(game, summary, teamContext);
  // A few team views are kept; a summary that changed replaces its older items.
  const kept = made.filter((entry) => entry.summary === summary).slice(-3);
  itemsByGame.set(game, [...kept, { summary, teamName, organizationName, item }]);
  return item;
}

function makeLibraryTreeItem(game: LibraryGame, summary: GameMetadataSummary | undefined, teamContext: TeamContext): LibraryTreeItem {
  const detected = detectedOf(game);
  const saved: GameMetadata = summary?.gameMetadata ?? {};

  const sportProfileId =
    [saved.sportProfileId, summary?.sportProfileId, detected.sportProfileId].find(isSportProfileId) ?? "football";
  const displayName = text(saved.displayName) || text(saved.eventName) || game.name;
  const gameDate = text(saved.gameDate) || text(detected.gameDate) || undefined;
  const seasonLabel =
    text(saved.seasonLabel) ||
    text(detected.seasonLabel) ||
    seasonFromTexts([game.relativePath, ...game.parentSegments, game.name, game.rootPath]) ||
    needsMetadataLabel;

  const savedCategory = text(saved.ziziCategory);
  const useSaved = savedCategory !== "" && savedCategory !== "unknown";
  const category = useSaved ? savedCategory : text(detected.ziziCategory);
  const contentTypeLabel = (useSaved ? savedCategoryLabels[category] : detectedCategoryLabels[category]) ?? "";

  const fallback =
    category && category !== "unknown"
      ? ziziPlacementForCategory(category)
      : ziziPlacementForCategory(looksLikeGameFolder(game) ? "game" : "unknown");

  const teamName = text(saved.ourTeam) || text(detected.teamName) || text(teamContext.defaultTeamName) || undefined;
  const organizationName = text(saved.organizationName) || text(teamContext.defaultOrganizationName) || undefined;
  const matchup = services.resolveMatchupOpponent(
    {
      displayName,
      opponent: text(saved.opponent) || text(detected.opponent) || undefined,
      homeAwayNeutral: text(saved.homeAwayNeutral) || text(detected.homeAwayNeutral) || undefined,
      parentEventKey: text(saved.parentEventKey) || undefined,
      parentEventTitle: text(saved.parentEventTitle) || undefined,
    },
    game.name,
    teamName,
    organizationName,
  );

  const merged: Record<string, unknown> = {
    ...saved,
    displayName,
    eventName: text(saved.eventName) || displayName,
    sportProfileId,
    seasonLabel,
    gameDate,
    opponent: matchup.opponent,
    homeAwayNeutral: matchup.homeAwayNeutral,
    ourTeam: teamName,
    level: text(saved.level) || text(detected.level) || undefined,
    ziziScope: normalizeZiziScope(saved.ziziScope) ?? fallback.ziziScope,
    ziziSection: text(saved.ziziSection) || fallback.ziziSection,
    parentEventKey: matchup.parentEventKey,
    parentEventTitle: matchup.parentEventTitle,
  };
  const placement = ziziPlacementOf(merged);
  const ziziScope = placement.ziziScope;
  const ziziSection = ziziSectionForScope(ziziScope, placement.ziziSection);

  const item: LibraryTreeItem = {
    game,
    displayName,
    sportProfileId,
    sportLabel: sportProfileFor(sportProfileId).label,
    seasonLabel,
    contentTypeLabel,
    ziziScope,
    ziziSection,
    ziziSectionLabel: ziziSectionLabel(ziziSection, ziziScope),
    treeParentSegments: stripSportAndSeasonSegments(game.parentSegments, sportProfileId, seasonLabel),
  };
  const opponent = text(saved.opponent) || text(matchup.opponent);
  if (opponent) item.opponent = opponent;
  if (gameDate) item.gameDate = gameDate;
  if (ziziScope === "event") {
    const mergedOpponent = text(merged.opponent);
    const title =
      text(merged.parentEventTitle) ||
      (mergedOpponent ? `${merged.homeAwayNeutral === "away" ? "@ " : "vs "}${mergedOpponent}` : "") ||
      text(merged.eventName) ||
      displayName ||
      game.name ||
      "Untitled Event";
    item.parentEventTitle = title;
    const key = placement.parentEventKey || parentEventKey({ ...merged, parentEventTitle: title });
    if (key) item.parentEventKey = key;
  }
  return item;
}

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
    const key = normalizePath(game.path);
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

export function buildLibraryTree(
  games: LibraryGame[],
  summaries: GameMetadataSummaries | undefined,
  currentGamePath: string,
  teamContext: TeamContext = {},
): LibrarySportGroup[] {
  const index = summaryIndex(summaries);
  const currentKey = normalizePath(currentGamePath);
  const sports: LibrarySportGroup[] = [];
  const groups: GroupIndexes = new WeakMap();
  for (const game of games) {
    const gameKey = normalizePath(game.path);
    const item = libraryTreeItem(game, index.get(gameKey), teamContext);
    const isCurrent = currentKey !== "" && gameKey === currentKey;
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
    sport.hasCurrentGame ||= isCurrent;
    if (item.ziziScope === "nonYear") {
      const group = sectionGroupIn(groups, sport.nonYearZiziGroups, "nonYear", item.ziziSection);
      group.games.push(item);
      group.hasCurrentGame ||= isCurrent;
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
    season.hasCurrentGame ||= isCurrent;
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
      event.hasCurrentGame ||= isCurrent;
      const section = sectionGroupIn(groups, event.sections, "event", item.ziziSection);
      section.games.push(item);
      section.hasCurrentGame ||= isCurrent;
    } else if (item.ziziScope === "season") {
      const section = sectionGroupIn(groups, season.seasonZiziGroups, "season", item.ziziSection);
      section.games.push(item);
      section.hasCurrentGame ||= isCurrent;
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

export function defaultTeamContext(settings: unknown): TeamContext {
  const record = (settings && typeof settings === "object" ? settings : {}) as Record<string, Record<string, unknown> | undefined>;
  const teamName =
    text(record.defaults?.teamName) || text(record.workspace?.defaultTeamName) || text(record.workspace?.defaultProgramName);
  const organizationName = text(record.workspace?.organizationName);
  const context: TeamContext = {};
  if (teamName) context.defaultTeamName = teamName;
  if (organizationName) context.defaultOrganizationName = organizationName;
  return context;
}

export function librarySportOfGame(game: LibraryGame, summaries: GameMetadataSummaries | undefined): string {
  return libraryTreeItem(game, summaryFor(summaries, game.path)).sportProfileId;
}

export function gameTeamAssignment(
  game: LibraryGame,
  summary: GameMetadataSummary | undefined,
  teams: LibraryTeam[],
): TeamAssignment {
  const detected = detectedOf(game);
  return services.inferZiziTeam(teams, summary?.gameMetadata, detected, game.name, game.path, game.parentSegments);
}

export { summaryFor as gameSummaryFor };
