// What a film folder's path tells about the film: sport, season, date, opponent, level, home or
// away and the kind of film, guessed from the folder names the way coaches write them. Also the
// page's season vocabulary (labels, the season of a date, the seasons a picker offers and their
// order) and the reading of '<team> vs <team>' folder names once the user's team is known.
// Pure functions over texts: nothing is read and nothing is stored.
import type { ContentType, HomeAwayNeutral } from "../records/gameMetadata";
import { compareNatural } from "../primitives/naturalOrder";
import type { SportProfileId } from "../records/sportProfileId";

export type { ContentType, HomeAwayNeutral } from "../records/gameMetadata";

export type DetectedLevel = "Varsity" | "JV" | "Freshman" | "C Team" | "B Team";

export interface DetectedMetadata {
  displayName: string;
  sportProfileId?: SportProfileId;
  seasonLabel?: string;
  gameDate?: string;
  opponent?: string;
  level?: string;
  homeAwayNeutral: HomeAwayNeutral;
  ziziCategory: ContentType;
}

/** The members of a film's details that the matchup reading looks at and corrects. */
export interface MatchupDetails {
  displayName?: string;
  opponent?: string;
  homeAwayNeutral?: string;
  parentEventKey?: string;
  parentEventTitle?: string;
}

export interface ContentTypeOption {
  id: ContentType;
  label: string;
  isGameLike: boolean;
}

export const contentTypeOptions: readonly ContentTypeOption[] = [
  { id: "game", label: "Game", isGameLike: true },
  { id: "scrimmage", label: "Scrimmage", isGameLike: true },
  { id: "practice", label: "Practice", isGameLike: true },
  { id: "clinic", label: "Clinic / Teaching", isGameLike: false },
  { id: "presentation", label: "Presentation", isGameLike: false },
  { id: "cutup", label: "Cutup / Scout", isGameLike: false },
  { id: "other", label: "Other Video", isGameLike: false },
  { id: "unknown", label: "Unknown", isGameLike: false },
];

export function isContentType(value: unknown): value is ContentType {
  return contentTypeOptions.some((option) => option.id === value);
}

export function contentTypeLabel(type: ContentType | string | null | undefined): string {
  const option = contentTypeOptions.find((entry) => entry.id === (type ?? "unknown"));
  return (option ?? contentTypeOptions[contentTypeOptions.length - 1]!).label;
}

export function isGameLikeCategory(type: ContentType | string | null | undefined): boolean {
  return contentTypeOptions.some((option) => option.id === type && option.isGameLike);
}

// ---- Text conventions ----

const nonAscii = /[^\x00-\x7f]/;

/** Lower case without accents: 'Fútbol' folds to 'futbol'. A text of ASCII only has no accent to fold. */
export function foldText(text: string): string {
  const lower = text.toLowerCase();
  return nonAscii.test(text) ? lower.normalize("NFD").replace(/[\u0300-\u036f]/g, "") : lower;
}

// The folder names above a library's games repeat from game to game (a season's games share its
// folder, a library's games its root), so what detection learns of one folder name is kept: a
// bounded table per question, emptied when full.
const segmentMemoLimit = 4096;

function perSegment<T>(answer: (segment: string) => T): (segment: string) => T {
  const known = new Map<string, T>();
  return (segment) => {
    if (known.has(segment)) return known.get(segment) as T;
    if (known.size >= segmentMemoLimit) known.clear();
    const value = answer(segment);
    known.set(segment, value);
    return value;
  };
}

const foldedSegment = perSegment(foldText);

/** The path's segments, split at every run of "/" and "\", empty pieces dropped. */
export function pathSegments(path: string): string[] {
  return path.split(/[\\/]+/).filter((segment) => segment.length > 0);
}

/** The folder's own name: the last segment, or the whole text when there is none. */
export function folderNameOf(path: string): string {
  const segments = pathSegments(path);
  return segments[segments.length - 1] ?? path;
}

/** Everything from the last "." on removed (a file name's extension, or more). */
function dropTail(text: string): string {
  const dot = text.lastIndexOf(".");
  return dot >= 0 ? text.slice(0, dot) : text;
}

function collapseWhitespace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

function uniqueNonEmpty(texts: readonly string[]): string[] {
  const kept: string[] = [];
  for (const text of texts) if (text.length > 0 && !kept.includes(text)) kept.push(text);
  return kept;
}

// ---- Word lists ----

