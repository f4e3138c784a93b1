import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { gameIdForFolder } from "./pageHelpers.mjs";

const appData = { baseDir: "appData" };

// A game data record as the store writes it: members in order, two-space JSON, no final line break.
function gameDataText(gameId, gameFolderPath, notes) {
  const record = {
    version: 1,
    gameId,
    gameFolderPath,
    updatedAt: "2026-12-17T02:15:49.123Z",
    clips: { 3: { clipNumber: 3, favorite: true, notes, tags: ["red zone", "Zurück"] } },
    virtualClips: {},
    playlists: [],
    settings: { playbackNavigationMode: "clips" },
  };
  return JSON.stringify(record, null, 2);
}

describe("game data files through the real shell", () => {
  let app;
  let outside;

  before(async () => {
    outside = makeTempFolder("velic-e2e-outside-");
    app = await startApp();
  });

  after(async () => {
    await app?.quit();
    removeFolder(outside);
    if (app) removeFolder(app.home);
  });

  test("a game's data file is written, listed, replaced and read back under the application-data folder", async () => {
    // The helper's ids agree with the store's own table.
    assert.equal(gameIdForFolder("C:\\Zizi\\Game 1\\"), "game-1r4zlsvkah957");

    const folder = "/srv/film/2024 Season/Game 1 vs Zizi/";
    const gameId = gameIdForFolder(folder);
    const file = `game-data/${gameId}.json`;
    const onDisk = join(app.appDataDir, "game-data", `${gameId}.json`);

    const absent = await app.call("plugin:fs|exists", { path: file, ...appData });
    assert.deepEqual([absent.ok, absent.value], [true, false]);
    const made = await app.call("plugin:fs|mkdir", { path: "game-data", ...appData, recursive: true });
    assert.equal(made.ok, true, made.error);

    const first = gameDataText(gameId, folder, "Zone read — the back cuts behind the guard 🏈 and\nscores.");
    const written = await app.call("plugin:fs|write_text_file", { path: file, contents: first, ...appData });
    assert.deepEqual([written.ok, written.error, written.value], [true, null, null]);
    assert.equal(readFileSync(onDisk, "utf8"), first);

    const read = await app.call("plugin:fs|read_text_file", { path: file, ...appData });
    assert.deepEqual([read.ok, read.value], [true, first]);
    assert.equal(JSON.parse(read.value).clips["3"].notes, "Zone read — the back cuts behind the guard 🏈 and\nscores.");
    const found = await app.call("plugin:fs|exists", { path: file, ...appData });
    assert.equal(found.value, true);

    // A shorter record replaces the longer one whole, and no temporary file stays behind.
    const second = gameDataText(gameId, folder, "Kept.");
    assert.ok(second.length < first.length);
    const replaced = await app.call("plugin:fs|write_text_file", { path: file, contents: second, ...appData });
    assert.equal(replaced.ok, true, replaced.error);
    const reread = await app.call("plugin:fs|read_text_file", { path: file, ...appData });
    assert.equal(reread.value, second);

    // The copy the store keeps of a damaged file sits beside it in the same folder.
    const kept = `${file}.unreadable-20261217T021549123Z`;
    const keptWrite = await app.call("plugin:fs|write_text_file", { path: kept, contents: "{ not json", ...appData });
    assert.equal(keptWrite.ok, true, keptWrite.error);

    const listed = await app.call("plugin:fs|read_dir", { path: "game-data", ...appData });
    assert.equal(listed.ok, true, listed.error);
    assert.deepEqual(
      listed.value.map((entry) => [entry.name, entry.isFile]).sort(),
      [
        [`${gameId}.json`, true],
        [`${gameId}.json.unreadable-20261217T021549123Z`, true],
      ],
    );
    assert.deepEqual(readdirSync(join(app.appDataDir, "game-data")).sort(), listed.value.map((entry) => entry.name).sort());
  });

  test("a write outside the allowed places is refused with the path and creates nothing", async () => {
    const cases = [
      // Outside the application-data folder altogether.
      { args: { path: join(outside, "game-1r4zlsvkah957.json") }, refused: join(outside, "game-1r4zlsvkah957.json") },
      // Beside the game data folder rather than in it.
      { args: { path: "game-data.json", ...appData }, refused: join(app.appDataDir, "game-data.json") },
      // The game data folder's own name is not a file inside it.
      { args: { path: "game-data/", ...appData }, refused: join(app.appDataDir, "game-data") },
      // Climbing out of the application-data folder.
      { args: { path: "game-data/../../escape.json", ...appData }, refused: join(app.home, "data", "escape.json") },
    ];
    for (const { args, refused } of cases) {
      const result = await app.call("plugin:fs|write_text_file", { ...args, contents: "{}" });
      assert.deepEqual([result.ok, result.error], [false, `forbidden path: ${refused}`], JSON.stringify(args));
      if (refused !== join(app.appDataDir, "game-data")) assert.equal(existsSync(refused), false, refused);
    }
    assert.deepEqual(readdirSync(outside), []);
  });
});
