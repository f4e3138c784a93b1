import { buildZiziPackageExport, exportableReviewRows, stripPrivateValues, validateZiziPackage, ziziFromPackage, type ZiziPackageManifest } from "./manifest";
import { gameMetadataFromPackage } from "../records/gameMetadata";
import { overlayFromZiziPackage } from "../data/filmSeasons";
import { defaultWorkspaceSettings } from "../records/workspaceSettings";
import { checkPackageRelativePath, isPrivateColumn } from "./packageRules";
import { isPathLike } from "../primitives/paths";
import { clipFile, filmFolder, physicalRow, testFilm } from "./testFilm";

function builtManifest(film = testFilm()): ZiziPackageManifest {
  return JSON.parse(buildZiziPackageExport(film).metadataContents) as ZiziPackageManifest;
}

function reasonOf(action: () => unknown): string {
  try {
    action();
  } catch (error) {
    return (error as Error).message;
  }
  return "(accepted)";
}

describe("buildZiziPackageExport", () => {
  it("numbers clips first, then source videos, each under its own file name", () => {
    const job = buildZiziPackageExport(testFilm());
    expect(job.target).toBe("velic");
    expect(job.sourceRoot).toBe(filmFolder);
    expect(job.metadataName).toBe("velic-film-package.json");
    expect(job).not.toHaveProperty("includeBreakdown");
    expect(job.files.map((file) => file.relativePath)).toEqual([
      "media/0001/Wide - Clip 001.mp4",
      "media/0002/Tight - Clip 001.mp4",
      "media/0003/Wide - Clip 002.mp4",
      "media/0004/Wide - Clip 003.mp4",
      "media/0005/Tight - Clip 003.mp4",
      "media/0006/Full Game.mp4",
    ]);
    expect(job.files.every((file) => !("startSeconds" in file) && !("endSeconds" in file))).toBe(true);
    expect(job.metadataContents).toContain('\n  "formatVersion": 1');
    const manifest = JSON.parse(job.metadataContents) as ZiziPackageManifest;
    expect(validateZiziPackage(manifest)).toBe(manifest);
    expect(manifest.exportedByVersion).toBe("1.0.1-beta.7");
    expect(manifest.media.map((entry) => entry.path)).toEqual(job.files.map((file) => file.relativePath));
  });

  it("makes one media entry of a file however its path is spelled", () => {
    const film = testFilm({ withSourceVideo: false });
    const respelled = { ...film.clips[0], path: film.clips[0].path.toLowerCase().replace(/\\/g, "/") + "/" };
    film.rows[0] = physicalRow(1, [respelled, film.clips[1]]);
    const job = buildZiziPackageExport(film);
    expect(job.files).toHaveLength(5);
    const manifest = JSON.parse(job.metadataContents) as ZiziPackageManifest;
    expect(manifest.games[0].rows[0].clips[0].path).toBe("media/0001/Wide - Clip 001.mp4");
  });

  it("keeps hidden rows and edited values but leaves private and local data behind", () => {
    const film = testFilm();
    film.rows[0].values = { ...film.rows[0].values, "Coach Note": "old", "SCOUT FILE": "D:\\scout\\plays.xlsx" };
    const manifest = builtManifest(film);
    const [first, second] = manifest.games[0].rows;
    expect(first.values).toEqual({ ODK: "O", DN: "2", "PLAY TYPE": "Run" });
    expect(second.id).toBe("clip-2");
    expect(first).not.toHaveProperty("userData");
    expect(first).not.toHaveProperty("importedValues");
    expect(manifest.games[0].metadata).toEqual({
      displayName: "Eagles vs Lions",
      sportProfileId: "football",
      seasonLabel: "2024",
      opponent: "Lions",
      homeAwayNeutral: "home",
    });
    expect(JSON.stringify(manifest)).not.toMatch(/Great block|red zone|private|team-eagles|C:\\\\Film/);
  });

  it("renumbers source video rows and points virtual clips at their package media", () => {
    const film = testFilm();
    const manifest = builtManifest(film);
    const packaged = manifest.games[0];
    expect(packaged.rows.map((row) => row.id)).toEqual(["clip-1", "clip-2", "clip-3", "source-video-package-1"]);
    expect(packaged.rows.some((row) => (row.rowKind as string) === "virtual")).toBe(false);
    // The review numbers a source video after the plays; the package keeps that number.
    expect(packaged.rows[3]).toMatchObject({ rowKind: "sourceVideo", clipNumber: 4, clipPath: "media/0006/Full Game.mp4" });
    expect(packaged.rows[3].clips).toEqual([
      { name: "Full Game.mp4", path: "media/0006/Full Game.mp4", clipNumber: 4, angle: "Source Video" },
    ]);
    expect(packaged.virtualClips).toEqual([
      expect.objectContaining({
        id: "virtual-abc",
        sourceVideoId: "source-video-package-1",
        sourceFilePath: "media/0006/Full Game.mp4",
        sourceRelativePath: "media/0006/Full Game.mp4",
        startSeconds: 12.5,
        endSeconds: 20,
      }),
    ]);
    expect(packaged.virtualFields).toEqual({ "virtual-abc": { RESULT: "TD" } });
  });

  it("refuses a film whose details would carry a local path", () => {
    const film = testFilm();
    film.clips[1] = { ...film.clips[1], angle: "C:\\Angles\\Tight" };
    film.rows[0] = physicalRow(1, film.clips.slice(0, 2));
    expect(reasonOf(() => buildZiziPackageExport(film))).toBe("Invalid Velic Zizi package: invalid clip number/angle");
    const noPath = testFilm({ withSourceVideo: false });
    noPath.clips[0] = { ...noPath.clips[0], path: "  " };
    expect(reasonOf(() => buildZiziPackageExport(noPath))).toBe("A film media reference has no source path.");
    const mov = testFilm({ withSourceVideo: false });
    mov.clips[0] = clipFile(1, "Wide");
    mov.clips[0] = { ...mov.clips[0], name: "Wide - Clip 001.mov" };
    expect(reasonOf(() => buildZiziPackageExport(mov))).toBe("Package media must be MP4 files.");
  });
});

