import { createGameOverlay } from "../records/gameData";
import { buildHudlClipExport, safeFileName } from "./hudlClipFolder";
import { exportableReviewRows } from "./manifest";
import { clipFile, filmFolder, physicalRow, testFilm } from "./testFilm";

function csvLines(text: string): string[] {
  expect(text.startsWith("\uFEFF")).toBe(true);
  expect(text.endsWith("\r\n")).toBe(false);
  return text.slice(1).split("\r\n");
}

function messageOf(action: () => unknown): string {
  try {
    action();
  } catch (error) {
    return (error as Error).message;
  }
  return "(built)";
}

describe("buildHudlClipExport", () => {
  it("names each angle of a play after the play's number and writes its CSV line", () => {
    const job = buildHudlClipExport(testFilm({ withSourceVideo: false }));
    expect(job).toMatchObject({ target: "hudl", sourceRoot: filmFolder, metadataName: "breakdown.csv" });
    expect(job).not.toHaveProperty("includeBreakdown");
    // The files follow each row's clips, which the review orders by angle name.
    expect(job.files.map((file) => file.relativePath)).toEqual([
      "Tight - clip 0001.mp4",
      "Wide - clip 0001.mp4",
      "Wide - clip 0002.mp4",
      "Tight - clip 0003.mp4",
      "Wide - clip 0003.mp4",
    ]);
    expect(job.files[3].sourcePath).toBe(`${filmFolder}\\Tight - Clip 003.mp4`);
    const lines = csvLines(job.metadataContents);
    expect(lines[0]).toBe("Clip #,PLAY #,ODK,Down,Play Type,Result");
    expect(lines[1]).toBe("1,1,O,2,Run,");
    expect(lines[2]).toBe('2,2,D,2,,"Rush, 4"');
    expect(lines[3].split(",")[0]).toBe("3");
    expect(job.metadataContents).not.toMatch(/Favorite|Coach Note|Great block|red zone/);
  });

  it("cuts virtual clips and trimmed source rows, and never exports a whole source video", () => {
    const job = buildHudlClipExport(testFilm());
    const virtual = job.files.at(-1)!;
    expect(virtual).toEqual({
      sourcePath: `${filmFolder}\\Full Game.mp4`,
      relativePath: "Virtual - clip 0004.mp4",
      startSeconds: 12.5,
      endSeconds: 20,
    });
    expect(job.files.filter((file) => file.relativePath.includes("Full Game"))).toHaveLength(0);
    expect(csvLines(job.metadataContents)[0]).toBe(
      "Clip #,PLAY #,ODK,Down,Play Type,Result,CLIP NAME,SOURCE VIDEO,TIME RANGE",
    );

    const film = testFilm({ withVirtualClip: false });
    expect(messageOf(() => buildHudlClipExport(film))).toBe(
      "Create virtual clips with Mark In / Mark Out for each source video before exporting a Hudl-compatible package.",
    );
    const playlistRows = exportableReviewRows(film).filter((row) => row.rowKind === "physical");
    expect(buildHudlClipExport(film, { rows: playlistRows }).files).toHaveLength(5);
  });

  it("numbers angles that would share a name and makes angles safe", () => {
    const film = testFilm({ withSourceVideo: false });
    const angles = ["Wide", "wide", "", "nul", "End Zone.", "Sideline clip 7", "a/b"];
    film.rows = [physicalRow(1, angles.map((angle) => ({ ...clipFile(1, "x"), angle })))];
    film.overlay = createGameOverlay(filmFolder);
    expect(buildHudlClipExport(film).files.map((file) => file.relativePath)).toEqual([
      "Wide - clip 0001.mp4",
      "wide 2 - clip 0001.mp4",
      "Angle - clip 0001.mp4",
      "Zizi - clip 0001.mp4",
      "End Zone - clip 0001.mp4",
      "Sideline Clip-7 - clip 0001.mp4",
      "a-b - clip 0001.mp4",
    ]);
  });

  it("labels columns with Hudl's names and keeps labels distinct", () => {
    const film = testFilm({ withSourceVideo: false });
    film.rows = [
      physicalRow(1, [clipFile(1, "Wide")], { DN: "1", Down: "2", "Clip Number": "9", "PLAY #": "4", Note: "n", Mood: 'a "b"\nc' }),
    ];
    film.overlay = createGameOverlay(filmFolder);
    const lines = csvLines(buildHudlClipExport(film).metadataContents);
    expect(lines[0]).toBe("Clip #,PLAY #,Down,Down 2,Mood");
    expect(lines.slice(1).join("\r\n")).toBe('1,1,1,2,"a ""b""\nc"');
  });

  it("refuses unmatched rows, clips without media and bad bounds", () => {
    const unmatched = testFilm({ withSourceVideo: false });
    unmatched.rows.push({ ...physicalRow(9, []), id: "metadata-9", rowKind: "metadata", status: "unmatched" });
    expect(messageOf(() => buildHudlClipExport(unmatched))).toBe(
      "Resolve unmatched breakdown rows before Hudl-compatible export, or use an Velic Zizi Package to preserve them.",
    );
    const noMedia = testFilm({ withSourceVideo: false });
    expect(messageOf(() => buildHudlClipExport(noMedia, { rows: [physicalRow(1, [])] }))).toBe(
      "A clip has no playable media.",
    );
    const reversed = testFilm();
    reversed.overlay.virtualClips!["virtual-abc"].endSeconds = 10;
    expect(messageOf(() => buildHudlClipExport(reversed))).toBe(
      "Invalid Velic Zizi package: invalid source-video boundaries",
    );
    expect(messageOf(() => buildHudlClipExport(noMedia, { rows: [] }))).toBe("This film has no clips to export.");
  });

  it("leaves the breakdown out only when asked", () => {
    const job = buildHudlClipExport(testFilm({ withSourceVideo: false }), { includeBreakdown: false });
    expect(job.includeBreakdown).toBe(false);
  });
});

describe("safeFileName", () => {
  it.each([
    ["Week 3: Home?", "Week 3- Home-"],
    ["Eagles...", "Eagles"],
    ["  Eagles  ", "Eagles"],
    ["...", "Zizi"],
    ["", "Zizi"],
    ["COM1", "Zizi"],
    ["lpt9.mp4", "Zizi"],
    ["Console", "Console"],
    ["a\u0001b", "a-b"],
    ["x".repeat(130), "x".repeat(120)],
  ])("%s becomes %s", (text, expected) => {
    expect(safeFileName(text)).toBe(expected);
  });
});
