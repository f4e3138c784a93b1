// The Add Game(s) cards: one per proposed film folder, with its video and breakdown files, the
// kind of media it holds, the details guessed from its path, warnings and first status, built
// and sorted from the folder listings already read. Nothing here writes a file. A card's team
// context, readiness and seasons are in the card modules beside this one.
import { angleFromClipFileName, clipNumberFromFileName } from "../records/clipFile";
import { fnv1a32 } from "../primitives/fnv";
import { compareNatural } from "../primitives/naturalOrder";
import { normalizePath } from "../primitives/paths";
import {
  gameMetadataFromPackage,
  ziziPlacementForCategory,
  type ContentType,
  type PortableMetadata,
  type SourceDeviceType,
  type ZiziScope,
  type ZiziSection,
} from "../records/gameMetadata";
import type { NavigationMode } from "../records/gameData";
import type { SportProfileId } from "../records/sportProfileId";
import type { SeasonSignal } from "../data/filmSeasons";
import {
  contentTypeFallback,
  contentTypeLabel,
  detectMetadataFromPath,
  folderNameOf,
  isGameLikeCategory,
  matchupTitle,
  pathSegments,
  type HomeAwayNeutral,
} from "./detection";

export type { SeasonSignal } from "../data/filmSeasons";

/** A file of a proposed folder as the library lists it. */
export interface CandidateFile {
  name: string;
  path: string;
  extension?: string;
}

/** A folder that the library proposes as a film (the picked folder's folders with video). */
export interface ImportCandidateFolder {
  folderPath: string;
  rootPath: string;
  portableMetadata?: PortableMetadata;
  sourceDeviceType?: SourceDeviceType;
  files: CandidateFile[];
}

export type CardStatus = "invalid" | "needsReview" | "ready" | "excluded";
export type MediaKind = "noVideo" | "clipped" | "mixed" | "longVideo" | "videoOnly";
export type SourceFormat = "clipped" | "longVideo" | "mixed" | "unknown";

/** The details a card shows and the user reviews. */
export interface CardDetails {
  displayName?: string;
  sportProfileId?: SportProfileId;
  seasonLabel?: string;
  gameDate?: string;
  opponent?: string;
  level?: string;
  homeAwayNeutral?: HomeAwayNeutral;
  ziziCategory?: ContentType;
  ziziScope?: ZiziScope;
  ziziSection?: ZiziSection;
  parentEventTitle?: string;
  parentEventKey?: string;
  ziziType?: SourceFormat;
  navigationMode?: NavigationMode;
  teamName?: string;
  organizationName?: string;
  localTeamId?: string;
  localOrganizationId?: string;
  localSeasonId?: string;
  location?: string;
}

export interface DetectedVideoFile {
  name: string;
  path: string;
  extension: string;
  clipNumber?: number;
  angle?: string;
  sourceLabel?: string;
}

export interface CardBreakdownFile {
  name: string;
  path: string;
  extension: string;
}

export type WarningSeverity = "error" | "warning" | "info";

export interface CardWarning {
  code: string;
  message: string;
  severity: WarningSeverity;
}

export interface AddGameCard {
  portableMetadata?: PortableMetadata;
  id: string;
  sourceFolderPath: string;
  sourceFolderName: string;
  relativePath?: string;
  parentSegments: string[];
  status: CardStatus;
  mediaKind: MediaKind;
  detectedMetadata: CardDetails;
  videoFiles: DetectedVideoFile[];
  breakdownFiles: CardBreakdownFile[];
  selectedBreakdownFilePath?: string;
  warnings: CardWarning[];
  sourceDeviceType: SourceDeviceType;
  isReady: boolean;
  isExcluded: boolean;
  trustedSeasonLabel?: string;
  trustedSeasonId?: string;
  seasonSignal: SeasonSignal;
}

// ---- Building ----

