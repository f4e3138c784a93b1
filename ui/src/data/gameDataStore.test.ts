import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fnv1a32, fnv1a64 } from "../primitives/fnv";
import { createGameOverlay, gameIdForFolder, normalizeGameOverlay, normalizeGamePath } from "../records/gameData";
import { createGameDataStore, type GameDataStore } from "./gameDataStore";
import { installMemoryFs, type MemoryFs } from "./testing/memoryFs";

describe("game identity", () => {
  it("hashes with the published FNV-1a parameters", () => {
    expect(fnv1a64("").toString(16)).toBe("cbf29ce484222325");
    expect(fnv1a64("a").toString(16)).toBe("af63dc4c8601ec8c");
    expect(fnv1a32("").toString(16)).toBe("811c9dc5");
    expect(fnv1a32("a").toString(16)).toBe("e40c292c");
  });

  it.each([
    ["abc", "game-3ij4032qvzk23"],
    ["", "game-33niihzj4ux45"],
    ["   ", "game-33niihzj4ux45"],
    ["C:\\Zizi\\Game 1", "game-1r4zlsvkah957"],
    ["C:\\Zizi\\Game 1\\\\", "game-1r4zlsvkah957"],
    [" c:/ZIZI/game 1/", "game-1r4zlsvkah957"],
    ["c:/zizi/game 1", "game-1r4zlsvkah957"],
  ])("gives %j the id %s", (path, id) => {
    expect(gameIdForFolder(path)).toBe(id);
  });

  it("trims before dropping separators, so a blank before the last separator stays", () => {
    expect(normalizeGamePath("C:\\Zizi\\Game 1 \\")).toBe("c:/zizi/game 1 ");
    expect(gameIdForFolder("C:\\Zizi\\Game 1 \\")).not.toBe(gameIdForFolder("C:\\Zizi\\Game 1"));
  });

  it("hashes UTF-16 code units after a full Unicode lower-casing", () => {
    expect(gameIdForFolder("/film/Ünited")).toBe(gameIdForFolder("/film/ünited"));
    expect(normalizeGamePath("/FILM/İstanbul")).toBe("/film/i̇stanbul");
    const emoji = "/film/🏈 night";
    const utf8 = Array.from(new TextEncoder().encode(emoji), (byte) => String.fromCharCode(byte)).join("");
    expect(gameIdForFolder(emoji)).toBe(`game-${fnv1a64(emoji).toString(36)}`);
    expect(gameIdForFolder(emoji)).not.toBe(`game-${fnv1a64(utf8).toString(36)}`);
  });

  it("never fails on a value that is not a text", () => {
    expect(normalizeGamePath(undefined)).toBe("");
    expect(normalizeGamePath(42)).toBe("");
  });
});

