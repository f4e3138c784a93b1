// What a game's folder names tell without its saved details: the season in a name, whether a
// folder looks like one game, and the folder segments left once the sport and season are taken
// out (the tree's event and section levels).
import { compactText } from "./treeNameOrder";
import type { LibraryGame } from "./scan";

/** The season of a game that neither its details nor its folder names place. */
export const needsMetadataLabel = "Needs Metadata";

const sportWords: Record<string, string[]> = {
  football: ["football", "gridiron"],
  soccer: ["soccer", "futbol"],
  basketball: ["basketball", "bball", "hoops"],
  volleyball: ["volleyball", "volley"],
  generic: ["generic"],
};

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
