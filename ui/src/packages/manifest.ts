// The film package manifest "velic-film-package.json": its records, the builder of a
// package export, the privacy filter, the validation of a read manifest and the turning
// of its relative media paths into absolute ones.
import type { ReviewRow, RowKind } from "../records/reviewRow";
import { appVersion } from "../breakdown/sportProfiles";
import { mergeOverlayIntoRows } from "../data/clipUserData";
import { normalizeGamePath, type VirtualClip } from "../records/gameData";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { ZiziExportSource } from "../records/exportSource";
import { gameMetadataFromPackage, portableMetadataKeys, type PortableMetadata } from "../records/gameMetadata";
import type { PackageExportJob } from "./exportRecords";
import { checkPackageRelativePath, forbiddenKeys, isPortableText, isPrivateColumn, passesNativePathLimits, portableTextLimit, requirePackage, requireSegmentBounds } from "./packageRules";
import { isPathLike } from "../primitives/paths";

export const ziziPackageManifestFileName = "velic-film-package.json";
export const ziziPackageFormat = "velic-film-package";
export const ziziPackageMediaLimit = 50_000;

export interface PackageMediaEntry {
  path: string;
  byteLength?: number;
}

/** A clip file of the film: exactly the members of the scan's `ClipFile`. */
export type PackageClipDescriptor = ClipFile;

/** A source video of the film: exactly the members of the scan's `SourceVideo`. */
export type PackageSourceVideoDescriptor = SourceVideo;

export type BreakdownValues = Record<string, string>;

/** A review row with the user's data merged in, less that data; never a virtual row. */
export interface PackageRow extends Omit<ReviewRow, "rowKind" | "clips" | "values" | "importedValues" | "userData"> {
  rowKind: Exclude<RowKind, "virtual">;
  clips: PackageClipDescriptor[];
  values: BreakdownValues;
}

/** A virtual clip whose media path is given twice, both relative to the package folder. */
export interface PackageVirtualClip extends VirtualClip {
  sourceRelativePath: string;
}

// A type rather than an interface, so that it also fits the open record in which the
// library scan keeps a package's film.
export type PackageZizi = {
  id: "zizi-1";
  metadata: PortableMetadata;
  clips: PackageClipDescriptor[];
  sourceVideos: PackageSourceVideoDescriptor[];
  rows: PackageRow[];
  virtualClips: PackageVirtualClip[];
  virtualFields: Record<string, BreakdownValues>;
};

export interface ZiziPackageManifest {
  format: typeof ziziPackageFormat;
  formatVersion: 1;
  exportedByVersion: string;
  media: PackageMediaEntry[];
  games: [PackageZizi];
}

// ---- privacy filter ----------------------------------------------------------------

/** The values without private columns, path-like names or values, and prototype keys. */
export function stripPrivateValues(values: Record<string, unknown>): BreakdownValues {
  const kept: BreakdownValues = {};
  for (const [name, value] of Object.entries(values)) {
    if (forbiddenKeys.has(name) || isPrivateColumn(name) || isPathLike(name)) continue;
    if (typeof value === "string" && isPathLike(value)) continue;
    kept[name] = value as string;
  }
  return kept;
}

/** The film's rows as they go into exports: hidden rows kept, user data merged, private columns removed. */
export function exportableReviewRows(source: ZiziExportSource): ReviewRow[] {
  const overlay = source.overlay;
  const settings = { ...(overlay.settings ?? {}) };
  delete settings.hiddenClipIds;
  return mergeOverlayIntoRows(source.rows, { ...overlay, settings }).map((row) => {
    const exported: ReviewRow = { ...row, values: stripPrivateValues(row.values) };
    delete exported.importedValues;
    delete exported.userData;
    return exported;
  });
}

// ---- the builder -----------------------------------------------------------------------

interface MediaOperation {
  sourcePath: string;
  relativePath: string;
}

