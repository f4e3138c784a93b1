// The film library in the real window: a remembered library folder is scanned at start-up and
// its games are grouped in the sidebar, the Create Game Folder dialog makes the folders on disk,
// and Reset Libraries empties the sidebar only after the user confirms.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, statSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { libraryStateKey, pressWhenEnabled, waitForPage } from "./pageHelpers.mjs";

const folderCreatedText = "Folder created. Add clips named like Clip 001.mp4, then refresh libraries.";
const resetQuestion =
  "Reset Velic Zizi libraries? This removes saved library folders and recent games from Velic Zizi. It does NOT delete video files, breakdown spreadsheets, or saved notes/favorites/playlists/fields. You can add folders again later with Add Game(s).";
const noLibraryText = "Add a film folder, or add a folder that contains seasons and film.";

// Season folder -> game folder -> number of clips.
const games = {
  "2024 Season": { "1 Larkfen": 2, "2 Tarvel": 1 },
  "2023 Season": { "5 Ostwick": 3 },
};

/** A library tree of game folders holding copies of one small clip. */
function buildLibrary(root, clipSource) {
  for (const [season, seasonGames] of Object.entries(games)) {
    for (const [game, clips] of Object.entries(seasonGames)) {
      const folder = join(root, season, game);
      mkdirSync(folder, { recursive: true });
      for (let number = 1; number <= clips; number += 1) {
        copyFileSync(clipSource, join(folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
      }
    }
  }
}

// What the sidebar's games section shows: status line, root groups, group headers and games in order.
const readSidebar = `
  const nav = document.querySelector('nav[aria-label="Library film folders"]');
  if (!nav) return null;
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return {
    status: text(document.querySelector(".library-status p")),
    roots: [...nav.querySelectorAll(".library-root-name")].map(text),
    rootCount: text(nav.querySelector(".library-root-toggle .library-count")),
    season: nav.querySelector('select[aria-label="Choose Library Zizi season"]')?.value ?? null,
    seasonChoices: [...nav.querySelectorAll('select[aria-label="Choose Library Zizi season"] option')].map(text),
    groups: [...nav.querySelectorAll(".library-tree-group-header")].map(text),
    games: [...nav.querySelectorAll(".library-game-title")].map(text),
    empty: text(nav.querySelector(".library-empty")),
  };`;

async function buttonNamed(driver, name, scope = "") {
  return driver.wait(until.elementLocated(By.xpath(`${scope}//button[normalize-space()=${JSON.stringify(name)}]`)), 10_000);
}

async function waitForAlert(driver) {
  await driver.wait(until.alertIsPresent(), 10_000);
  return driver.switchTo().alert();
}

// Clicks from a timer inside the page, so a confirm() the click opens never holds the command.
async function clickLater(driver, element) {
  await driver.executeScript("const button = arguments[0]; setTimeout(() => button.click(), 0);", element);
}

describe("film library", () => {
  let root;
  let clipFolder;
  let app;

  before(async () => {
    // Under the home folder: the scan hides folders named like "tmp", so not under the system's.
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-clip-");
    buildLibrary(root, makeClip(clipFolder, "clip.mp4", 1));

    // Adding a library folder belongs to the Add Game(s) flow, which this build does not have
    // yet; the library is stored the way the page stores it and the program started again.
    const first = await startApp();
    await waitForPage(first, readSidebar);
    await first.driver.executeScript(
      `localStorage.setItem("${libraryStateKey}", JSON.stringify({ version: 4, libraryRoots: [arguments[0]] }));`,
      root,
    );
    await first.quit();
    app = await startApp({ home: first.home });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("the remembered library's games are grouped by season in the sidebar", async () => {
    const scanned = `const read = (() => {${readSidebar}})(); return read && read.games.length > 0 && !read.status.startsWith("Scanning") ? read : null;`;
    // The newest season is chosen at first; its games come newest number first.
    const newest = await waitForPage(app, scanned, { message: "the library's games never showed in the sidebar" });
    assert.deepEqual(newest.roots, [root.split("/").pop()]);
    assert.equal(newest.rootCount, "3 clips only");
    assert.equal(newest.status, "1 library folder - 0 ready film folders - 3 clips-only");
    assert.deepEqual(newest.seasonChoices, ["All seasons", "2024", "2023"]);
    assert.equal(newest.season, "2024");
    assert.deepEqual(newest.games, ["2 Tarvel", "1 Larkfen"]);
    assert.equal(newest.empty, null);

    // All seasons: one group per season, newest first, each with its own games.
    const season = await app.driver.findElement(By.css('select[aria-label="Choose Library Zizi season"]'));
    await season.findElement(By.css('option[value=""]')).click();
    const all = await waitForPage(app, `const read = (() => {${readSidebar}})(); return read && read.games.length === 3 ? read : null;`);
    assert.equal(all.season, "");
    assert.deepEqual(all.games, ["2 Tarvel", "1 Larkfen", "5 Ostwick"]);
    assert.deepEqual(
      all.groups.map((header) => header.split(" ")[0]),
      ["2024", "2023"],
      `group headers ${JSON.stringify(all.groups)}`,
    );
  });

  test("Create Game Folder makes the season and game folders on disk", async () => {
    const { driver } = app;
    // New Folder takes no press while a scan runs; its dialog's code may still be on its way.
    await pressWhenEnabled(app, await buttonNamed(driver, "New Folder"), "New Folder never enabled");
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Create Game Folder"]')), 30_000);
    const library = await dialog.findElement(By.xpath(".//label[span='Library folder']//select"));
    assert.equal(await library.getAttribute("value"), root);
    await dialog.findElement(By.xpath(".//label[span='Season']//input")).sendKeys("2025 Season");
    await dialog.findElement(By.xpath(".//label[span='Game name']//input")).sendKeys("7 Quarry Hill");
    const preview = await dialog.findElement(By.css(".create-game-folder-path")).getText();
    assert.equal(preview, join(root, "2025 Season", "7 Quarry Hill"));

    // The question comes first; Cancel creates nothing.
    const create = await buttonNamed(driver, "Create Folder", "//*[@aria-label='Create Game Folder']");
    await clickLater(driver, create);
    let question = await waitForAlert(driver);
    assert.equal(
      await question.getText(),
      `Create this folder?\n\n${preview}\n\nVelic Zizi will only create folders. It will not copy, move, or delete files.`,
    );
    await question.dismiss();
    assert.equal(existsSync(join(root, "2025 Season")), false);

    await clickLater(driver, create);
    question = await waitForAlert(driver);
    await question.accept();
    const notice = await driver.wait(
      until.elementLocated(By.css('[aria-label="Create Game Folder"] .import-notice[data-key="create-game-success"]')),
      10_000,
    );
    assert.equal(await notice.getText(), folderCreatedText);
    assert.ok(statSync(preview).isDirectory());
    assert.deepEqual(readdirSync(preview), []);

    await (await buttonNamed(driver, "Cancel", "//*[@aria-label='Create Game Folder']//footer")).click();
    await driver.wait(async () => (await driver.findElements(By.css('[aria-label="Create Game Folder"]'))).length === 0, 10_000);
  });

  test("Reset Libraries empties the sidebar only after confirming, and keeps the files", async () => {
    const { driver } = app;
    const openReset = async () => {
      await (await driver.findElement(By.css('button[aria-label="More library tools"]'))).click();
      await clickLater(driver, await buttonNamed(driver, "Reset Libraries"));
      return waitForAlert(driver);
    };

    const before = await driver.executeScript(readSidebar);
    assert.ok(before.games.length > 0);
    let question = await openReset();
    assert.equal(await question.getText(), resetQuestion);
    await question.dismiss();
    assert.deepEqual(await driver.executeScript(readSidebar), before);
    assert.ok(await driver.executeScript(`return localStorage.getItem("${libraryStateKey}")`));

    question = await openReset();
    await question.accept();
    const emptied = await waitForPage(
      app,
      `const read = (() => {${readSidebar}})(); return read && read.games.length === 0 ? read : null;`,
      { message: "the sidebar still lists games after the reset" },
    );
    assert.deepEqual(emptied.roots, []);
    assert.equal(emptied.status, noLibraryText);
    assert.equal(await driver.executeScript(`return localStorage.getItem("${libraryStateKey}")`), null);
    // Only the library's entry in the program goes: the film stays on disk.
    assert.ok(existsSync(join(root, "2024 Season", "1 Larkfen", "Wide - Clip 001.mp4")));
  });
});