const sportWords: ReadonlyArray<readonly [SportProfileId, readonly string[]]> = [
  ["football", ["football", "gridiron"]],
  ["soccer", ["soccer", "futbol"]],
  ["basketball", ["basketball", "bball", "hoops"]],
  ["volleyball", ["volleyball", "volley"]],
];

// "varsity" counts unless it is the end of "junior varsity": every "varsity" is found with the
// "junior " that may stand before it, and one found without it is enough.
const varsityWord = /(\bjunior )?\bvarsity\b/gi;

function namesVarsity(text: string): boolean {
  for (const match of text.matchAll(varsityWord)) if (match[1] === undefined) return true;
  return false;
}

const levelTests: ReadonlyArray<readonly [DetectedLevel, (text: string) => boolean]> = [
  ["Varsity", namesVarsity],
  ["JV", (text) => /\bjv\b|\bjunior varsity\b/i.test(text)],
  ["Freshman", (text) => /\bfreshman\b|\bfrosh\b/i.test(text)],
  ["C Team", (text) => /\bc\s*team\b/i.test(text)],
  ["B Team", (text) => /\bb\s*team\b/i.test(text)],
];

const presentationWords = ["presentation", "slides", "powerpoint", "power point"];
const practiceWords = ["practice", "drills", "indy", "team period", "7 on 7", "7v7"];
const cutupWords = ["cutup", "cut-up", "cut-ups", "cut up", "scout", "opponent cutup"];
const ancestryClinicWords = ["clinic", "teaching", "chalk talk", "meeting", "seminar"];
const nameClinicWords = [...ancestryClinicWords, "install"];
const genericMediaNames = [
  "video",
  "videos",
  "zizi",
  "films",
  "game film",
  "game films",
  "clips",
  "clips only",
  "source videos",
];

const containsAny = (text: string, words: readonly string[]): boolean => words.some((word) => text.includes(word));

// ---- Dates and seasons ----

const datePattern = /\b((?:19|20)\d{2})-(\d{2})-(\d{2})\b/;
const allDatesPattern = /\b(?:19|20)\d{2}-\d{2}-\d{2}\b/g;
const twoPartSeasonPattern = /\b((?:19|20)\d{2})\s*[-_/]\s*((?:\d{2})|(?:(?:19|20)\d{2}))\b/;
const wholeWordYearPattern = /\b(?:19|20)\d{2}\b/;

function isCalendarDate(year: number, month: number, day: number): boolean {
  if (month < 1 || month > 12 || day < 1) return false;
  const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return day <= daysInMonth;
}

/** The first date text of a text when it is a real calendar date; a later one is never tried. */
function firstDate(text: string): string | undefined | null {
  const match = datePattern.exec(text);
  if (!match) return null;
  const [whole, year, month, day] = match;
  return isCalendarDate(Number(year), Number(month), Number(day)) ? whole : undefined;
}

function seasonStartYear(sport: string, year: number, month: number): number {
  return sport === "basketball" && month < 7 ? year - 1 : year;
}

function seasonLabelForStartYear(sport: string, startYear: number): string {
  if (sport !== "basketball") return String(startYear);
  return `${startYear}-${String((startYear + 1) % 100).padStart(2, "0")}`;
}

/** The label of the season that holds the date: 'YYYY-YY' for basketball, else 'YYYY'. */
export function sportSeasonLabel(sport: string = "generic", date: Date = new Date()): string {
  return seasonLabelForStartYear(sport, seasonStartYear(sport, date.getFullYear(), date.getMonth() + 1));
}

function parseDateText(text: string): { year: number; month: number; day: number } | undefined {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return undefined;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  if (year < 1900 || year > 2099 || !isCalendarDate(year, month, day)) return undefined;
  return { year, month, day };
}

/** The season label of a 'YYYY-MM-DD' date, or undefined when the text is no valid date. */
export function seasonLabelForDate(sport: string = "generic", dateText: string | null | undefined): string | undefined {
  const date = parseDateText(dateText ?? "");
  return date ? seasonLabelForStartYear(sport, seasonStartYear(sport, date.year, date.month)) : undefined;
}

function labelYear(label: string): number | undefined {
  const match = wholeWordYearPattern.exec(label.trim());
  return match ? Number(match[0]) : undefined;
}

/** Later seasons first; a label with a year before one without; otherwise descending natural order. */
export function compareSeasonLabels(a: string, b: string): number {
  const left = labelYear(a);
  const right = labelYear(b);
  if (left !== undefined && right !== undefined && left !== right) return right - left;
  if (left !== undefined && right === undefined) return -1;
  if (left === undefined && right !== undefined) return 1;
  return compareNatural(b, a);
}