/** Builds the package export of the open film; throws one error with one message. */
export function buildZiziPackageExport(source: ZiziExportSource): PackageExportJob {
  const operations: MediaOperation[] = [];
  const packagePaths = new Map<string, string>();
  const register = (sourcePath: string, fileName: string): string => {
    const key = normalizeGamePath(sourcePath ?? "");
    if (!key) throw new Error("A film media reference has no source path.");
    const known = packagePaths.get(key);
    if (known !== undefined) return known;
    checkPackageRelativePath(fileName);
    if (fileName.includes("/")) throw new Error("Media filenames must not contain directories.");
    const path = `media/${String(operations.length + 1).padStart(4, "0")}/${fileName}`;
    if (!/\.mp4$/i.test(path)) throw new Error("Package media must be MP4 files.");
    packagePaths.set(key, path);
    operations.push({ sourcePath, relativePath: path });
    return path;
  };
  const clipDescriptor = (clip: ClipFile): PackageClipDescriptor => ({
    name: clip.name,
    path: register(clip.path, clip.name),
    clipNumber: clip.clipNumber,
    angle: clip.angle,
  });

  const clips = source.clips.map(clipDescriptor);
  const sourceVideos = source.sourceVideos.map((video) => ({ name: video.name, path: register(video.path, video.name) }));

  const rows = exportableReviewRows(source);
  const sourceVideoIds = new Map<string, string>();
  let sourceVideoCount = 0;
  const packageRows: PackageRow[] = [];
  for (const row of rows) {
    if (row.rowKind === "virtual") continue;
    let id = row.id;
    if (row.rowKind === "sourceVideo") {
      sourceVideoCount += 1;
      id = `source-video-package-${sourceVideoCount}`;
      sourceVideoIds.set(row.id, id);
    }
    const fileName = row.sourceFileName || row.clipName;
    const packageRow = {
      ...row,
      id,
      clipPath: row.clipPath ? register(row.clipPath, fileName) : "",
      clips: row.clips.map(clipDescriptor),
    } as PackageRow;
    if (row.sourceFilePath !== undefined) packageRow.sourceFilePath = register(row.sourceFilePath, fileName);
    packageRows.push(packageRow);
  }

  const storedVirtualClips: VirtualClip[] = Object.values(source.overlay.virtualClips ?? {});
  const virtualClips: PackageVirtualClip[] = storedVirtualClips.map((clip) => {
    const path = register(clip.sourceFilePath, clip.sourceFileName);
    const packaged: PackageVirtualClip = { ...clip, sourceFilePath: path, sourceRelativePath: path };
    if (clip.sourceVideoId !== undefined) packaged.sourceVideoId = sourceVideoIds.get(clip.sourceVideoId) ?? clip.sourceVideoId;
    return packaged;
  });
  const virtualFields: Record<string, BreakdownValues> = {};
  for (const clip of virtualClips) {
    virtualFields[clip.id] = stripPrivateValues(source.overlay.clips?.[clip.id]?.fields ?? {});
  }

  const details = source.metadata ?? {};
  const metadata = gameMetadataFromPackage({
    ...details,
    displayName: details.displayName?.trim() ? details.displayName : source.name,
    sportProfileId: source.overlay.settings?.sportProfileId || details.sportProfileId,
  }) as PortableMetadata;

  const manifest: ZiziPackageManifest = {
    format: ziziPackageFormat,
    formatVersion: 1,
    exportedByVersion: appVersion,
    media: operations.map((operation) => ({ path: operation.relativePath })),
    games: [
      {
        id: "zizi-1",
        metadata,
        clips,
        sourceVideos,
        rows: packageRows,
        virtualClips,
        virtualFields,
      },
    ],
  };
  validateZiziPackage(manifest);
  return {
    target: "velic",
    sourceRoot: source.folder,
    files: operations,
    metadataName: ziziPackageManifestFileName,
    metadataContents: JSON.stringify(manifest, null, 2),
  };
}

// ---- validation -------------------------------------------------------------------------

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function hasOnlyKeys(value: JsonObject, allowed: readonly string[]): boolean {
  return Object.keys(value).every((key) => allowed.includes(key));
}

function isWholeNumber(value: unknown, min: number): value is number {
  return typeof value === "number" && Number.isSafeInteger(value) && value >= min;
}

function isNullableInteger(value: unknown): boolean {
  return value === null || (typeof value === "number" && Number.isSafeInteger(value));
}

function isBreakdownValues(value: unknown): value is BreakdownValues {
  if (!isObject(value)) return false;
  return Object.entries(value).every(
    ([name, text]) => isPortableText(name) && isPortableText(text) && !isPrivateColumn(name) && !forbiddenKeys.has(name),
  );
}

