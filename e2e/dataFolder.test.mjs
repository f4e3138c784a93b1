import assert from "node:assert/strict";
import { mkdirSync, readdirSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { waitForPage } from "./pageHelpers.mjs";

test("a file in place of the data folder: the window warns at start-up and keeps working", async () => {
  const home = makeTempFolder();
  // A file where the folder should be stops saving even for root, unlike a read-only folder.
  mkdirSync(join(home, "data"), { recursive: true });
  const dataFolder = join(home, "data", "com.morvane.app");
  writeFileSync(dataFolder, "not a folder");
  const app = await startApp({ home });
  try {
    const warning = await waitForPage(
      app,
      "const alert = [...document.querySelectorAll('[role=alert]')].find((node) => node.textContent.includes('cannot save'));" +
        "return alert ? alert.textContent : null;",
    );
    assert.equal(
      warning,
      `Velic Zizi cannot save to ${dataFolder}: Not a directory (os error 20). Changes will not be kept.`,
    );
    // Still answering, and a save fails with its sentence rather than silently.
    assert.equal((await app.call("plugin:app|name")).value, "Velic Zizi");
    const write = await app.call("plugin:fs|write_text_file", { path: "game-data/g.json", contents: "{}", baseDir: "appData" });
    assert.equal(write.ok, false);
    assert.match(write.error, /Not a directory \(os error 20\)/);
  } finally {
    await app.quit();
    removeFolder(home);
  }
});

test("a usable data folder shows no warning, and old interrupted saves are gone after start-up", async () => {
  const home = makeTempFolder();
  const gameData = join(home, "data", "com.morvane.app", "game-data");
  mkdirSync(gameData, { recursive: true });
  const old = new Date(Date.now() - 10 * 60_000);
  for (const name of [".g1.json.velic-write-41-1765950000123456789.tmp", ".notes.velic-write-draft.tmp", "g1.json"]) {
    writeFileSync(join(gameData, name), "{}");
    utimesSync(join(gameData, name), old, old);
  }
  const app = await startApp({ home });
  try {
    await waitForPage(app, "return document.querySelector('main') !== null");
    assert.equal(await app.driver.executeScript("return window.__VELIC_SHELL__.dataFolderWarning ?? null"), null);
    assert.deepEqual(readdirSync(gameData).sort(), [".notes.velic-write-draft.tmp", "g1.json"]);
  } finally {
    await app.quit();
    removeFolder(home);
  }
});