describe("privacy filter", () => {
  it("removes private columns, local paths and prototype keys, keeping the order", () => {
    const values = JSON.parse(
      '{"ODK":"O","USER FAVORITE":"Yes","USER NOTES":"x","Coach Note":"y","playlist2":"z","Notes Extra":"kept",' +
        '"__proto__":"a","constructor":"b","Film":"file:///home/coach/a.mp4","Clip":"\\\\\\\\server\\\\share","DN":"1"}',
    ) as Record<string, string>;
    const kept = stripPrivateValues(values);
    expect(Object.keys(kept)).toEqual(["ODK", "Notes Extra", "DN"]);
    expect(Object.getPrototypeOf(kept)).toBe(Object.prototype);
  });

  it.each([
    ["C:\\Film\\a.mp4", true],
    ["see d:/film", true],
    ["/home/coach", true],
    ['path="/srv/x"', true],
    ["(/var/tmp)", true],
    ["FILE://x", true],
    ["\\\\server\\share", true],
    ["1st & 10 / 2nd & 5", false],
    ["W/L", false],
    ["AB:/x", false],
    ["3:45", false],
    ["//", false],
  ])("path-like %s is %s", (text, expected) => {
    expect(isPathLike(text)).toBe(expected);
  });

  it("recognises private columns by their comparison key", () => {
    expect(isPrivateColumn("Coach Note")).toBe(true);
    expect(isPrivateColumn("USER FAVORITE")).toBe(true);
    expect(isPrivateColumn("Playlist 12")).toBe(true);
    expect(isPrivateColumn("Notes Extra")).toBe(false);
    expect(isPrivateColumn("Down")).toBe(false);
  });

  it("keeps only portable, normalised details", () => {
    expect(
      gameMetadataFromPackage({
        displayName: "  Eagles ",
        ziziCategory: "clinic",
        location: "C:\\Stadium",
        localTeamId: "team-1",
        opponent: 7,
      }),
    ).toEqual({ displayName: "Eagles", ziziCategory: "clinicTeaching" });
    expect(gameMetadataFromPackage("x")).toEqual({});
  });
});

