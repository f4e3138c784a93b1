// Small records for the video export's tests.
import type { ReviewRow } from "../records/reviewRow";
import { createGameOverlay } from "../records/gameData";
import type { ClipFile } from "../records/clipFile";
import type { ZiziExportSource } from "../records/exportSource";

export function clip(angle: string, path: string, clipNumber = 1): ClipFile {
  return { name: path.split("/").pop() ?? path, path, clipNumber, angle };
}

export function row(id: string, changes: Partial<ReviewRow> = {}): ReviewRow {
  const clipPath = `/films/Game 1/Wide - ${id}.mp4`;
  return {
    id,
    rowKind: "physical",
    clipNumber: 1,
    playNumber: null,
    clipName: `Wide - ${id}.mp4`,
    clipPath,
    clips: [clip("Wide", clipPath)],
    hasMetadata: false,
    metadataRowIndex: null,
    status: "matched",
    values: {},
    ...changes,
  };
}

export function filmSource(rows: ReviewRow[], changes: Partial<ZiziExportSource> = {}): ZiziExportSource {
  return {
    folder: "/films/Game 1",
    name: "Game 1",
    clips: [],
    sourceVideos: [],
    rows,
    overlay: createGameOverlay("/films/Game 1"),
    metadata: {},
    ...changes,
  };
}