/** The card id of a folder: FNV-1a 32 over its path key, one code unit per character. */
export function addGameCardId(folderPath: string): string {
  const key = normalizePath(folderPath);
  // Only a character outside the Basic Multilingual Plane (a surrogate pair) gives up a unit.
  const firstUnits = /[\uD800-\uDFFF]/.test(key) ? Array.from(key, (character) => character[0]).join("") : key;
  return `add-game-${fnv1a32(firstUnits).toString(16).padStart(8, "0")}`;
}

function fileExtension(file: CandidateFile): string {
  const given = file.extension?.trim().toLowerCase();
  if (given) return given.startsWith(".") ? given : `.${given}`;
  const dot = file.name.lastIndexOf(".");
  return dot >= 0 ? file.name.slice(dot).toLowerCase() : "";
}

function sourceLabelOf(name: string): string | undefined {
  const dot = name.lastIndexOf(".");
  const stem = dot >= 0 ? name.slice(0, dot) : name;
  const quarter = /\b(?:q(?:uarter)?\s*([1-4])|([1-4])(?:st|nd|rd|th)\s+quarter)\b/i.exec(stem);
  if (quarter) return `Q${quarter[1] ?? quarter[2]}`;
  if (/\b(?:first|1st)\s+half\b/i.test(stem)) return "First Half";
  if (/\b(?:second|2nd)\s+half\b/i.test(stem)) return "Second Half";
  const set = /\bset\s*([1-9]\d*)\b/i.exec(stem);
  return set ? `Set ${set[1]}` : undefined;
}

function compareVideoFiles(a: DetectedVideoFile, b: DetectedVideoFile): number {
  if (a.clipNumber !== undefined && b.clipNumber === undefined) return -1;
  if (a.clipNumber === undefined && b.clipNumber !== undefined) return 1;
  return (
    (a.clipNumber ?? 0) - (b.clipNumber ?? 0) ||
    compareNatural(a.angle ?? "", b.angle ?? "") ||
    compareNatural(a.sourceLabel ?? "", b.sourceLabel ?? "") ||
    compareNatural(a.name, b.name)
  );
}

function relativePathUnderRoot(folderPath: string, root: string): string | undefined {
  const folderKey = normalizePath(folderPath);
  const rootKey = normalizePath(root);
  if (folderKey === rootKey) return folderNameOf(folderPath);
  if (rootKey !== "" && folderKey.startsWith(`${rootKey}/`)) {
    return folderPath.slice(root.replace(/[\\/]+$/, "").length).replace(/^[\\/]+/, "");
  }
  return undefined;
}

function mediaKindOf(videos: readonly DetectedVideoFile[]): MediaKind {
  if (videos.length === 0) return "noVideo";
  const numbered = videos.filter((video) => video.clipNumber !== undefined).length;
  if (numbered === videos.length) return "clipped";
  if (numbered > 0) return "mixed";
  return videos.length <= 4 || videos.some((video) => video.sourceLabel !== undefined) ? "longVideo" : "videoOnly";
}

function sourceFormatOf(kind: MediaKind): SourceFormat {
  switch (kind) {
    case "clipped":
      return "clipped";
    case "longVideo":
    case "videoOnly":
      return "longVideo";
    case "mixed":
      return "mixed";
    case "noVideo":
      return "unknown";
    default: {
      const unknownKind: never = kind;
      return unknownKind;
    }
  }
}

function navigationModeOf(kind: MediaKind): NavigationMode | undefined {
  if (kind === "clipped") return "clips";
  return kind === "longVideo" || kind === "videoOnly" ? "time" : undefined;
}

/** The short category of a saved (long) one. */
export function contentTypeFromSaved(category: string | null | undefined): ContentType | undefined {
  switch (category) {
    case "clinicTeaching":
      return "clinic";
    case "cutupScout":
      return "cutup";
    case "otherVideo":
      return "other";
    case "game":
    case "scrimmage":
    case "practice":
    case "presentation":
    case "unknown":
      return category;
    default:
      return undefined;
  }
}

