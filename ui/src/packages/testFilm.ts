// A small film for the package tests: numbered clips in two angles, a source video,
// a breakdown-only row and the user's saved data.
import type { ClipFile, GameOverlay, ReviewRow, SourceVideo, VirtualClip, ZiziExportSource } from "./dependencies";

export const filmFolder = "C:\\Film\\Eagles vs Lions";

export function clipFile(number: number, angle: string, folder = filmFolder): ClipFile {
  const name = `${angle} - Clip ${String(number).padStart(3, "0")}.mp4`;
  return { name, path: `${folder}\\${name}`, clipNumber: number, angle };
}

export function physicalRow(number: number, clips: ClipFile[], values: Record<string, string> = {}): ReviewRow {
  return {
    id: `clip-${number}`,
    rowKind: "physical",
    clipNumber: number,
    playNumber: number,
    clipName: clips[0]?.name ?? "",
    clipPath: clips[0]?.path ?? "",
    clips,
    hasMetadata: true,
    metadataRowIndex: number,
    status: "matched",
    values,
  };
}

export function sourceVideoRow(video: SourceVideo): ReviewRow {
  return {
    id: `source-${video.path.replace(/[^A-Za-z0-9]/g, "-")}`,
    rowKind: "sourceVideo",
    clipNumber: null,
    playNumber: null,
    clipName: video.name,
    clipPath: video.path,
    clips: [{ name: video.name, path: video.path, clipNumber: 0, angle: "Source Video" }],
    hasMetadata: false,
    metadataRowIndex: null,
    status: "matched",
    values: {},
    sourceFilePath: video.path,
    sourceFileName: video.name,
  };
}

export function virtualClip(id: string, video: SourceVideo, start: number, end: number, parent?: string): VirtualClip {
  return {
    id,
    ...(parent ? { sourceVideoId: parent } : {}),
    sourceFilePath: video.path,
    sourceFileName: video.name,
    startSeconds: start,
    endSeconds: end,
    name: `Virtual Clip ${id.slice(-3)}`,
    displayClipNumber: 1,
    createdAt: "2024-09-06T12:00:00.000Z",
    updatedAt: "2024-09-06T12:00:00.000Z",
    source: "manual",
  };
}

export interface TestFilmOptions {
  withVirtualClip?: boolean;
  withSourceVideo?: boolean;
}

export function testFilm(options: TestFilmOptions = {}): ZiziExportSource {
  const withSourceVideo = options.withSourceVideo ?? true;
  const clips = [clipFile(1, "Wide"), clipFile(1, "Tight"), clipFile(2, "Wide"), clipFile(3, "Wide"), clipFile(3, "Tight")];
  const video: SourceVideo = { name: "Full Game.mp4", path: `${filmFolder}\\Full Game.mp4` };
  const rows: ReviewRow[] = [
    physicalRow(1, clips.slice(0, 2), { ODK: "O", DN: "1", "PLAY TYPE": "Run" }),
    physicalRow(2, clips.slice(2, 3), { ODK: "D", DN: "2", RESULT: "Rush, 4" }),
    physicalRow(3, clips.slice(3, 5), { ODK: "O", DN: "3", "PLAY TYPE": "Pass" }),
  ];
  const sourceRow = sourceVideoRow(video);
  if (withSourceVideo) rows.push(sourceRow);
  const overlay: GameOverlay = {
    gameFolderPath: filmFolder,
    settings: { sportProfileId: "football", hiddenClipIds: ["clip-2"] },
    clips: {
      "clip-1": { clipNumber: 1, favorite: true, notes: "Great block", tags: ["red zone"], fields: { DN: "2" } },
    },
    virtualClips: {},
  };
  if (withSourceVideo && options.withVirtualClip !== false) {
    overlay.virtualClips = { "virtual-abc": virtualClip("virtual-abc", video, 12.5, 20, sourceRow.id) };
    overlay.clips!["virtual-abc"] = { clipNumber: 1, fields: { RESULT: "TD" }, notes: "private" };
  }
  return {
    folder: filmFolder,
    name: "Eagles vs Lions",
    clips,
    sourceVideos: withSourceVideo ? [video] : [],
    rows,
    overlay,
    metadata: {
      displayName: "Eagles vs Lions",
      sportProfileId: "football",
      seasonLabel: "2024",
      opponent: "Lions",
      localTeamId: "team-eagles",
      originalSourcePath: filmFolder,
      homeAwayNeutral: "home",
    },
  };
}
