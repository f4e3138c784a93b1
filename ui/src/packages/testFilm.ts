// A small film for the package tests: numbered clips in two angles and a source video,
// matched to a breakdown as the review matches them, and the user's saved data.
import { matchBreakdownToClips } from "../breakdown/breakdownImport";
import { type BreakdownImportRow, type ReviewRow } from "../records/reviewRow";
import { createGameOverlay, type GameOverlay, type VirtualClip } from "../records/gameData";
import type { ClipFile, SourceVideo } from "../records/clipFile";
import type { ZiziExportSource } from "../records/exportSource";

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
  const breakdown: BreakdownImportRow[] = [
    { playNumber: 1, values: { ODK: "O", DN: "1", "PLAY TYPE": "Run" } },
    { playNumber: 2, values: { ODK: "D", DN: "2", RESULT: "Rush, 4" } },
    { playNumber: 3, values: { ODK: "O", DN: "3", "PLAY TYPE": "Pass" } },
  ];
  const rows = matchBreakdownToClips(breakdown, clips, withSourceVideo ? [video] : []).reviewRows;
  const overlay: GameOverlay = {
    ...createGameOverlay(filmFolder),
    settings: { sportProfileId: "football", hiddenClipIds: ["clip-2"] },
    clips: {
      "clip-1": { clipNumber: 1, favorite: true, notes: "Great block", tags: ["red zone"], fields: { DN: "2" } },
    },
  };
  if (withSourceVideo && options.withVirtualClip !== false) {
    const sourceRow = rows.find((row) => row.rowKind === "sourceVideo") as ReviewRow;
    overlay.virtualClips = { "virtual-abc": virtualClip("virtual-abc", video, 12.5, 20, sourceRow.id) };
    overlay.clips["virtual-abc"] = { clipNumber: 1, fields: { RESULT: "TD" }, notes: "private" };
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
