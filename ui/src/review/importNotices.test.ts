import { describe, expect, it } from "vitest";
import type { ReviewSummary } from "../breakdown/breakdownImport";
import { shownClipsText } from "../breakdown/footballFilters";
import { filteredClipCountText, importNotices, reviewStatusText, type ImportNoticeGame } from "./importNotices";
import { reviewRow } from "./testRows";

const clip = { name: "Clip 1.mp4", path: "/g/Clip 1.mp4", clipNumber: 1, angle: "Unknown" };
const file = (name: string) => ({ name, path: `/g/${name}` });
const breakdownRow = { playNumber: 1, values: { "PLAY #": "1" } };

const game = (change: Partial<ImportNoticeGame> = {}): ImportNoticeGame => ({
  gameFolder: "/g",
  clips: [clip],
  sourceVideos: [],
  breakdownFiles: [file("breakdown.csv")],
  breakdownFile: "/g/breakdown.csv",
  rows: [breakdownRow],
  playNumberColumn: "PLAY #",
  ...change,
});
const summary = (change: Partial<ReviewSummary> = {}): ReviewSummary => ({
  excelRows: 1,
  unmatchedRows: 0,
  extraClips: 0,
  metadataAlignmentStrategy: "play-number",
  ...change,
});

describe("importNotices", () => {
  const keys = (g: ImportNoticeGame, s: ReviewSummary = summary(), warning = "") => importNotices(g, s, warning).map((notice) => notice.key);

  it.each<[string, ImportNoticeGame, ReviewSummary, string, string[]]>([
    ["one breakdown that matched every clip", game(), summary(), "", []],
    ["no game", game({ gameFolder: "" }), summary({ extraClips: 2 }), "warning", []],
    ["a game without clips or videos", game({ clips: [] }), summary({ extraClips: 2 }), "warning", []],
    ["a folder without breakdown files", game({ breakdownFiles: [], breakdownFile: "", rows: [] }), summary(), "", ["no-breakdown-file"]],
    [
      "a file picked outside a folder without breakdown files",
      game({ breakdownFiles: [], breakdownFile: "/elsewhere/b.csv", playNumberColumn: null }),
      summary({ extraClips: 1, unmatchedRows: 1 }),
      "",
      ["no-breakdown-file", "clips-without-metadata", "metadata-only-rows", "no-play-column"],
    ],
    [
      "several files and none loaded",
      game({ breakdownFiles: [file("a.csv"), file("b.csv"), file("c.csv")], breakdownFile: "", rows: [], playNumberColumn: null }),
      summary({ extraClips: 1 }),
      "",
      ["multiple-breakdown-files"],
    ],
    ["several files and one loaded", game({ breakdownFiles: [file("a.csv"), file("b.csv")], breakdownFile: "/g/b.csv" }), summary(), "", ["selected-breakdown-file"]],
    [
      "an unreadable breakdown",
      game({ breakdownFile: "", rows: [], playNumberColumn: null }),
      summary({ extraClips: 1 }),
      "Velic Zizi could not read breakdown.csv.",
      ["breakdown-read-warning"],
    ],
    [
      "a breakdown without rows",
      game({ rows: [], playNumberColumn: null }),
      summary({ extraClips: 1, excelRows: 0 }),
      "",
      ["empty-breakdown-file"],
    ],
    [
      "every warning of a loaded breakdown",
      game({ playNumberColumn: null, sourceVideos: [file("Full.mp4")], clips: [] }),
      summary({ extraClips: 3, unmatchedRows: 2 }),
      "",
      ["clips-without-metadata", "metadata-only-rows", "no-play-column"],
    ],
    [
      "a film package with breakdown data",
      game({ packageRows: [reviewRow("clip-1", { hasMetadata: true })], breakdownFiles: [], breakdownFile: "", rows: [], playNumberColumn: null }),
      summary({ extraClips: 1 }),
      "",
      ["package-breakdown", "clips-without-metadata", "no-play-column"],
    ],
    [
      "a film package without breakdown data",
      game({ packageRows: [reviewRow("clip-1")], breakdownFiles: [], breakdownFile: "", rows: [], playNumberColumn: null }),
      summary({ extraClips: 1 }),
      "",
      ["package-breakdown"],
    ],
  ])("%s", (_label, g, s, warning, expected) => {
    expect(keys(g, s, warning)).toEqual(expected);
  });

  it("gives each notice its tone and exact text", () => {
    const notices = importNotices(
      game({ breakdownFiles: [file("a.csv"), file("b.csv"), file("c.csv")], breakdownFile: "", rows: [], clips: [clip] }),
      summary(),
      "Velic Zizi could not read x.csv. Choose another breakdown file, or keep reviewing the video clips without one.",
    );
    expect(notices).toEqual([
      {
        key: "breakdown-read-warning",
        tone: "warning",
        message: "Velic Zizi could not read x.csv. Choose another breakdown file, or keep reviewing the video clips without one.",
      },
      {
        key: "multiple-breakdown-files",
        tone: "warning",
        message: "This folder has 3 breakdown files. Choose the one that matches this game in the sidebar, or keep reviewing video without one.",
      },
    ]);
    expect(importNotices(game({ breakdownFiles: [file("a.csv"), file("Week 3.xlsx")], breakdownFile: "C:\\Film\\Week 3.xlsx" }), summary(), "")).toEqual([
      {
        key: "selected-breakdown-file",
        tone: "info",
        message: "Using Week 3.xlsx for table data. If the details look wrong, choose a different breakdown file in the sidebar.",
      },
    ]);
    expect(importNotices(game({ rows: [] }), summary(), "")[0]).toEqual({
      key: "empty-breakdown-file",
      tone: "warning",
      message: "The selected breakdown file opened, but no usable rows were found. Video review can continue without detailed table metadata.",
    });
    expect(importNotices(game({ packageRows: [], breakdownFiles: [] }), summary(), "")[0]).toEqual({
      key: "package-breakdown",
      tone: "info",
      message: "Velic Zizi Package loaded. Breakdown and clip definitions come from the package; your review changes are saved locally.",
    });
    expect(importNotices(game({ breakdownFiles: [], breakdownFile: "", rows: [] }), summary(), "")[0]).toEqual({
      key: "no-breakdown-file",
      tone: "warning",
      message: "No breakdown file found. Review clips now or select a breakdown to populate the table.",
    });
    expect(importNotices(game({ playNumberColumn: null }), summary(), "")).toEqual([
      { key: "no-play-column", tone: "info", message: "No PLAY # column was detected, so metadata is being aligned by row and clip number." },
    ]);
  });

  it.each<[number, string, string]>([
    [1, "1 clip do not have breakdown metadata. They will stay playable with blank table details.", "1 breakdown row do not have a matching clip. The playable clip list is unchanged."],
    [12, "12 clips do not have breakdown metadata. They will stay playable with blank table details.", "12 breakdown rows do not have a matching clip. The playable clip list is unchanged."],
  ])("counts %i with the count word, not the verb", (count, clipsText, rowsText) => {
    const notices = importNotices(game(), summary({ extraClips: count, unmatchedRows: count }), "");
    expect(notices.map((notice) => [notice.key, notice.tone, notice.message])).toEqual([
      ["clips-without-metadata", "warning", clipsText],
      ["metadata-only-rows", "warning", rowsText],
    ]);
  });
});