export interface SeasonLabelOptionsSettings {
  date?: Date;
  extraSeasons?: readonly (string | null | undefined)[];
}

/** The seasons a picker offers: one ahead, the current one and eight earlier, plus the extras, sorted. */
export function seasonLabelOptions(sport: string = "generic", options: SeasonLabelOptionsSettings = {}): string[] {
  const date = options.date ?? new Date();
  const start = seasonStartYear(sport, date.getFullYear(), date.getMonth() + 1);
  const labels: string[] = [];
  for (let year = start + 1; year >= start - 8; year -= 1) labels.push(seasonLabelForStartYear(sport, year));
  for (const extra of options.extraSeasons ?? []) {
    if (typeof extra === "string" && extra.trim() !== "") labels.push(extra);
  }
  return uniqueNonEmpty(labels).sort(compareSeasonLabels);
}

/** The season that a text names: a two-part season ('2024-25', '2024 / 2025') first, else a year. */
function seasonTextOf(text: string): string | undefined {
  // A full date also fits the two-part form ('2024-09'); dates are blanked out first.
  const withoutDates = text.replace(allDatesPattern, (date) => " ".repeat(date.length));
  const twoPart = twoPartSeasonPattern.exec(withoutDates);
  if (twoPart) return `${twoPart[1]}-${(twoPart[2] as string).slice(-2)}`;
  const year = wholeWordYearPattern.exec(withoutDates);
  return year ? year[0] : undefined;
}

// ---- Team texts and matchups ----

/** A team or opponent name without numbers, school words, film words and brackets. */
export function cleanTeamText(text: string): string {
  let value = dropTail(text);
  value = value.replace(/^\s*(?:game\s*)?\d{1,3}[\s._-]+/i, "");
  value = value.replace(/\b(?:high\s+school|h\.?\s*s\.?)\b/gi, "");
  value = value.replace(/\b(?:film|game|clips?|breakdown|neutral|home|away)\b/gi, "");
  value = value.replace(/\([^)]*\)/g, "").replace(/\[[^\]]*]/g, "");
  value = collapseWhitespace(value);
  return value.replace(/^[\s-]+|[\s-]+$/g, "");
}

/** 'vs <opponent>' or '@ <opponent>' (away), or undefined without an opponent. */
export function matchupTitle(details: { opponent?: string | null; homeAwayNeutral?: string | null }): string | undefined {
  const opponent = cleanTeamText((details.opponent ?? "").trim()).trim();
  if (opponent === "") return undefined;
  return details.homeAwayNeutral === "away" ? `@ ${opponent}` : `vs ${opponent}`;
}

interface Matchup {
  left: string;
  right: string;
  connector: "at" | "vs";
  neutral: boolean;
}

function readMatchup(folderName: string): Matchup | undefined {
  const match = /^\s*(.*?)\s+(vs\.?|v\.?|versus|@|at)\s+(.+?)\s*$/i.exec(dropTail(folderName));
  if (!match) return undefined;
  const left = cleanTeamText(match[1] as string);
  const right = cleanTeamText(match[3] as string);
  if (left === "" || right === "") return undefined;
  const connector = /^(?:@|at)$/i.test(match[2] as string) ? "at" : "vs";
  return { left, right, connector, neutral: /\bneutral\b/i.test(folderName) };
}

/** The comparison key of a team text: cleaned, folded, letters and digits only. */
function teamKey(text: string): string {
  return foldText(cleanTeamText(text)).replace(/[^a-z0-9]+/g, "");
}

function initialsOf(name: string): string {
  return name
    .replace(/[^A-Za-z0-9\s]/g, " ")
    .split(/\s+/)
    .filter((word) => word.length > 0)
    .map((word) => word[0]!.toUpperCase())
    .join("");
}

function teamVariantKeys(names: readonly (string | null | undefined)[]): string[] {
  const keys: string[] = [];
  for (const name of names) {
    const trimmed = (name ?? "").trim();
    if (trimmed === "") continue;
    const initials = initialsOf(trimmed);
    const variants = [trimmed, cleanTeamText(trimmed), ...(initials.length >= 2 ? [initials] : [])];
    for (const variant of variants) {
      const key = teamKey(variant);
      if (key !== "" && !keys.includes(key)) keys.push(key);
    }
  }
  return keys;
}

const matchesTeam = (text: string, variantKeys: readonly string[]): boolean => {
  const key = teamKey(text);
  return key !== "" && variantKeys.includes(key);
};

