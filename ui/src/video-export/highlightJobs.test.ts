import { describe, expect, it } from "vitest";
import { buildHighlightExportJob, clipExportForSource, exportRowsForSource, resolveSavedPlaylistRows, ziziHighlightJob } from "./highlightJobs";
import { createSavedPlaylistSources, type SavedPlaylistSources } from "./highlightJobs";
import { breakdownLimits } from "../breakdown/breakdownLimits";
import type { ReviewRow } from "../records/reviewRow";
import { createEmptyBreakdownImport, parseBreakdownWorkbook } from "../breakdown/breakdownImport";
import { addVirtualClip, hidePhysicalClip, mergeOverlayIntoRows, resolveReviewRows, updateClipUserData } from "../data/clipUserData";
import { rowsPerStep } from "../primitives/steps";
import { createGameOverlay } from "../records/gameData";
import { overlayFromZiziPackage } from "../data/filmSeasons";
import type { ClipReference } from "../records/savedPlaylist";
import { defaultWorkspaceSettings, type WorkspaceSettings } from "../records/workspaceSettings";
import type { ZiziScan } from "../library/scan";
import { buildZiziPackageExport, ziziFromPackage } from "../packages/manifest";
import { testFilm } from "../packages/testFilm";
import { clip, filmSource, row } from "./testRecords";
import type { ExportPlaylistOption } from "./types";

const game = "/films/Game 1";

function jobOf(rows: ReviewRow[], ids = rows.map((item) => item.id)) {
  return buildHighlightExportJob(
    { id: "p1", name: "Week 3", items: ids.map((clipId) => ({ gamePath: game, clipId })) },
    new Map([[game, rows]]),
  );
}