const rowKeys = [
  "id",
  "rowKind",
  "clipNumber",
  "playNumber",
  "clipName",
  "clipPath",
  "clips",
  "hasMetadata",
  "metadataRowIndex",
  "status",
  "values",
  "sourceStartSeconds",
  "sourceEndSeconds",
  "sourceFilePath",
  "sourceFileName",
] as const;
const virtualClipKeys = [
  "id",
  "sourceVideoId",
  "sourceFilePath",
  "sourceRelativePath",
  "sourceFileName",
  "startSeconds",
  "endSeconds",
  "name",
  "displayClipNumber",
  "createdAt",
  "updatedAt",
  "source",
] as const;
const manifestKeys = ["format", "formatVersion", "exportedByVersion", "media", "games"] as const;
const filmKeys = ["id", "metadata", "clips", "sourceVideos", "rows", "virtualClips", "virtualFields"] as const;
const exporterVersionPattern = /^[0-9]+\.[0-9]+\.[0-9]+([-+][A-Za-z0-9.+-]+)?$/;
const rowIdPattern = /^[A-Za-z0-9_-]+$/;
const virtualIdPattern = /^virtual-[A-Za-z0-9_-]+$/;

/** The declared media paths, exactly and lower-cased; throws on an invalid media list. */
function checkMediaList(media: unknown[]): { declared: Set<string>; declaredLower: Set<string> } {
  const declared = new Set<string>();
  const declaredLower = new Set<string>();
  for (const entry of media) {
    requirePackage(isObject(entry), "invalid media entry");
    const path = checkPackageRelativePath(entry.path);
    requirePackage(passesNativePathLimits(path), "unsafe relative media path");
    requirePackage(hasOnlyKeys(entry, ["path", "byteLength"]), "unknown schema fields");
    const lower = path.toLowerCase();
    requirePackage(/\.mp4$/i.test(path) && !declaredLower.has(lower), "duplicate or non-MP4 media");
    requirePackage(
      entry.byteLength === undefined || isWholeNumber(entry.byteLength, 1),
      "invalid media size",
    );
    declared.add(path);
    declaredLower.add(lower);
  }
  return { declared, declaredLower };
}

/** The film's metadata when it holds only portable descriptors in their normal form. */
function checkFilmMetadata(film: JsonObject): JsonObject {
  requirePackage(film.id === "zizi-1" && isObject(film.metadata), "invalid film metadata");
  const metadata = film.metadata;
  requirePackage(hasOnlyKeys(metadata, portableMetadataKeys), "non-portable film metadata");
  const normalized = gameMetadataFromPackage(metadata) as JsonObject;
  requirePackage(
    Object.keys(metadata).length === Object.keys(normalized).length &&
      Object.entries(metadata).every(([key, text]) => normalized[key] === text),
    "invalid film descriptor",
  );
  return metadata;
}

interface MediaReferenceChecks {
  /** The path when it names a declared media file with matching case. */
  mediaPath(text: unknown): string;
  /** The path of a clip (with clip number and angle) or source-video descriptor. */
  checkDescriptor(descriptor: unknown, withClipFields: boolean): string;
}

function mediaReferenceChecks(declared: ReadonlySet<string>): MediaReferenceChecks {
  const mediaPath = (text: unknown): string => {
    const path = checkPackageRelativePath(text);
    requirePackage(declared.has(path), "media reference not declared with matching case");
    return path;
  };
  const checkDescriptor = (descriptor: unknown, withClipFields: boolean): string => {
    requirePackage(isObject(descriptor), "invalid media descriptor");
    requirePackage(isPortableText(descriptor.name) && descriptor.name.length > 0, "invalid media descriptor");
    const path = mediaPath(descriptor.path);
    if (withClipFields) {
      requirePackage(
        isWholeNumber(descriptor.clipNumber, 0) && isPortableText(descriptor.angle),
        "invalid clip number/angle",
      );
    }
    requirePackage(
      hasOnlyKeys(descriptor, withClipFields ? ["name", "path", "clipNumber", "angle"] : ["name", "path"]) &&
        Object.keys(descriptor).length === (withClipFields ? 4 : 2),
      "unknown schema fields",
    );
    return path;
  };
  return { mediaPath, checkDescriptor };
}