describe("status texts", () => {
  it.each<[number, number, string]>([
    [40, 40, "40 clips"],
    [3, 40, "3 of 40 clips"],
    [0, 0, "0 clips"],
    [1, 1, "1 clips"],
  ])("%i of %i reads %s", (shown, total, expected) => {
    expect(filteredClipCountText(shown, total)).toBe(expected);
  });

  it.each<[Partial<ReviewSummary>, string | null, string]>([
    [{}, "PLAY #", "3 of 40 clips shown · 1 breakdown rows · aligned by PLAY # · Play column: PLAY #"],
    [
      { excelRows: 38, unmatchedRows: 2, extraClips: 4, metadataAlignmentStrategy: "row-index-clip-number" },
      null,
      "3 of 40 clips shown · 38 breakdown rows · 2 unmatched rows · 4 clips without breakdown metadata · aligned by row index / clip number · Play column: none",
    ],
    [{ metadataAlignmentStrategy: "other" as ReviewSummary["metadataAlignmentStrategy"], extraClips: 1 }, "Clip #", "3 of 40 clips shown · 1 breakdown rows · 1 clips without breakdown metadata · alignment unknown · Play column: Clip #"],
  ])("summarises %j", (change, playColumn, expected) => {
    expect(reviewStatusText(shownClipsText(3, 40), summary(change), playColumn)).toBe(expected);
  });
});