describe("buildHighlightExportJob", () => {
  it.each([
    {
      what: "wide before tight",
      clips: [clip("Tight", "/t.mp4"), clip("Wide", "/w.mp4")],
      path: "/w.mp4",
      angle: "Wide",
    },
    {
      what: "sideline before other names",
      clips: [clip("End Zone", "/e.mp4"), clip("Sideline", "/s.mp4")],
      path: "/s.mp4",
      angle: "Sideline",
    },
    {
      what: "other names before endzone",
      clips: [clip("endzone", "/ez.mp4"), clip("Angle 10", "/a10.mp4"), clip("Angle 2", "/a2.mp4")],
      path: "/a2.mp4",
      angle: "Angle 2",
    },
  ])("chooses the first camera angle: $what", ({ clips, path, angle }) => {
    const job = jobOf([row("clip-1", { clips })]);
    expect(job.entries[0]).toMatchObject({ sourcePath: path, angle, startSeconds: 0, endSeconds: null, durationSeconds: null });
  });

  it("takes the first row under a clip id that two rows share", () => {
    const job = jobOf([row("clip-1", { clips: [clip("Wide", "/first.mp4")] }), row("clip-1", { clips: [clip("Wide", "/second.mp4")] })], ["clip-1"]);
    expect(job.entries.map((entry) => entry.sourcePath)).toEqual(["/first.mp4"]);
  });

  it.each([
    { what: "letter case", clips: [clip("Wide", "/a.mp4"), clip("wide", "/b.mp4")] },
    { what: "a trailing blank", clips: [clip("Wide", "/a.mp4"), clip("Wide ", "/b.mp4")] },
  ])("refuses a first angle that exists twice ($what)", ({ clips }) => {
    expect(() => jobOf([row("clip-1"), row("clip-2", { clips })])).toThrow(
      "Clip 2 (/films/Game 1): More than one file matches this angle. Resolve the source film's duplicate angle before exporting.",
    );
  });

  it.each([
    { what: "virtual 0 to 0.04", changes: { rowKind: "virtual" as const, sourceStartSeconds: 0, sourceEndSeconds: 0.04 }, ok: true },
    { what: "virtual 12.5 to 12.5", changes: { rowKind: "virtual" as const, sourceStartSeconds: 12.5, sourceEndSeconds: 12.5 }, ok: false },
    { what: "virtual without an end", changes: { rowKind: "virtual" as const, sourceStartSeconds: 3 }, ok: false },
    { what: "negative start", changes: { rowKind: "virtual" as const, sourceStartSeconds: -1, sourceEndSeconds: 2 }, ok: false },
    { what: "source video cut", changes: { rowKind: "sourceVideo" as const, sourceStartSeconds: 5, sourceEndSeconds: 9.5 }, ok: true },
    { what: "source video uncut", changes: { rowKind: "sourceVideo" as const }, ok: false },
    { what: "physical with a start only", changes: { sourceStartSeconds: 1 }, ok: false },
    { what: "physical with an infinite end", changes: { sourceStartSeconds: 1, sourceEndSeconds: Infinity }, ok: false },
  ])("timed rows need good Mark In / Mark Out: $what", ({ changes, ok }) => {
    const build = () => jobOf([row("clip-1", changes)]);
    if (ok) {
      const entry = build().entries[0];
      expect(entry.startSeconds).toBe(changes.sourceStartSeconds);
      expect(entry.endSeconds).toBe(changes.sourceEndSeconds);
      expect(entry.durationSeconds).toBeCloseTo((changes.sourceEndSeconds ?? 0) - (changes.sourceStartSeconds ?? 0));
    } else {
      expect(build).toThrow(
        "Clip 1 (/films/Game 1): Create or correct this clip's Mark In / Mark Out boundaries before exporting.",
      );
    }
  });

  it.each([
    { what: "a missing row", rows: [row("clip-1")], ids: ["clip-1", "clip-9"] },
    { what: "an unmatched metadata row", rows: [row("clip-1"), row("meta-2", { rowKind: "metadata", status: "unmatched" })], ids: ["clip-1", "meta-2"] },
    { what: "a row without clip files", rows: [row("clip-1"), row("clip-2", { clips: [] })], ids: ["clip-1", "clip-2"] },
  ])("reports the failing position for $what", ({ rows, ids }) => {
    expect(() => jobOf(rows, ids)).toThrow(
      "Clip 2 (/films/Game 1): Source clip is unavailable. Reconnect the film and try again.",
    );
  });

  it("numbers good entries from 0 and refuses an empty playlist", () => {
    const job = jobOf([row("clip-1"), row("clip-2"), row("clip-3")]);
    expect(job).toMatchObject({ playlistId: "p1", name: "Week 3" });
    expect(job.entries.map((entry) => [entry.index, entry.clipId, entry.gamePath])).toEqual([
      [0, "clip-1", game],
      [1, "clip-2", game],
      [2, "clip-3", game],
    ]);
    expect(() => jobOf([], [])).toThrow("Add at least one clip to this playlist before exporting.");
  });
});