/** The row ids and each row's clip paths; throws unless every original has a review row. */
function checkRows(
  rows: unknown[],
  originals: ReadonlySet<string>,
  { mediaPath, checkDescriptor }: MediaReferenceChecks,
): { rowIds: Set<string>; rowClipPaths: Map<string, Set<string>> } {
  const rowIds = new Set<string>();
  const rowClipPaths = new Map<string, Set<string>>();
  const usedOriginals = new Set<string>();
  for (const row of rows) {
    requirePackage(
      isObject(row) &&
        typeof row.id === "string" &&
        rowIdPattern.test(row.id) &&
        !rowIds.has(row.id) &&
        (row.rowKind === "physical" || row.rowKind === "sourceVideo" || row.rowKind === "metadata"),
      "invalid/duplicate row",
    );
    rowIds.add(row.id as string);
    requirePackage(hasOnlyKeys(row, rowKeys), "unknown schema fields");
    requirePackage(
      "clipNumber" in row &&
        "playNumber" in row &&
        "metadataRowIndex" in row &&
        isNullableInteger(row.clipNumber) &&
        isNullableInteger(row.playNumber) &&
        isNullableInteger(row.metadataRowIndex) &&
        isPortableText(row.clipName) &&
        isBreakdownValues(row.values) &&
        Array.isArray(row.clips) &&
        typeof row.hasMetadata === "boolean" &&
        (row.status === "matched" || row.status === "unmatched"),
      "invalid breakdown row",
    );
    const paths = new Set<string>();
    for (const clip of row.clips as unknown[]) paths.add(checkDescriptor(clip, true));
    requirePackage([...paths].every((path) => originals.has(path)), "row media is not an original film file");
    for (const path of paths) usedOriginals.add(path);
    rowClipPaths.set(row.id as string, paths);
    if (row.rowKind === "metadata") {
      requirePackage(row.clipPath === "" && (row.clips as unknown[]).length === 0, "invalid unmatched row");
    } else {
      // Every clip path of the row is a declared original, so matching one of them is enough.
      requirePackage(typeof row.clipPath === "string" && paths.has(row.clipPath), "row has no matching media");
    }
    if (row.sourceFilePath !== undefined) mediaPath(row.sourceFilePath);
    requirePackage(row.sourceFileName === undefined || isPortableText(row.sourceFileName), "invalid source filename");
    if (row.sourceStartSeconds !== undefined || row.sourceEndSeconds !== undefined) {
      requireSegmentBounds(row.sourceStartSeconds, row.sourceEndSeconds);
    }
  }
  for (const original of originals) {
    requirePackage(usedOriginals.has(original), "original media has no review row");
  }
  return { rowIds, rowClipPaths };
}

/** The virtual clip ids; each clip cuts an original that its parent row (when named) shows. */
function checkVirtualClips(
  virtualClips: unknown[],
  originals: ReadonlySet<string>,
  rows: { rowIds: ReadonlySet<string>; rowClipPaths: ReadonlyMap<string, Set<string>> },
  { mediaPath }: MediaReferenceChecks,
): Set<string> {
  const { rowIds, rowClipPaths } = rows;
  const virtualIds = new Set<string>();
  for (const clip of virtualClips) {
    requirePackage(
      isObject(clip) &&
        typeof clip.id === "string" &&
        virtualIdPattern.test(clip.id) &&
        !rowIds.has(clip.id) &&
        !virtualIds.has(clip.id),
      "invalid virtual identity",
    );
    virtualIds.add(clip.id as string);
    requirePackage(hasOnlyKeys(clip, virtualClipKeys), "unknown schema fields");
    const path = mediaPath(clip.sourceFilePath);
    mediaPath(clip.sourceRelativePath);
    requirePackage(originals.has(path), "virtual source is not an original film file");
    requireSegmentBounds(clip.startSeconds, clip.endSeconds);
    requirePackage(
      isPortableText(clip.name) &&
        isPortableText(clip.sourceFileName) &&
        isWholeNumber(clip.displayClipNumber, 1) &&
        typeof clip.createdAt === "string" &&
        !Number.isNaN(Date.parse(clip.createdAt)) &&
        typeof clip.updatedAt === "string" &&
        !Number.isNaN(Date.parse(clip.updatedAt)) &&
        clip.source === "manual",
      "invalid virtual clip",
    );
    requirePackage(clip.sourceRelativePath === clip.sourceFilePath, "conflicting virtual media references");
    if (clip.sourceVideoId !== undefined) {
      const parent = typeof clip.sourceVideoId === "string" ? rowClipPaths.get(clip.sourceVideoId) : undefined;
      requirePackage(parent !== undefined && parent.has(path), "unknown virtual parent");
    }
  }
  return virtualIds;
}