describe("normalizeGameOverlay", () => {
  it("turns anything that is not an object into a valid empty record", () => {
    const overlay = normalizeGameOverlay(5, "");
    expect(overlay).toMatchObject({ version: 1, gameId: "game-33niihzj4ux45", gameFolderPath: "", clips: {}, virtualClips: {}, playlists: [], settings: {} });
    expect(overlay.gameMetadata).toBeUndefined();
  });

  it("repairs an older, damaged file", () => {
    const overlay = normalizeGameOverlay(
      {
        version: 7,
        gameId: "  ",
        gameFolderPath: "  /film/Game 1  ",
        updatedAt: " 2024-09-01T18:03:12.345Z ",
        gameMetadata: { opponent: "  ", homeAwayNeutral: "Away", ziziCategory: "clinic" },
        clips: {
          "12": { clipNumber: 12, notes: " read the safety " },
          "clip-3": { clipNumber: "3", favorite: "yes", tags: [" Blitz", "blitz", "", 4, "Red Zone"] },
          "clip-4": { clipNumber: 4 },
          "clip-5": { clipNumber: 0, notes: "dropped" },
          "clip-6": { clipNumber: "six", notes: "dropped" },
          "clip-7": "not an object",
          "source-video-abc-1": { clipNumber: 2.9, fields: { " DN ": 3, "": "x", DIST: null, HASH: true, OBJ: {}, "DN  ": "later" } },
          "clip-8": { clipNumber: 8, favorite: true },
          "old-8": { clipNumber: 8, notes: "later entry wins" },
        },
        virtualClips: {
          "virtual-a": { sourceFilePath: " /v.mp4 ", sourceFileName: "v.mp4", startSeconds: "1.5", endSeconds: 9, displayClipNumber: 7 },
          "virtual-b": { id: "clip-9", sourceFilePath: "/v.mp4", sourceFileName: "v.mp4", startSeconds: 1, endSeconds: 2 },
          "virtual-c": { sourceFilePath: "/v.mp4", sourceFileName: "v.mp4", startSeconds: 4, endSeconds: 4 },
          "virtual-d": { sourceFilePath: "", sourceFileName: "v.mp4", startSeconds: 1, endSeconds: 2 },
        },
        playlists: [
          {},
          "nope",
          { clipIds: [] },
          { id: " p1 ", name: " Reds ", createdAt: "2024-01-01T00:00:00.000Z", clipIds: [" clip-1", "clip-1", "", 5, "virtual-a"] },
        ],
        settings: { playbackNavigationMode: " time ", sportProfileId: "Football", hiddenClipIds: ["clip-2", "virtual-x", " clip-2 "] },
      },
      "/fallback",
    );
    expect(overlay.gameFolderPath).toBe("/film/Game 1");
    expect(overlay.gameId).toBe(gameIdForFolder("/film/Game 1"));
    expect(overlay.updatedAt).toBe("2024-09-01T18:03:12.345Z");
    expect(overlay.gameMetadata).toEqual({ ziziCategory: "clinicTeaching" });
    expect(Object.keys(overlay.clips)).toEqual(["clip-12", "clip-3", "source-video-abc-1", "clip-8"]);
    expect(overlay.clips["clip-12"]).toEqual({ clipNumber: 12, notes: "read the safety" });
    expect(overlay.clips["clip-3"]).toEqual({ clipNumber: 3, tags: ["Blitz", "Red Zone"] });
    expect(overlay.clips["source-video-abc-1"]).toEqual({ clipNumber: 2, fields: { DN: "later", DIST: "", HASH: "true" } });
    expect(overlay.clips["clip-8"]).toEqual({ clipNumber: 8, notes: "later entry wins" });
    expect(Object.keys(overlay.virtualClips)).toEqual(["virtual-a"]);
    expect(overlay.virtualClips["virtual-a"]).toMatchObject({
      id: "virtual-a",
      sourceFilePath: "/v.mp4",
      startSeconds: 1.5,
      endSeconds: 9,
      name: "Virtual Clip 007",
      displayClipNumber: 7,
      source: "manual",
    });
    expect(overlay.virtualClips["virtual-a"].updatedAt).toBe(overlay.virtualClips["virtual-a"].createdAt);
    expect(overlay.playlists).toHaveLength(2);
    expect(overlay.playlists[0].name).toBe("Playlist 3");
    expect(overlay.playlists[0].id).toMatch(/^playlist-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(overlay.playlists[1]).toEqual({
      id: "p1",
      name: "Reds",
      createdAt: "2024-01-01T00:00:00.000Z",
      updatedAt: "2024-01-01T00:00:00.000Z",
      clipIds: ["clip-1", "virtual-a"],
    });
    expect(overlay.settings).toEqual({ playbackNavigationMode: "time", hiddenClipIds: ["clip-2"] });
  });

  it("keeps outside keys such as __proto__ as plain data", () => {
    const stored = JSON.parse(
      '{"clips":{"__proto__":{"clipNumber":4,"notes":"n"},"clip-1":{"clipNumber":1,"fields":{"__proto__":"x","constructor":"y"}}}}',
    );
    const overlay = normalizeGameOverlay(stored, "/g");
    expect(Object.keys(overlay.clips)).toEqual(["clip-4", "clip-1"]);
    expect(({} as Record<string, unknown>).clipNumber).toBeUndefined();
    expect(Object.getPrototypeOf(overlay.clips)).toBe(Object.prototype);
    const fields = overlay.clips["clip-1"].fields ?? {};
    expect(Object.keys(fields)).toEqual(["__proto__", "constructor"]);
    expect(Object.getPrototypeOf(fields)).toBe(Object.prototype);
    expect(JSON.parse(JSON.stringify(overlay)).clips["clip-1"].fields.constructor).toBe("y");
  });
});

describe("game data file store", () => {
  let fs: MemoryFs;
  let store: GameDataStore;
  beforeEach(() => {
    fs = installMemoryFs();
    store = createGameDataStore(fs.fileSystem);
  });
  afterEach(() => {
    fs.uninstall();
    vi.useRealTimers();
  });

  it("loads a folder without a file as a new record and writes nothing", async () => {
    const overlay = await store.loadGameOverlay("/film/Game 1");
    expect(overlay).toMatchObject({ gameFolderPath: "/film/Game 1", clips: {}, virtualClips: {}, playlists: [], settings: {} });
    expect(fs.log.every((call) => call.command === "exists")).toBe(true);
    expect(fs.hasDir(fs.appPath("game-data"))).toBe(false);
    expect(await store.hasGameOverlay("/film/Game 1")).toBe(false);
  });

  it("saves two-space JSON in member order, stamped now, and loads it back", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    const record = { ...createGameOverlay("/film/Game 1"), updatedAt: "1999-01-01T00:00:00.000Z" };
    record.clips = { "clip-1": { clipNumber: 1, favorite: true }, "clip-2": { clipNumber: 2 } };
    record.gameMetadata = { opponent: "Lions" };
    const saved = await store.saveGameOverlay(record);
    expect(saved.updatedAt).toBe("2024-09-01T18:03:12.345Z");
    const text = fs.fileText(fs.appPath(`game-data/${gameIdForFolder("/film/Game 1")}.json`));
    expect(text).toBe(JSON.stringify(saved, null, 2));
    expect(text?.endsWith("\n")).toBe(false);
    expect(Object.keys(JSON.parse(text ?? "{}"))).toEqual([
      "version",
      "gameId",
      "gameFolderPath",
      "updatedAt",
      "gameMetadata",
      "clips",
      "virtualClips",
      "playlists",
      "settings",
    ]);
    expect(Object.keys(saved.clips)).toEqual(["clip-1"]);
    expect(await store.hasGameOverlay("C:/../film/game 1/".replace("C:/..", ""))).toBe(true);
    expect(await store.loadGameOverlay("/FILM/Game 1/")).toEqual({ ...saved, gameFolderPath: "/film/Game 1" });
  });

  it("names the file from the folder, never from a stored id", async () => {
    const record = { ...createGameOverlay("/film/Game 2"), gameId: "../workspace-settings/settings" };
    const saved = await store.saveGameOverlay(record);
    expect(saved.gameId).toBe("../workspace-settings/settings");
    expect(fs.fileText(fs.appPath("workspace-settings/settings.json"))).toBeUndefined();
    expect(fs.filesIn(fs.appPath("game-data"))).toEqual([fs.appPath(`game-data/${gameIdForFolder("/film/Game 2")}.json`)]);
    expect((await store.loadGameOverlay("/film/Game 2")).gameId).toBe("../workspace-settings/settings");
  });

  it("passes read and parse failures of a load to the caller", async () => {
    fs.putFile(fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`), "{ not json");
    await expect(store.loadGameOverlay("/film/bad")).rejects.toBeInstanceOf(SyntaxError);
    for (const notARecord of ["[1, 2]", "null", '"notes"', "7"]) {
      fs.putFile(fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`), notARecord);
      await expect(store.loadGameOverlay("/film/bad")).rejects.toThrow("The game data file does not hold a record.");
    }
    fs.addFault((command) => (command === "read_text_file" ? "Permission denied (os error 13)" : undefined));
    await expect(store.loadGameOverlay("/film/bad")).rejects.toBe("Permission denied (os error 13)");
  });

  it("keeps the text of an unreadable file beside it before saving over it", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    const file = fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`);
    fs.putFile(file, '{"clips": {"clip-1": {"clipNumber": 1, "notes": "coach notes"}');
    await store.saveGameOverlay(createGameOverlay("/film/bad"));
    expect(fs.fileText(`${file}.unreadable-20240901T180312345Z`)).toBe('{"clips": {"clip-1": {"clipNumber": 1, "notes": "coach notes"}');
    expect(JSON.parse(fs.fileText(file) ?? "").gameFolderPath).toBe("/film/bad");
    await store.saveGameOverlay(createGameOverlay("/film/bad"));
    expect(fs.filesIn(fs.appPath("game-data"))).toHaveLength(2);
    expect((await store.listGameOverlays()).overlays).toHaveLength(1);
  });

  const utf8 = (text: string) => Uint8Array.from(new TextEncoder().encode(text));
  const latin1Notes = Uint8Array.of(...utf8('{"clips": {"clip-1": {"clipNumber": 1, "notes": "Caf'), 0xe9, ...utf8('"}}}'));
  it.each([
    ["valid JSON but for one Latin-1 byte", latin1Notes],
    ["null", utf8("null")],
    ["an array", utf8('[{"clipNumber": 1, "notes": "coach notes"}]')],
    ["a number", utf8("5")],
    ["a truncated file", utf8('{"clips": {"clip-1": {"clipNumber": 1, "notes": "co')],
  ])("keeps a byte-identical copy of a file holding %s before the first write over it", async (_label, bytes) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    const file = fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`);
    fs.putBytes(file, bytes);
    await store.saveGameOverlay(createGameOverlay("/film/bad"));
    expect(fs.fileBytes(`${file}.unreadable-20240901T180312345Z`)).toEqual(bytes);
    const copiedAt = fs.log.findIndex((call) => call.command === "copy_file");
    expect(copiedAt).toBeGreaterThanOrEqual(0);
    expect(copiedAt).toBeLessThan(fs.log.findIndex((call) => call.command === "write_text_file"));
    expect(JSON.parse(fs.fileText(file) ?? "").gameFolderPath).toBe("/film/bad");
    vi.setSystemTime(new Date("2024-09-01T18:04:00.000Z"));
    await store.saveGameOverlay(createGameOverlay("/film/bad"));
    expect(fs.filesIn(fs.appPath("game-data"))).toEqual([file, `${file}.unreadable-20240901T180312345Z`]);
  });

  it.each([
    ["the copy fails", (fs: MemoryFs) => fs.addFault((command) => (command === "copy_file" ? "No space left on device (os error 28)" : undefined)), "No space left on device (os error 28)"],
    ["the copy's name is taken", (fs: MemoryFs) => fs.putFile(fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json.unreadable-20240901T180312345Z`), "older copy"), /\.unreadable-20240901T180312345Z: File exists \(os error 17\)$/],
  ])("does not save over an unreadable file when %s", async (_label, arrange, error) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    const file = fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`);
    fs.putBytes(file, latin1Notes);
    arrange(fs);
    await expect(store.saveGameOverlay(createGameOverlay("/film/bad"))).rejects.toMatch(error);
    expect(fs.fileBytes(file)).toEqual(latin1Notes);
    expect(fs.log.some((call) => call.command === "write_text_file")).toBe(false);
  });

  it("keeps a copy of a file that is there but cannot be read, and copies nothing for a game without a file", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-09-01T18:03:12.345Z"));
    const file = fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`);
    fs.putFile(file, '{"clips": {}}');
    fs.addFault((command, path) => (command === "read_file" && path === file ? "Permission denied (os error 13)" : undefined));
    await store.saveGameOverlay(createGameOverlay("/film/bad"));
    expect(fs.fileText(`${file}.unreadable-20240901T180312345Z`)).toBe('{"clips": {}}');
    await store.saveGameOverlay(createGameOverlay("/film/new"));
    expect(fs.filesIn(fs.appPath("game-data")).filter((name) => name.includes(".unreadable-"))).toHaveLength(1);
    expect(JSON.parse(fs.fileText(fs.appPath(`game-data/${gameIdForFolder("/film/new")}.json`)) ?? "").gameFolderPath).toBe("/film/new");
  });

  it("does not save over an unreadable file when its text cannot be kept", async () => {
    const file = fs.appPath(`game-data/${gameIdForFolder("/film/bad")}.json`);
    fs.putFile(file, "{ broken");
    fs.addFault((command, path) => (command === "copy_file" && path.includes(".unreadable-") ? "No space left on device (os error 28)" : undefined));
    await expect(store.saveGameOverlay(createGameOverlay("/film/bad"))).rejects.toBe("No space left on device (os error 28)");
    expect(fs.fileText(file)).toBe("{ broken");
  });

  it("fails a save with the shell's error when the write fails", async () => {
    fs.addFault((command) => (command === "write_text_file" ? "Read-only file system (os error 30)" : undefined));
    await expect(store.saveGameOverlay(createGameOverlay("/film/x"))).rejects.toBe("Read-only file system (os error 30)");
  });

  it("lists only .json files, in name order, reporting unreadable ones", async () => {
    expect(await store.listGameOverlays()).toEqual({ overlays: [], skippedOverlays: [] });
    expect(fs.hasDir(fs.appPath("game-data"))).toBe(false);
    const dir = fs.appPath("game-data");
    fs.putFile(`${dir}/b.json`, JSON.stringify({ gameFolderPath: "/b" }));
    fs.putFile(`${dir}/A.JSON`, JSON.stringify({ gameFolderPath: "/a" }));
    fs.putFile(`${dir}/c.json`, "not json");
    fs.putFile(`${dir}/d.json`, "5");
    fs.putFile(`${dir}/e.json`, JSON.stringify({ gameFolderPath: "/e" }));
    fs.putFile(`${dir}/notes.txt`, "{}");
    fs.putDir(`${dir}/folder.json`);
    fs.addFault((command, path) => (command === "read_text_file" && path.endsWith("/e.json") ? "Input/output error (os error 5)" : undefined));
    const listing = await store.listGameOverlays();
    expect(listing.overlays.map((overlay) => overlay.gameFolderPath)).toEqual(["/a", "/b", ""]);
    expect(listing.overlays[2].gameId).toBe("game-33niihzj4ux45");
    expect(listing.skippedOverlays).toEqual([
      { fileName: "c.json", reason: "Invalid JSON" },
      { fileName: "e.json", reason: "Could not read file" },
    ]);
  });

  it("keeps the listing order while reading many files at once", async () => {
    const dir = fs.appPath("game-data");
    const names = Array.from({ length: 60 }, (_, index) => `game-${String(index).padStart(3, "0")}`);
    for (const name of names) fs.putFile(`${dir}/${name}.json`, JSON.stringify({ gameFolderPath: `/${name}` }));
    const listing = await store.listGameOverlays();
    expect(listing.overlays.map((overlay) => overlay.gameFolderPath)).toEqual(names.map((name) => `/${name}`));
  });
});

describe("game data file store with shared reads", () => {
  let fs: MemoryFs;
  let store: GameDataStore;
  const file = (folder: string) => fs.appPath(`game-data/${gameIdForFolder(folder)}.json`);
  const reads = (folder: string) => fs.log.filter((call) => call.command === "read_text_file" && call.path === file(folder)).length;
  beforeEach(() => {
    fs = installMemoryFs();
    store = createGameDataStore(fs.fileSystem, { shareReads: true });
    fs.putFile(
      file("/film/a"),
      JSON.stringify({ gameFolderPath: "/film/a", updatedAt: "2024-09-01T18:03:12.345Z", gameMetadata: { opponent: "Lions" } }),
    );
  });
  afterEach(() => fs.uninstall());

  it("lists the folder once and reads each file once for loads, checks and listings", async () => {
    const [listing, loaded, hasA, hasB, missing] = await Promise.all([
      store.listGameOverlays(),
      store.loadGameOverlay("/film/a"),
      store.hasGameOverlay("/film/a"),
      store.hasGameOverlay("/film/b"),
      store.loadGameOverlay("/film/b"),
    ]);
    expect(listing.overlays.map((overlay) => overlay.gameMetadata?.opponent)).toEqual(["Lions"]);
    expect(loaded.gameMetadata).toEqual({ opponent: "Lions" });
    expect([hasA, hasB]).toEqual([true, false]);
    expect(missing).toMatchObject({ gameFolderPath: "/film/b", clips: {} });
    expect(await store.loadGameOverlay("/film/a")).toEqual(loaded);
    expect(reads("/film/a")).toBe(1);
    expect(fs.log.filter((call) => call.command === "read_dir")).toHaveLength(1);
    expect(fs.log.some((call) => call.command === "exists" && call.path !== fs.appPath("game-data"))).toBe(false);
  });

  it("answers later reads with what it saved, and reads the disk again once told to", async () => {
    await store.loadGameOverlay("/film/a");
    const savedB = await store.saveGameOverlay({ ...createGameOverlay("/film/b"), gameMetadata: { opponent: "Bears" } });
    await store.saveGameOverlay({ ...(await store.loadGameOverlay("/film/a")), gameMetadata: { opponent: "Tigers" } });
    expect(await store.hasGameOverlay("/film/b")).toBe(true);
    expect(await store.loadGameOverlay("/film/b")).toEqual(savedB);
    expect((await store.loadGameOverlay("/film/a")).gameMetadata).toEqual({ opponent: "Tigers" });
    expect((await store.listGameOverlays()).overlays.map((overlay) => overlay.gameMetadata?.opponent).sort()).toEqual(["Bears", "Tigers"]);
    expect(reads("/film/a") + reads("/film/b")).toBe(1);

    fs.putFile(file("/film/a"), JSON.stringify({ gameFolderPath: "/film/a", gameMetadata: { opponent: "Wolves" } }));
    expect((await store.loadGameOverlay("/film/a")).gameMetadata).toEqual({ opponent: "Tigers" });
    store.rereadGameData();
    expect((await store.loadGameOverlay("/film/a")).gameMetadata).toEqual({ opponent: "Wolves" });
    expect(reads("/film/a")).toBe(2);
  });

  const saveCalls = () => fs.log.filter((call) => call.command !== "write_text_file" || !call.path.includes(".unreadable-")).map((call) => call.command);

  it("saves with the write alone a file whose record it holds from a read or its own write, or that the listed folder lacks", async () => {
    await store.loadGameOverlay("/film/a");
    fs.log.length = 0;
    await store.saveGameOverlay({ ...createGameOverlay("/film/a"), gameMetadata: { opponent: "Tigers" } });
    await store.saveGameOverlay({ ...createGameOverlay("/film/a"), gameMetadata: { opponent: "Wolves" } });
    expect(saveCalls()).toEqual(["write_text_file", "write_text_file"]);
    expect(JSON.parse(fs.fileText(file("/film/a")) ?? "").gameMetadata).toEqual({ opponent: "Wolves" });

    fs.log.length = 0;
    await store.saveGameOverlay(createGameOverlay("/film/b"));
    await store.saveGameOverlay({ ...createGameOverlay("/film/b"), gameMetadata: { opponent: "Bears" } });
    expect(saveCalls()).toEqual(["write_text_file", "write_text_file"]);
    expect(JSON.parse(fs.fileText(file("/film/b")) ?? "").gameMetadata).toEqual({ opponent: "Bears" });

    // A listing that found no folder: the first save makes it.
    fs.removeTree(fs.appPath("game-data"));
    store.rereadGameData();
    expect(await store.listGameOverlays()).toEqual({ overlays: [], skippedOverlays: [] });
    await store.saveGameOverlay(createGameOverlay("/film/c"));
    expect(JSON.parse(fs.fileText(file("/film/c")) ?? "").gameFolderPath).toBe("/film/c");
  });

  const bom = Uint8Array.of(0xef, 0xbb, 0xbf, ...new TextEncoder().encode('{"gameFolderPath": "/film/a"}'));
  it.each([
    ["text that is not JSON", new TextEncoder().encode('{"clips": {"clip-1": {"notes": "coach')],
    ["JSON that is not an object", new TextEncoder().encode('["coach notes"]')],
    ["a byte-order mark before the record", bom],
  ])("still keeps a copy of a file it has read holding %s before the first save over it", async (_label, bytes) => {
    fs.putBytes(file("/film/a"), bytes);
    await store.listGameOverlays();
    await store.saveGameOverlay(createGameOverlay("/film/a"));
    const copies = fs.filesIn(fs.appPath("game-data")).filter((name) => name.includes(".unreadable-"));
    expect(copies.map((name) => fs.fileBytes(name))).toEqual([bytes]);
    await store.saveGameOverlay(createGameOverlay("/film/a"));
    expect(fs.filesIn(fs.appPath("game-data")).filter((name) => name.includes(".unreadable-"))).toHaveLength(1);
  });

  it("saves the whole way when the write alone fails, making the folder taken away again", async () => {
    await store.loadGameOverlay("/film/a");
    fs.removeTree(fs.appPath("game-data"));
    const saved = await store.saveGameOverlay({ ...createGameOverlay("/film/a"), gameMetadata: { opponent: "Tigers" } });
    expect(JSON.parse(fs.fileText(file("/film/a")) ?? "")).toEqual(JSON.parse(JSON.stringify(saved)));

    // After a failed write nothing is taken as known: a damaged file put there meanwhile is kept.
    const removeFault = fs.addFault((command) => (command === "write_text_file" ? "Input/output error (os error 5)" : undefined));
    await expect(store.saveGameOverlay(createGameOverlay("/film/a"))).rejects.toBe("Input/output error (os error 5)");
    removeFault();
    fs.putFile(file("/film/a"), "{ damaged");
    await store.saveGameOverlay(createGameOverlay("/film/a"));
    const copies = fs.filesIn(fs.appPath("game-data")).filter((name) => name.includes(".unreadable-"));
    expect(copies.map((name) => fs.fileText(name))).toEqual(["{ damaged"]);
  });

  it("keeps no failure: a read or listing that failed is asked again", async () => {
    const removeFault = fs.addFault((command) => (command === "read_text_file" || command === "read_dir" ? "Input/output error (os error 5)" : undefined));
    await expect(store.loadGameOverlay("/film/a")).rejects.toBe("Input/output error (os error 5)");
    removeFault();
    expect((await store.loadGameOverlay("/film/a")).gameMetadata).toEqual({ opponent: "Lions" });
    fs.addFault((command) => (command === "write_text_file" ? "No space left on device (os error 28)" : undefined));
    await expect(store.saveGameOverlay(createGameOverlay("/film/a"))).rejects.toBe("No space left on device (os error 28)");
    expect((await store.loadGameOverlay("/film/a")).gameMetadata).toEqual({ opponent: "Lions" });
  });
});