describe("checkPackageRelativePath", () => {
  it.each([
    ["media/0001/Wide - Clip 001.mp4", true],
    ["a".repeat(500), true],
    ["a".repeat(501), false],
    ["", false],
    ["media//a.mp4", false],
    ["media/../a.mp4", false],
    ["media/a.mp4.", false],
    ["media/a.mp4 ", false],
    ["media\\a.mp4", false],
    ["C:/a.mp4", false],
    ["COM1.mp4", false],
    ["nul", false],
    ["nullable.mp4", true],
    ["a\u0085b.mp4", true],
  ])("%s accepted: %s", (text, accepted) => {
    expect(reasonOf(() => checkPackageRelativePath(text)) === "(accepted)").toBe(accepted);
  });
});

describe("validateZiziPackage", () => {
  type Mutation = (manifest: Record<string, any>) => void;
  const cases: Array<[string, Mutation, string]> = [
    ["version 2", (m) => (m.formatVersion = 2), "unsupported format/version"],
    ["exporter version", (m) => (m.exportedByVersion = "1.0"), "invalid exporter version"],
    ["two films", (m) => m.games.push(m.games[0]), "V1 requires exactly one film"],
    ["no media", (m) => (m.media = []), "invalid media list"],
    ["media entry text", (m) => (m.media[0] = "media/0001/x.mp4"), "invalid media entry"],
    ["escaping media path", (m) => (m.media[0].path = "../x.mp4"), "unsafe relative media path"],
    ["C1 control in media path", (m) => (m.media[0].path = "media/0001/a\u0085.mp4"), "unsafe relative media path"],
    ["extra media member", (m) => (m.media[0].kind = "clip"), "unknown schema fields"],
    ["media differing in case", (m) => (m.media[1].path = m.media[0].path.toUpperCase()), "duplicate or non-MP4 media"],
    ["zero size", (m) => (m.media[0].byteLength = 0), "invalid media size"],
    ["film id", (m) => (m.games[0].id = "zizi-2"), "invalid film metadata"],
    ["local team id", (m) => (m.games[0].metadata.localTeamId = "team-1"), "non-portable film metadata"],
    ["category alias", (m) => (m.games[0].metadata.ziziCategory = "clinic"), "invalid film descriptor"],
    ["path in details", (m) => (m.games[0].metadata.location = "C:\\Field"), "invalid film descriptor"],
    ["long detail", (m) => (m.games[0].metadata.location = "x".repeat(100_001)), "non-portable metadata value"],
    ["missing rows", (m) => delete m.games[0].rows, "missing film structure"],
    ["clip in other case", (m) => (m.games[0].clips[0].path = "media/0001/wide - Clip 001.mp4"), "media reference not declared with matching case"],
    ["negative clip number", (m) => (m.games[0].clips[0].clipNumber = -1), "invalid clip number/angle"],
    ["undeclared original", (m) => m.media.push({ path: "media/0007/Extra.mp4" }), "media list and film originals differ"],
    ["duplicate row id", (m) => (m.games[0].rows[1].id = "clip-1"), "invalid/duplicate row"],
    ["virtual row", (m) => (m.games[0].rows[0].rowKind = "virtual"), "invalid/duplicate row"],
    ["row with userData", (m) => (m.games[0].rows[0].userData = null), "unknown schema fields"],
    ["private column", (m) => (m.games[0].rows[0].values["Coach Note"] = "x"), "invalid breakdown row"],
    ["proto column", (m) => Object.defineProperty(m.games[0].rows[0].values, "__proto__", { value: "x", enumerable: true }), "invalid breakdown row"],
    ["row clip path elsewhere", (m) => (m.games[0].rows[0].clipPath = m.games[0].rows[2].clipPath), "row has no matching media"],
    ["original without row", (m) => (m.games[0].rows[3].clips = []), "row has no matching media"],
    ["bad bounds", (m) => (m.games[0].rows[3].sourceStartSeconds = 4), "invalid source-video boundaries"],
    ["virtual id", (m) => (m.games[0].virtualClips[0].id = "clip-9"), "invalid virtual identity"],
    ["virtual reversed", (m) => (m.games[0].virtualClips[0].endSeconds = 1), "invalid source-video boundaries"],
    ["virtual date", (m) => (m.games[0].virtualClips[0].createdAt = "yesterday"), "invalid virtual clip"],
    ["virtual paths differ", (m) => (m.games[0].virtualClips[0].sourceRelativePath = "media/0001/Wide - Clip 001.mp4"), "conflicting virtual media references"],
    ["virtual parent", (m) => (m.games[0].virtualClips[0].sourceVideoId = "clip-1"), "unknown virtual parent"],
    ["fields of unknown clip", (m) => (m.games[0].virtualFields["virtual-zzz"] = {}), "invalid virtual breakdown fields"],
    ["extra top-level member", (m) => (m.note = "hi"), "unknown schema fields"],
    ["extra film member", (m) => (m.games[0].playlists = []), "unknown schema fields"],
  ];
  it.each(cases)("%s", (_name, mutate, reason) => {
    const manifest = JSON.parse(JSON.stringify(builtManifest())) as Record<string, any>;
    mutate(manifest);
    expect(reasonOf(() => validateZiziPackage(manifest))).toBe(`Invalid Velic Zizi package: ${reason}`);
  });

  it("treats a parsed __proto__ member as data, never as a prototype", () => {
    const text = buildZiziPackageExport(testFilm()).metadataContents.replace(
      '"virtualFields": {',
      '"virtualFields": {\n      "__proto__": {"polluted": "yes"},',
    );
    const manifest = JSON.parse(text) as unknown;
    expect(reasonOf(() => validateZiziPackage(manifest))).toBe(
      "Invalid Velic Zizi package: invalid virtual breakdown fields",
    );
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it("accepts sizes written by the export", () => {
    const manifest = builtManifest();
    manifest.media.forEach((entry, index) => (entry.byteLength = 1000 + index));
    expect(validateZiziPackage(manifest)).toBe(manifest);
  });
});

describe("ziziFromPackage", () => {
  it("joins media paths to the folder and leaves virtual relative paths relative", () => {
    const film = ziziFromPackage(builtManifest(), "D:\\Packages\\Eagles\\");
    expect(film.clips[0].path).toBe("D:\\Packages\\Eagles/media/0001/Wide - Clip 001.mp4");
    expect(film.sourceVideos[0].path).toBe("D:\\Packages\\Eagles/media/0006/Full Game.mp4");
    expect(film.rows[3].clipPath).toBe("D:\\Packages\\Eagles/media/0006/Full Game.mp4");
    expect(film.rows[3].sourceFilePath).toBe("D:\\Packages\\Eagles/media/0006/Full Game.mp4");
    expect(film.virtualClips[0].sourceFilePath).toBe("D:\\Packages\\Eagles/media/0006/Full Game.mp4");
    expect(film.virtualClips[0].sourceRelativePath).toBe("media/0006/Full Game.mp4");
  });

  it("gives the film from which a first opening makes the game's saved data", () => {
    const film = ziziFromPackage(builtManifest(), "/packages/Eagles");
    const overlay = overlayFromZiziPackage("/packages/Eagles", film, defaultWorkspaceSettings());
    expect(overlay.virtualClips["virtual-abc"]).toMatchObject({
      sourceVideoId: "source-video-package-1",
      sourceFilePath: "/packages/Eagles/media/0006/Full Game.mp4",
      startSeconds: 12.5,
      endSeconds: 20,
    });
    expect(overlay.clips).toEqual({ "virtual-abc": { clipNumber: 1, fields: { RESULT: "TD" } } });
    expect(overlay.settings).toEqual({ sportProfileId: "football" });
    expect(overlay.gameMetadata).toMatchObject({ displayName: "Eagles vs Lions", seasonLabel: "2024" });
  });
});

describe("exportableReviewRows", () => {
  it("keeps hidden rows, merges the user's values and appends virtual clips", () => {
    const rows = exportableReviewRows(testFilm());
    expect(rows.map((row) => row.id)).toEqual(["clip-1", "clip-2", "clip-3", rows[3].id, "virtual-abc"]);
    expect(rows[0].values.DN).toBe("2");
    expect(rows[4]).toMatchObject({ rowKind: "virtual", sourceStartSeconds: 12.5, values: { RESULT: "TD" } });
  });
});