/**
 * The details with the opponent cleaned; when the folder name is a matchup of which exactly one
 * side is the user's team, the other side becomes the opponent and home, away or neutral follows
 * from the connector. An event title that followed the old matchup follows the new one.
 */
export function resolveMatchupOpponent<T extends MatchupDetails>(
  details: T,
  folderName: string,
  teamName?: string | null,
  organizationName?: string | null,
): T {
  const matchup = readMatchup(folderName);
  const variantKeys = teamVariantKeys([teamName, organizationName]);
  const trimmedOpponent = (details.opponent ?? "").trim();
  const cleanedOpponent = cleanTeamText(trimmedOpponent);
  const result: T = { ...details };
  if (cleanedOpponent !== "") result.opponent = cleanedOpponent;
  else delete result.opponent;

  const followsMatchup = (): boolean => {
    const title = (details.parentEventTitle ?? "").trim();
    if (title === "") return true;
    if (title === matchupTitle(details)) return true;
    const withoutConnector = title.replace(/^(?:vs\.?|v\.|v\b|@|at\b)\s*/i, "");
    if (matchesTeam(withoutConnector, variantKeys)) return true;
    const folderKey = teamKey(folderName);
    return folderKey !== "" && teamKey(title) === folderKey;
  };
  const updateTitle = (): T => {
    const title = matchupTitle(result);
    if (title !== undefined && followsMatchup()) result.parentEventTitle = title;
    return result;
  };

  const leftIsTeam = matchup ? matchesTeam(matchup.left, variantKeys) : false;
  const rightIsTeam = matchup ? matchesTeam(matchup.right, variantKeys) : false;
  if (!matchup || variantKeys.length === 0 || leftIsTeam === rightIsTeam) {
    return cleanedOpponent !== "" && cleanedOpponent !== trimmedOpponent ? updateTitle() : result;
  }
  result.opponent = leftIsTeam ? matchup.right : matchup.left;
  const side: HomeAwayNeutral = matchup.neutral
    ? "neutral"
    : matchup.connector === "at"
      ? leftIsTeam
        ? "away"
        : "home"
      : leftIsTeam
        ? "home"
        : "away";
  result.homeAwayNeutral = side;
  delete result.parentEventKey;
  return updateTitle();
}

// ---- Content type ----

function isGenericMediaName(name: string): boolean {
  const words = foldText(name).replace(/[^a-z0-9]+/g, " ").trim();
  return genericMediaNames.includes(words);
}

function isTwoWordProperName(name: string): boolean {
  const words = name.replace(/[()[\]{}]/g, " ").split(/\s+/).filter((word) => word.length > 0);
  if (words.length !== 2 || !words.every((word) => /^[A-Z][a-z]+$/.test(word))) return false;
  return !/\d|\b(?:vs\.?|v\.?|at|game|film|video|videos|clip|clips|practice|clinic|cutup|scout)\b|@/i.test(name);
}

function looksLikeGame(name: string): boolean {
  return (
    /\b(?:vs\.?|v\.?|at|@)\s+[\p{L}\d]/iu.test(name) ||
    /\bversus\b/i.test(name) ||
    /\b(?:19|20)\d{2}-\d{2}-\d{2}\b.*\b(?:vs\.?|v\.?|at|@)\b/i.test(name)
  );
}

/** The kind of film a folder holds, from its own name first and then from the names above it. */
export function detectContentType(name: string, parentSegments: readonly string[] = [], opponent?: string): ContentType {
  const own = foldText(name);
  // Folding keeps the spaces between the names, so the names are folded one by one.
  const joined = [...parentSegments.map(foldedSegment), own].join(" ");
  if (containsAny(own, presentationWords)) return "presentation";
  if (own.includes("scrimmage")) return "scrimmage";
  if (containsAny(own, practiceWords)) return "practice";
  if (containsAny(own, cutupWords) || /\b(?:offense|defense)\b/.test(own)) return "cutup";
  if (containsAny(own, nameClinicWords)) return "clinic";
  if ((opponent !== undefined && opponent !== "") || looksLikeGame(name)) return "game";
  if (isGenericMediaName(name)) return "unknown";
  if (isTwoWordProperName(name)) return joined.includes("clinic") || joined.includes("teaching") ? "clinic" : "other";
  if (containsAny(joined, presentationWords)) return "presentation";
  if (containsAny(joined, ancestryClinicWords)) return "clinic";
  if (containsAny(joined, practiceWords)) return "practice";
  if (containsAny(joined, cutupWords)) return "cutup";
  return "unknown";
}