/** The value itself when it is a valid package manifest; throws "Invalid Velic Zizi package: <reason>". */
export function validateZiziPackage(value: unknown): ZiziPackageManifest {
  requirePackage(
    isObject(value) && value.format === ziziPackageFormat && value.formatVersion === 1,
    "unsupported format/version",
  );
  requirePackage(
    typeof value.exportedByVersion === "string" && exporterVersionPattern.test(value.exportedByVersion),
    "invalid exporter version",
  );
  const games = value.games;
  requirePackage(Array.isArray(games) && games.length === 1 && isObject(games[0]), "V1 requires exactly one film");
  const media = value.media;
  requirePackage(
    Array.isArray(media) && media.length >= 1 && media.length <= ziziPackageMediaLimit,
    "invalid media list",
  );

  const { declared, declaredLower } = checkMediaList(media);

  const film = games[0] as JsonObject;
  const metadata = checkFilmMetadata(film);

  requirePackage(
    Array.isArray(film.clips) &&
      Array.isArray(film.sourceVideos) &&
      Array.isArray(film.rows) &&
      Array.isArray(film.virtualClips) &&
      isObject(film.virtualFields),
    "missing film structure",
  );

  const references = mediaReferenceChecks(declared);
  const originals = new Set<string>();
  for (const clip of film.clips) originals.add(references.checkDescriptor(clip, true));
  for (const video of film.sourceVideos) originals.add(references.checkDescriptor(video, false));
  requirePackage(
    originals.size === declared.size && [...originals].every((path) => declaredLower.has(path.toLowerCase())),
    "media list and film originals differ",
  );

  const rows = checkRows(film.rows, originals, references);
  const virtualIds = checkVirtualClips(film.virtualClips, originals, rows, references);

  for (const [id, fields] of Object.entries(film.virtualFields)) {
    requirePackage(virtualIds.has(id) && isBreakdownValues(fields), "invalid virtual breakdown fields");
  }

  for (const text of Object.values(metadata)) {
    requirePackage(typeof text === "string" && text.length <= portableTextLimit, "non-portable metadata value");
  }
  requirePackage(hasOnlyKeys(value, manifestKeys) && hasOnlyKeys(film, filmKeys), "unknown schema fields");
  return value as unknown as ZiziPackageManifest;
}

// ---- absolute paths ----------------------------------------------------------------------

/** The package's film with its media paths joined to the package folder. */
export function ziziFromPackage(manifest: unknown, folder: string): PackageZizi {
  const film = validateZiziPackage(manifest).games[0];
  const base = folder.replace(/[/\\]+$/, "");
  const join = (path: string) => `${base}/${path}`;
  const clip = (descriptor: PackageClipDescriptor): PackageClipDescriptor => ({
    name: descriptor.name,
    path: join(descriptor.path),
    clipNumber: descriptor.clipNumber,
    angle: descriptor.angle,
  });
  return {
    ...film,
    metadata: gameMetadataFromPackage(film.metadata) as PortableMetadata,
    clips: film.clips.map(clip),
    sourceVideos: film.sourceVideos.map((video) => ({ name: video.name, path: join(video.path) })),
    rows: film.rows.map((row) => {
      const joined: PackageRow = { ...row, clipPath: row.clipPath ? join(row.clipPath) : "", clips: row.clips.map(clip) };
      if (row.sourceFilePath) joined.sourceFilePath = join(row.sourceFilePath);
      return joined;
    }),
    virtualClips: film.virtualClips.map((virtualClip) => ({ ...virtualClip, sourceFilePath: join(virtualClip.sourceFilePath) })),
  };
}