describe("ziziHighlightJob and exportRowsForSource", () => {
  const recording = { name: "Full Game.mp4", path: "/films/Game 1/Full Game.mp4" };
  const recordingRow = row("source-video-1", {
    rowKind: "sourceVideo",
    clipPath: recording.path,
    sourceFilePath: recording.path,
    clips: [clip("Source Video", recording.path, 2)],
  });

  it.each([
    { what: "no clip cut from it", extra: [], covered: false },
    {
      what: "a virtual clip from it",
      extra: [
        row("virtual-1", {
          rowKind: "virtual",
          clipPath: recording.path,
          sourceFilePath: "/FILMS/Game 1/Full Game.mp4/",
          sourceStartSeconds: 30,
          sourceEndSeconds: 42,
          clips: [clip("Virtual", recording.path)],
        }),
      ],
      covered: true,
    },
    {
      what: "a virtual clip from another recording",
      extra: [
        row("virtual-1", {
          rowKind: "virtual",
          sourceFilePath: "/films/Game 1/Other.mp4",
          sourceStartSeconds: 1,
          sourceEndSeconds: 2,
          clips: [clip("Virtual", "/films/Game 1/Other.mp4")],
        }),
      ],
      covered: false,
    },
  ])("covers every source recording of the whole film: $what", ({ extra, covered }) => {
    const source = filmSource([row("clip-1"), recordingRow, ...extra], { sourceVideos: [recording] });
    const build = () => ziziHighlightJob(source, undefined);
    if (covered) {
      const job = build();
      expect(job.playlistId).toBe("current-film");
      expect(job.name).toBe("Game 1");
      // The recording itself is left out; the range cut from it is exported.
      expect(job.entries.map((entry) => [entry.clipId, entry.startSeconds, entry.endSeconds])).toEqual([
        ["clip-1", 0, null],
        ["virtual-1", 30, 42],
      ]);
    } else {
      expect(build).toThrow("Create clips with Mark In / Mark Out for every source recording before combining this film.");
    }
  });

  it("takes a per-game playlist's rows in its order, and refuses a missing one", () => {
    const source = filmSource([row("clip-1"), row("clip-2"), row("clip-3")]);
    const option: ExportPlaylistOption = { kind: "game", id: "game:pl-1", name: "Red zone", clipIds: ["clip-3", "clip-1"] };
    const job = ziziHighlightJob(source, option);
    expect(job.playlistId).toBe("game:pl-1");
    expect(job.name).toBe("Red zone");
    expect(job.entries.map((entry) => entry.clipId)).toEqual(["clip-3", "clip-1"]);
    expect(() =>
      exportRowsForSource(source, { ...option, clipIds: ["clip-1", "gone"] }),
    ).toThrow("A saved playlist clip is unavailable. Reconnect its source film.");
    const global: ExportPlaylistOption = {
      kind: "global",
      id: "saved-1",
      name: "Season",
      playlist: { id: "saved-1", name: "Season", items: [], createdAt: "", updatedAt: "" },
    };
    expect(() => exportRowsForSource(source, global)).toThrow(
      "Individual Clips for cross-game playlists is not available. Choose Single Video (MP4), or export an individual film.",
    );
  });

  it("builds Individual Clips from the whole film or a playlist's rows", () => {
    const source = filmSource([row("clip-1"), row("clip-2")]);
    expect(clipExportForSource(source, false, undefined)).toMatchObject({ includeBreakdown: false });
    const option: ExportPlaylistOption = { kind: "game", id: "game:pl", name: "P", clipIds: ["clip-2"] };
    expect(clipExportForSource(source, true, option).files.map((file) => file.sourcePath)).toEqual([source.rows[1].clipPath]);
  });
});