function packageDetails(metadata: PortableMetadata, kind: MediaKind): CardDetails {
  const saved = gameMetadataFromPackage(metadata);
  const details: CardDetails = {};
  const copy = <K extends keyof CardDetails>(key: K, value: CardDetails[K] | undefined) => {
    if (value !== undefined) details[key] = value;
  };
  copy("displayName", saved.displayName);
  copy("sportProfileId", saved.sportProfileId);
  copy("seasonLabel", saved.seasonLabel);
  copy("gameDate", saved.gameDate);
  copy("opponent", saved.opponent);
  copy("level", saved.level);
  copy("homeAwayNeutral", saved.homeAwayNeutral);
  copy("ziziCategory", contentTypeFromSaved(saved.ziziCategory));
  copy("ziziScope", saved.ziziScope);
  copy("ziziSection", saved.ziziSection);
  copy("parentEventTitle", saved.parentEventTitle);
  copy("teamName", saved.ourTeam);
  copy("organizationName", saved.organizationName);
  copy("location", saved.location);
  copy("navigationMode", navigationModeOf(kind));
  return details;
}

export const isUnknownCategory = (category: ContentType | undefined): boolean => category === undefined || category === "unknown";

function cardWarnings(
  details: CardDetails,
  kind: MediaKind,
  videoCount: number,
  breakdownCount: number,
  isPackage: boolean,
): CardWarning[] {
  const warnings: CardWarning[] = [];
  const add = (code: string, message: string, severity: WarningSeverity) => warnings.push({ code, message, severity });
  if (videoCount === 0) add("no-videos-found", "No supported video files were found in this folder.", "error");
  if (breakdownCount > 1) {
    add("multiple-breakdowns-found", "Multiple breakdown files were found. Choose the one to use.", "warning");
  }
  if (videoCount > 0 && breakdownCount === 0 && !isPackage) {
    add("video-only-game", "This looks like video-only film. You can tag it inside Velic Zizi.", "info");
  }
  if (kind === "longVideo") {
    add("long-video-detected", "This looks like long video. Time navigation and virtual clips may be useful.", "info");
  }
  if (kind === "mixed") {
    add("mixed-media-detected", "This folder has both clipped film and long video. Review before adding.", "warning");
  }
  if (!details.sportProfileId) add("unknown-sport", "Sport could not be detected. You can choose it during review.", "info");
  if (isUnknownCategory(details.ziziCategory)) {
    add("unknown-content-type", "Content type could not be detected clearly. Review this card before adding.", "warning");
  } else if (!isGameLikeCategory(details.ziziCategory)) {
    add(
      "non-game-content-type",
      `Recognized as ${contentTypeLabel(details.ziziCategory)} film. This can be added as reviewable film if the video files are supported.`,
      "info",
    );
  }
  if (kind === "mixed" || breakdownCount > 1 || isUnknownCategory(details.ziziCategory)) {
    add("metadata-needs-review", "Review this game's details before adding it.", "info");
  }
  return warnings;
}

/** What a video file's name tells: its clip number and angle, and the part of the game it holds. */
type VideoNameParts = Pick<DetectedVideoFile, "clipNumber" | "angle" | "sourceLabel">;

/**
 * Video file names read once per pick: the game folders of a season mostly hold the same clip
 * names ("Wide - Clip 001.mp4"), and each name costs several pattern matches.
 */
export type VideoNameReadings = Map<string, VideoNameParts>;

function videoNameParts(name: string): VideoNameParts {
  const parts: VideoNameParts = {};
  const clipNumber = clipNumberFromFileName(name);
  if (clipNumber !== null) {
    parts.clipNumber = clipNumber;
    parts.angle = angleFromClipFileName(name);
  }
  const sourceLabel = sourceLabelOf(name);
  if (sourceLabel !== undefined) parts.sourceLabel = sourceLabel;
  return parts;
}

function readVideoName(name: string, readings: VideoNameReadings | undefined): VideoNameParts {
  if (!readings) return videoNameParts(name);
  let parts = readings.get(name);
  if (parts === undefined) {
    parts = videoNameParts(name);
    readings.set(name, parts);
  }
  return parts;
}