function isNumberedGameName(name: string): boolean {
  return /^\s*\d{1,2}\s+\S+/.test(name) || /\bgame\s*\d{1,2}\b/i.test(name);
}

/** An "unknown" folder whose clip files look like a game's becomes "game"; other types stay. */
export function contentTypeFallback(
  type: ContentType,
  folderName: string,
  videoFiles: readonly { clipNumber?: number }[],
  breakdownFiles: readonly unknown[],
): ContentType {
  if (type !== "unknown") return type;
  const numbered = videoFiles.filter((file) => file.clipNumber !== undefined).length;
  if (numbered >= 1 && isNumberedGameName(folderName)) return "game";
  if (numbered >= 8 && breakdownFiles.length >= 1 && !isGenericMediaName(folderName) && !isTwoWordProperName(folderName)) {
    return "game";
  }
  return "unknown";
}

// ---- Detection ----

/** The sports a name mentions, as the indices of `sportWords`. */
const sportsOfSegment = perSegment((entry: string): number[] => {
  const folded = foldedSegment(entry);
  const found: number[] = [];
  sportWords.forEach(([, words], index) => {
    if (containsAny(folded, words)) found.push(index);
  });
  return found;
});

/** The first sport of the word list that any of the names mentions. */
function detectSport(entries: readonly string[]): SportProfileId | undefined {
  let first = sportWords.length;
  for (const entry of entries) for (const index of sportsOfSegment(entry)) if (index < first) first = index;
  return sportWords[first]?.[0];
}

const levelOfSegment = perSegment((entry: string): DetectedLevel | undefined => {
  for (const [level, names] of levelTests) if (names(entry)) return level;
  return undefined;
});

function detectLevel(entries: readonly string[]): DetectedLevel | undefined {
  for (const entry of entries) {
    const level = levelOfSegment(entry);
    if (level !== undefined) return level;
  }
  return undefined;
}

const firstDateOfSegment = perSegment(firstDate);

/**
 * The first date text among the names, as firstDate reads them joined with spaces: a date never
 * holds a space, so the first name with a date text has the first one.
 */
function firstDateOfEntries(entries: readonly string[]): string | undefined | null {
  for (const entry of entries) {
    const date = firstDateOfSegment(entry);
    if (date !== null) return date;
  }
  return null;
}

const seasonTextOfSegment = perSegment(seasonTextOf);

/** The first guess of a film's details from its folder path and the folder names above it. */
export function detectMetadataFromPath(folderPath: string, parentSegments: readonly string[] = []): DetectedMetadata {
  const name = folderNameOf(folderPath);
  const pathParts = pathSegments(folderPath);
  const entries = uniqueNonEmpty([...parentSegments, name, ...pathParts]);

  const sportProfileId = detectSport(entries);

  const ownDate = firstDate(name);
  const gameDate = ownDate === null ? (firstDateOfEntries(entries) ?? undefined) : ownDate;

  const ancestors = uniqueNonEmpty([...parentSegments, ...pathParts.slice(0, -1)]);
  let seasonLabel: string | undefined;
  for (const text of [...ancestors.reverse(), name]) {
    seasonLabel = seasonTextOfSegment(text);
    if (seasonLabel !== undefined) break;
  }
  if (seasonLabel === undefined && gameDate !== undefined) seasonLabel = seasonLabelForDate(sportProfileId ?? "generic", gameDate);

  let opponent: string | undefined;
  let side: HomeAwayNeutral = "unknown";
  const away = /(?:\bat\b|@)\s+(.+)$/i.exec(name);
  const home = away ? null : /\b(?:vs\.?|v\.?)\s+(.+)$/i.exec(name);
  if (away) {
    opponent = cleanTeamText(away[1] as string);
    side = "away";
  } else if (home) {
    opponent = cleanTeamText(home[1] as string);
    side = "home";
  }
  if (/\bneutral\b/i.test(name)) side = "neutral";
  if (opponent === "") opponent = undefined;

  const level = detectLevel(entries);
  const ziziCategory = detectContentType(name, parentSegments, opponent);

  const result: Record<string, unknown> = { displayName: collapseWhitespace(name) };
  if (sportProfileId) result.sportProfileId = sportProfileId;
  if (seasonLabel) result.seasonLabel = seasonLabel;
  if (gameDate) result.gameDate = gameDate;
  if (opponent) result.opponent = opponent;
  if (level) result.level = level;
  result.homeAwayNeutral = side;
  result.ziziCategory = ziziCategory;
  return result as unknown as DetectedMetadata;
}
