// One game of the library as the sidebar's tree places it: its sport, season, film section and
// event, from its saved details and, where those are missing, from its folder names. An item is
// made once per game record, summary and team defaults.
import { isSportProfileId } from "../records/sportProfileId";
import { sportProfileFor } from "../breakdown/sportProfiles";
import { normalizeZiziScope, parentEventKey, ziziPlacementForCategory, ziziPlacementOf, ziziSectionForScope, ziziSectionLabel, type GameMetadata, type ZiziScope } from "../records/gameMetadata";
import { gameSummaryFor, type GameMetadataSummaries, type GameMetadataSummary } from "./gameSummaryLookup";
import { looksLikeGameFolder, needsMetadataLabel, seasonFromTexts, stripSportAndSeasonSegments } from "./folderNameRules";
import { detectedOf, libraryTreeServices, trimmedText as text, type TeamContext } from "./treeDetection";
import type { LibraryGame } from "./scan";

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

// The items made of each game record, by saved summary and team defaults: the same record back
// while neither changed.
interface MadeItem {
  summary: GameMetadataSummary | undefined;
  teamName: string | undefined;
  organizationName: string | undefined;
  item: LibraryTreeItem;
}
const itemsByGame = new WeakMap<LibraryGame, MadeItem[]>();

// A game without saved details reads as one without a summary: loading the summaries of a
// library whose games have no data files changes no item.
const savedSummary = (summary: GameMetadataSummary | undefined) =>
  summary !== undefined && Object.keys(summary).length === 0 ? undefined : summary;

function knownItem(game: LibraryGame, summary: GameMetadataSummary | undefined, teamContext: TeamContext): MadeItem | undefined {
  const { defaultTeamName: teamName, defaultOrganizationName: organizationName } = teamContext;
  return itemsByGame
    .get(game)
    ?.find((entry) => entry.summary === summary && entry.teamName === teamName && entry.organizationName === organizationName);
}

/** True when the item of the game with this summary and team defaults is made already. */
export function hasLibraryTreeItem(game: LibraryGame, summary: GameMetadataSummary | undefined, teamContext: TeamContext = {}): boolean {
  return knownItem(game, savedSummary(summary), teamContext) !== undefined;
}

export function libraryTreeItem(
  game: LibraryGame,
  summary: GameMetadataSummary | undefined,
  teamContext: TeamContext = {},
): LibraryTreeItem {
  summary = savedSummary(summary);
  const known = knownItem(game, summary, teamContext);
  if (known) return known.item;
  const made = itemsByGame.get(game) ?? [];
  const { defaultTeamName: teamName, defaultOrganizationName: organizationName } = teamContext;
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
  const matchup = libraryTreeServices.resolveMatchupOpponent(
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

export function librarySportOfGame(game: LibraryGame, summaries: GameMetadataSummaries | undefined): string {
  return libraryTreeItem(game, gameSummaryFor(summaries, game.path)).sportProfileId;
}