describe("resolveSavedPlaylistRows", () => {
  /** Workspace settings holding one saved playlist "saved-1" with these items. */
  function workspaceWith(items: ClipReference[]): WorkspaceSettings {
    const time = "2024-09-06T12:00:00.000Z";
    return { ...defaultWorkspaceSettings(), globalPlaylists: [{ id: "saved-1", name: "Season", items, createdAt: time, updatedAt: time }] };
  }
  function sources(scans: Record<string, ZiziScan>, hidden: string[] = []): SavedPlaylistSources & { scanned: string[] } {
    const scanned: string[] = [];
    return {
      scanned,
      loadWorkspaceSettings: async () =>
        workspaceWith([
          { gamePath: "/films/Game 1", clipId: "clip-1" },
          { gamePath: "/films/game 1/", clipId: "clip-2" },
          { gamePath: "/films/Game 2", clipId: "clip-1" },
        ]),
      scanZiziFolder: async (folder) => {
        scanned.push(folder);
        const scan = scans[folder];
        if (!scan) throw "This folder is unavailable.";
        return scan;
      },
      loadGameOverlay: async (folder) => createGameOverlay(folder),
      hasGameOverlay: async () => true,
      overlayFromZiziPackage: (folder) => createGameOverlay(folder),
      readBreakdown: async () => createEmptyBreakdownImport(),
      resolveReviewRows: (_rows, clips) => ({
        reviewRows: clips.map((item) => row(`clip-${item.clipNumber}`, { clips: [item], clipPath: item.path })),
        summary: { excelRows: 0, unmatchedRows: 0, extraClips: 0, metadataAlignmentStrategy: "row-index-clip-number" },
      }),
      mergeOverlayIntoRows: (rows) => rows.filter((item) => !hidden.includes(item.id)),
    };
  }
  const scanOf = (folder: string, breakdowns = 0): ZiziScan => ({
    clips: [clip("Wide", `${folder}/Wide - Clip 001.mp4`, 1), clip("Wide", `${folder}/Wide - Clip 002.mp4`, 2)],
    sourceVideos: [],
    breakdownFiles: Array.from({ length: breakdowns }, (_, index) => ({ name: `b${index}.csv`, path: `${folder}/b${index}.csv` })),
  });

  it("prepares each spelling of a game path on its own and builds the job in saved order", async () => {
    const all = {
      "/films/Game 1": scanOf("/films/Game 1", 1),
      "/films/game 1/": scanOf("/films/game 1"),
      "/films/Game 2": scanOf("/films/Game 2"),
    };
    const reader = sources(all);
    const job = await resolveSavedPlaylistRows("saved-1", reader);
    expect(reader.scanned).toEqual(["/films/Game 1", "/films/game 1/", "/films/Game 2"]);
    expect(job.entries.map((entry) => [entry.gamePath, entry.clipId, entry.sourcePath])).toEqual([
      ["/films/Game 1", "clip-1", "/films/Game 1/Wide - Clip 001.mp4"],
      ["/films/game 1/", "clip-2", "/films/game 1/Wide - Clip 002.mp4"],
      ["/films/Game 2", "clip-1", "/films/Game 2/Wide - Clip 001.mp4"],
    ]);
  });

  it.each<{ what: string; scans: Record<string, ZiziScan>; hidden: string[]; error: string }>([
    {
      what: "several breakdown files",
      scans: { "/films/Game 1": scanOf("/films/Game 1", 2) },
      hidden: [],
      error: "Source film /films/Game 1 could not be prepared: Error: More than one breakdown file; resolve the source film first.",
    },
    {
      what: "a folder that cannot be read",
      scans: {},
      hidden: [],
      error: "Source film /films/Game 1 could not be prepared: This folder is unavailable.",
    },
    {
      what: "a hidden clip",
      scans: { "/films/Game 1": scanOf("/films/Game 1"), "/films/game 1/": scanOf("/films/game 1"), "/films/Game 2": scanOf("/films/Game 2") },
      hidden: ["clip-2"],
      error: "Clip 2 (/films/game 1/): Source clip is unavailable. Reconnect the film and try again.",
    },
  ])("fails with one sentence for $what", async ({ scans, hidden, error }) => {
    await expect(resolveSavedPlaylistRows("saved-1", sources(scans, hidden))).rejects.toThrow(error);
  });

  it("prepares a film package from its stored rows and, without saved data, its virtual clips", async () => {
    const manifest = JSON.parse(buildZiziPackageExport(testFilm()).metadataContents) as unknown;
    const film = ziziFromPackage(manifest, "/films/Package");
    const packageScan: ZiziScan = { clips: film.clips, sourceVideos: film.sourceVideos, breakdownFiles: [], ziziPackage: film };
    const reader: SavedPlaylistSources = {
      ...sources({ "/films/Package": packageScan }),
      loadWorkspaceSettings: async () =>
        workspaceWith([
          { gamePath: "/films/Package", clipId: "clip-3" },
          { gamePath: "/films/Package", clipId: "virtual-abc" },
        ]),
      hasGameOverlay: async () => false,
      overlayFromZiziPackage,
      resolveReviewRows,
      mergeOverlayIntoRows,
    };
    const job = await resolveSavedPlaylistRows("saved-1", reader);
    expect(job.entries.map((entry) => [entry.clipId, entry.sourcePath, entry.startSeconds, entry.endSeconds])).toEqual([
      ["clip-3", "/films/Package/media/0004/Wide - Clip 003.mp4", 0, null],
      ["virtual-abc", "/films/Package/media/0006/Full Game.mp4", 12.5, 20],
    ]);
  });

  it("reads a breakdown within the breakdown limits, refusing an oversized one before reading it", async () => {
    const read: number[] = [];
    const csv = new TextEncoder().encode("Play #,Down\n1,2\n");
    const sized = (size: number) =>
      createSavedPlaylistSources({
        files: {
          stat: async () => ({ isFile: true, size }),
          readFileRange: async (_path: string, offset: number, length: number) => {
            read.push(offset);
            return csv.slice(offset, offset + length);
          },
        },
      } as unknown as Parameters<typeof createSavedPlaylistSources>[0]);
    await expect(sized(breakdownLimits.maxFileBytes + 1).readBreakdown("/films/Game 1/big.csv")).rejects.toThrow();
    expect(read).toEqual([]);
    const small = await sized(csv.length).readBreakdown("/films/Game 1/b.csv");
    expect(small.rows).toHaveLength(1);
  });

  it("prepares a game of thousands of rows a piece at a time, giving the page turns, into the job an all-at-once preparation gives", async () => {
    const rowCount = 9_000;
    const lines = ["Play #,Down,Notes"];
    for (let play = 1; play <= rowCount; play += 1) lines.push(`${play},${(play % 4) + 1},note ${play}`);
    const csv = new TextEncoder().encode(`${lines.join("\n")}\n`);
    const clips = Array.from({ length: 30 }, (_, index) =>
      clip("Wide", `${game}/Wide - Clip ${String(index + 1).padStart(3, "0")}.mp4`, index + 1),
    );
    const noted = updateClipUserData(createGameOverlay(game), "clip-2", 2, (entry) => ({ ...entry, notes: "watch the guard" }));
    const { overlay: withVirtual, virtualClip } = addVirtualClip(noted, {
      sourceFilePath: clips[0].path,
      sourceFileName: clips[0].name,
      startSeconds: 2,
      endSeconds: 6,
      source: "manual",
    });
    const overlay = hidePhysicalClip(withVirtual, "clip-4");
    const items: ClipReference[] = ["clip-30", "clip-2", virtualClip.id, "clip-2", "clip-7"].map((clipId) => ({ gamePath: game, clipId }));
    const settings = workspaceWith(items);
    let pauses = 0;
    const prepared = createSavedPlaylistSources({
      files: {
        stat: async () => ({ isFile: true, size: csv.length }),
        readFileRange: async (_path: string, offset: number, length: number) => csv.slice(offset, offset + length),
      },
      gameData: { loadGameOverlay: async () => overlay, hasGameOverlay: async () => true },
      settingsFile: { loadWorkspaceSettings: async () => settings },
      libraryScan: { scanZiziFolder: async () => ({ clips, sourceVideos: [], breakdownFiles: [{ name: "b.csv", path: `${game}/b.csv` }] }) },
      pause: async () => {
        pauses += 1;
      },
    });
    const job = await resolveSavedPlaylistRows("saved-1", prepared);

    const breakdown = await parseBreakdownWorkbook(csv);
    const { reviewRows } = resolveReviewRows(breakdown.rows, clips, [], undefined);
    const atOnce = buildHighlightExportJob(settings.globalPlaylists[0], new Map([[game, mergeOverlayIntoRows(reviewRows, overlay)]]));
    expect(job).toEqual(atOnce);
    expect(job.entries.map((entry) => [entry.clipId, entry.sourcePath, entry.startSeconds, entry.endSeconds])).toEqual([
      ["clip-30", `${game}/Wide - Clip 030.mp4`, 0, null],
      ["clip-2", `${game}/Wide - Clip 002.mp4`, 0, null],
      [virtualClip.id, `${game}/Wide - Clip 001.mp4`, 2, 6],
      ["clip-2", `${game}/Wide - Clip 002.mp4`, 0, null],
      ["clip-7", `${game}/Wide - Clip 007.mp4`, 0, null],
    ]);
    // The import and the match each give way between their pieces of rows.
    expect(pauses).toBeGreaterThanOrEqual(2 * (Math.ceil(rowCount / rowsPerStep) - 1));

    // A hidden clip stays unavailable, as it is in the game's review.
    const withHidden = workspaceWith([{ gamePath: game, clipId: "clip-4" }]);
    await expect(
      resolveSavedPlaylistRows("saved-1", { ...prepared, loadWorkspaceSettings: async () => withHidden }),
    ).rejects.toThrow("Clip 1 (/films/Game 1): Source clip is unavailable. Reconnect the film and try again.");
  });

  it("refuses a playlist that is no longer saved", async () => {
    await expect(resolveSavedPlaylistRows("gone", sources({}))).rejects.toThrow("This saved playlist is no longer available.");
  });
});