/** The card of one proposed folder; `readings` shares the reading of file names between folders. */
export function buildAddGameCard(candidate: ImportCandidateFolder, readings?: VideoNameReadings): AddGameCard {
  const folderPath = candidate.folderPath;
  const root = candidate.rootPath || folderPath;
  const sourceFolderName = folderNameOf(folderPath);
  const relativePath = relativePathUnderRoot(folderPath, root);
  const parentSegments = relativePath === undefined ? [] : pathSegments(relativePath).slice(0, -1);

  const videoFiles: DetectedVideoFile[] = [];
  const breakdownFiles: CardBreakdownFile[] = [];
  for (const file of candidate.files) {
    const extension = fileExtension(file);
    if (file.name.toLowerCase().endsWith(".mp4") || extension === ".mp4") {
      videoFiles.push({ name: file.name, path: file.path, extension, ...readVideoName(file.name, readings) });
    } else if (extension === ".xlsx" || extension === ".xls" || extension === ".csv") {
      breakdownFiles.push({ name: file.name, path: file.path, extension });
    }
  }
  videoFiles.sort(compareVideoFiles);
  breakdownFiles.sort((a, b) => compareNatural(a.name, b.name));

  const mediaKind = mediaKindOf(videoFiles);
  const detected = detectMetadataFromPath(folderPath, parentSegments);
  const category = contentTypeFallback(detected.ziziCategory, sourceFolderName, videoFiles, breakdownFiles);
  const placement = ziziPlacementForCategory(category);
  const isPackage = candidate.portableMetadata !== undefined;

  let details: CardDetails;
  if (candidate.portableMetadata !== undefined) {
    details = packageDetails(candidate.portableMetadata, mediaKind);
  } else {
    details = { ...detected, ziziCategory: category, ziziScope: placement.ziziScope, ziziSection: placement.ziziSection };
    if (placement.ziziScope === "event") {
      const title = matchupTitle(detected) ?? detected.displayName;
      if (title) details.parentEventTitle = title;
    }
    details.ziziType = sourceFormatOf(mediaKind);
    const navigationMode = navigationModeOf(mediaKind);
    if (navigationMode) details.navigationMode = navigationMode;
  }

  const status: CardStatus =
    mediaKind === "noVideo"
      ? "invalid"
      : mediaKind === "mixed" || breakdownFiles.length > 1 || isUnknownCategory(details.ziziCategory)
        ? "needsReview"
        : "ready";

  const card: AddGameCard = {
    ...(candidate.portableMetadata !== undefined ? { portableMetadata: candidate.portableMetadata } : {}),
    id: addGameCardId(folderPath),
    sourceFolderPath: folderPath,
    sourceFolderName,
    ...(relativePath !== undefined ? { relativePath } : {}),
    parentSegments,
    status,
    mediaKind,
    detectedMetadata: details,
    videoFiles,
    breakdownFiles,
    ...(breakdownFiles.length === 1 ? { selectedBreakdownFilePath: breakdownFiles[0]!.path } : {}),
    warnings: cardWarnings(details, mediaKind, videoFiles.length, breakdownFiles.length, isPackage),
    sourceDeviceType: candidate.sourceDeviceType ?? "unknown",
    isReady: status === "ready",
    isExcluded: false,
    seasonSignal: details.seasonLabel ? "inferred" : "current",
  };
  return card;
}

function compareSegments(a: readonly string[], b: readonly string[]): number {
  const length = Math.max(a.length, b.length);
  for (let index = 0; index < length; index += 1) {
    const order = compareNatural(a[index] ?? "", b[index] ?? "");
    if (order !== 0) return order;
  }
  return 0;
}

/** One card per proposed folder, sorted by the folders above it, its name and its path. */
export function analyzeFolderTrees(candidates: readonly ImportCandidateFolder[]): AddGameCard[] {
  const readings: VideoNameReadings = new Map();
  return candidates
    .map((candidate) => buildAddGameCard(candidate, readings))
    .sort(
      (a, b) =>
        compareSegments(a.parentSegments, b.parentSegments) ||
        compareNatural(a.sourceFolderName, b.sourceFolderName) ||
        compareNatural(a.sourceFolderPath, b.sourceFolderPath),
    );
}
