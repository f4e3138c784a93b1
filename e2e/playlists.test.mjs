// Playlists and favourites in the real window, over two generated games of one library: a cutup
// saved from the rows a search leaves, picked again after a restart and edited; stars in both
// games played through from the sidebar's Favorites, the second game opening in the background;
// a saved playlist filled across both games, found after a restart and exported as one MP4; a
// favourite change that cannot be written; and deleting the saved playlist being played.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmdirSync, statSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { gameIdForFolder, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

const favoriteFailedText = "Velic Zizi could not save this favorite change. Try again.";
const deleteQuestion = 'Delete playlist "Scouting"? Your clips, favorites, notes and film will stay unchanged.';

// What the workspace shows: the header, the review table's plays (Play # column) and selected
// play, the cross-game view with its rows, the player's counter and source, the messages.
const readWorkspace = `
  const text = (element) => element ? element.textContent.replace(/\\s+/g, " ").trim() : null;
  const review = document.querySelector('section[aria-label="Import review table"]:not(.empty-review-table)');
  let plays = null;
  let selectedPlay = null;
  if (review) {
    const headers = [...review.querySelectorAll("thead th")].map(text);
    const column = headers.indexOf("Play #");
    const rows = [...review.querySelectorAll("tbody tr.review-row")];
    plays = rows.map((row) => text(row.children[column]));
    const selected = rows.find((row) => row.getAttribute("aria-current") === "true");
    selectedPlay = selected ? text(selected.children[column]) : null;
  }
  const cross = document.querySelector("section.favorites-view");
  const panel = document.querySelector("section.player-panel");
  return {
    title: text(document.querySelector(".workspace-header h1")),
    plays,
    selectedPlay,
    activeCutup: text(document.querySelector(".playlist-mode-status")),
    playlistMessage: text(document.querySelector('[aria-label="Playlist messages"]')),
    crossGame: cross ? {
      label: cross.getAttribute("aria-label"),
      title: text(cross.querySelector(".favorites-view-heading h2")),
      busy: cross.getAttribute("aria-busy") === "true",
      rows: [...cross.querySelectorAll("tbody tr.review-row")].map((row) => ({
        name: row.getAttribute("aria-label"),
        selected: row.getAttribute("aria-current") === "true",
        starred: row.querySelector("button.favorite-toggle")?.getAttribute("aria-pressed") === "true",
      })),
    } : null,
    counter: text(panel?.querySelector(".overlay-clip-counter")),
    src: panel?.querySelector("video source")?.getAttribute("src") ?? "",
    status: text(document.querySelector(".global-playlist-status")),
    alerts: [...document.querySelectorAll("main [role=alert]")].map(text),
    favoriteCount: text(document.querySelector(".library-favorites .library-entry .library-count")),
    savedPlaylists: [...document.querySelectorAll(".library-playlists .library-entry:not(.library-new-playlist)")].map((entry) => [...entry.children].map(text).join(" ")),
  };`;

/** Waits until the workspace satisfies a condition over `read`; a failure tells what it showed last. */
async function workspace(app, condition = "true", message = undefined) {
  try {
    return await waitForPage(
      app,
      `const read = (() => {${readWorkspace}})(); window.__lastWorkspaceRead = read; return (${condition}) ? read : null;`,
      { message, timeout: 45_000 },
    );
  } catch (error) {
    const last = await app.driver.executeScript("return window.__lastWorkspaceRead ?? null").catch(() => null);
    error.message = `${error.message}\nlast seen: ${JSON.stringify(last)}`;
    throw error;
  }
}

/** Waits until no scan runs and the sidebar's game entries can be pressed. */
async function sidebarSettled(app) {
  await waitForPage(
    app,
    `const nav = document.querySelector('nav[aria-label="Library film folders"]');
     const status = document.querySelector(".library-status")?.textContent ?? "";
     const games = nav ? [...nav.querySelectorAll("button.library-game-button")] : [];
     return games.length >= 2 && games.every((button) => !button.disabled) && !status.includes("Scanning");`,
    { timeout: 45_000, message: "the library scan did not finish" },
  );
}

/** A game's entry of the sidebar's library tree (not the Recent list). */
function gameEntryPath(name) {
  return `//nav[@aria-label="Library film folders"]//div[contains(concat(" ", @class, " "), " library-game ")][.//span[contains(@class,"library-game-title") and normalize-space()=${JSON.stringify(name)}]]`;
}

async function clickElement(app, xpath) {
  const element = await app.driver.wait(until.elementLocated(By.xpath(xpath)), 20_000, `nothing at ${xpath}`);
  await app.driver.wait(until.elementIsEnabled(element), 20_000, `${xpath} stayed disabled`);
  // Clicked from the page: the player's panel can lie over parts of a short list. The click comes
  // two frames after the scroll, whose event would close a menu the click opens.
  await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'nearest' });", element);
  await app.settleFrames();
  await app.driver.executeScript("arguments[0].click();", element);
  return element;
}

async function clickButton(app, name, scope = "") {
  return clickElement(app, `${scope}//button[normalize-space()=${JSON.stringify(name)}]`);
}

async function openGame(app, name) {
  await sidebarSettled(app);
  await clickElement(app, `${gameEntryPath(name)}//button[contains(@class,"library-game-button")]`);
  return workspace(app, `read.title === ${JSON.stringify(name)} && read.plays !== null && read.plays.length > 0 && read.selectedPlay !== null`, `${name} did not open`);
}

/** Clicks a review row's button (favourite star, actions) by its accessible name. */
async function clickRowButton(app, label) {
  await clickElement(app, `//section[@aria-label="Import review table"]//button[@aria-label=${JSON.stringify(label)}]`);
}

async function selectPlay(app, play) {
  await app.driver.executeScript(
    `const review = document.querySelector('section[aria-label="Import review table"]');
     const column = [...review.querySelectorAll("thead th")].findIndex((th) => th.textContent.trim() === "Play #");
     const row = [...review.querySelectorAll("tbody tr.review-row")].find((candidate) => candidate.children[column].textContent.trim() === arguments[0]);
     row.children[column].click();`,
    play,
  );
  await workspace(app, `read.selectedPlay === ${JSON.stringify(play)}`, `play ${play} was not selected`);
}

// Clicks from a timer inside the page, so a confirm() the click opens never holds the command.
async function clickLater(app, xpath) {
  const element = await app.driver.wait(until.elementLocated(By.xpath(xpath)), 20_000);
  await app.driver.executeScript("const target = arguments[0]; setTimeout(() => target.click(), 0);", element);
}

async function answerConfirm(app) {
  await app.driver.wait(until.alertIsPresent(), 10_000);
  const alert = await app.driver.switchTo().alert();
  const text = await alert.getText();
  await alert.accept();
  return text;
}

/** Types into the focused dialog's text input (its text, if any, is selected on opening or replaced). */
async function typeName(app, inputSelector, name) {
  const input = await app.driver.wait(until.elementLocated(By.css(inputSelector)), 10_000);
  await app.driver.wait(async () => (await app.driver.executeScript("return document.activeElement === arguments[0]", input)) === true, 10_000, "the name field did not take the focus");
  await app.driver.executeScript("arguments[0].select()", input);
  await input.sendKeys(name);
  return input;
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch {
    return null;
  }
}

async function stored(app, read, holds, what) {
  let last = null;
  await app.driver.wait(async () => holds((last = read())), 15_000).catch(() => assert.fail(`${what} never held: ${JSON.stringify(last)}`));
  return last;
}

describe("playlists and favourites", () => {
  let root;
  let clipFolder;
  let exportFolder;
  let ashby;
  let corran;
  let app;

  const dataFile = (folder) => join(app.appDataDir, "game-data", `${gameIdForFolder(folder)}.json`);
  const settingsFile = () => join(app.appDataDir, "workspace-settings", "settings.json");
  const cutups = () => readJson(dataFile(ashby))?.playlists ?? null;
  const favoritesOf = (folder) =>
    Object.entries(readJson(dataFile(folder))?.clips ?? {})
      .filter(([, clip]) => clip.favorite)
      .map(([id]) => id)
      .sort();

  async function restart(options = {}) {
    const home = app.home;
    await app.quit();
    app = null;
    app = await startApp({ ...options, home });
  }

  before(async () => {
    // Under the home folder: the scan hides folders named like "tmp", so not under the system's.
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-playlists-");
    exportFolder = join(clipFolder, "Exports");
    mkdirSync(exportFolder);
    // Long enough that no clip ends (and playback moves on by itself) while the test looks.
    const clip = makeClip(clipFolder, "clip.mp4", 30);
    // "Week 2" lists before "Week 10": names compare their numbers by value.
    ashby = join(root, "2024 Season", "Week 2 Ashby");
    corran = join(root, "2024 Season", "Week 10 Corran");
    for (const [folder, plays] of [
      [ashby, "PLAY #,ODK,PLAY TYPE\n1,O,Run\n2,O,Pass\n3,O,Run\n4,O,Run\n"],
      [corran, "PLAY #,ODK,PLAY TYPE\n1,D,Pass\n2,D,Run\n3,D,Pass\n"],
    ]) {
      mkdirSync(folder, { recursive: true });
      const count = plays.trim().split("\n").length - 1;
      for (let number = 1; number <= count; number += 1) copyFileSync(clip, join(folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
      writeFileSync(join(folder, "plays.csv"), plays);
    }
    app = await startWithLibrary({ libraryRoots: [root] });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("a cutup saved from the rows a search leaves is picked in the sidebar after a restart, shows only its clips in order, and its clips move and go", async () => {
    await openGame(app, "Week 2 Ashby");
    const search = await app.driver.findElement(By.css('input[aria-label="Search rows"]'));
    await search.sendKeys("Run");
    await workspace(app, `JSON.stringify(read.plays) === '["1","3","4"]'`, "the search did not leave the three runs");
    await clickButton(app, "Save visible", '//section[@aria-label="Breakdown toolbar"]');
    const name = await typeName(app, '.playlist-name-dialog input[placeholder="Playlist name"]', "Runs");
    await name.sendKeys(Key.ENTER);
    await workspace(app, `read.playlistMessage === "Playlist saved." && read.activeCutup !== null`, "the cutup was not saved");
    await stored(app, cutups, (list) => list?.length === 1 && list[0].name === "Runs", "the cutup in the game's data file");
    assert.deepEqual(cutups()[0].clipIds, ["clip-1", "clip-3", "clip-4"]);

    await restart();
    // The last game reopens with all its rows; the cutup waits in the sidebar under its game.
    await workspace(app, `read.title === "Week 2 Ashby" && JSON.stringify(read.plays) === '["1","2","3","4"]'`, "the last game did not reopen");
    await sidebarSettled(app);
    const expand = await app.driver.findElement(By.xpath(`${gameEntryPath("Week 2 Ashby")}//button[contains(@class,"library-game-expand")]`));
    if ((await expand.getAttribute("aria-expanded")) !== "true") await clickElement(app, `${gameEntryPath("Week 2 Ashby")}//button[contains(@class,"library-game-expand")]`);
    const cutupEntry = `${gameEntryPath("Week 2 Ashby")}//div[contains(@class,"library-game-playlists")]//button[.//span[normalize-space()="Runs"]]`;
    assert.equal(await app.driver.findElement(By.xpath(`${cutupEntry}/span[contains(@class,"library-count")]`)).getText(), "3 clips");
    await clickElement(app, cutupEntry);
    await workspace(app, `JSON.stringify(read.plays) === '["1","3","4"]' && read.activeCutup !== null`, "picking the cutup did not show only its clips");

    await selectPlay(app, "4");
    await clickButton(app, "Move up", '//section[@aria-label="Playlist editor"]');
    await workspace(app, `JSON.stringify(read.plays) === '["1","4","3"]' && read.playlistMessage === "Playlist order updated."`, "Move up did not reorder the cutup");
    await stored(app, cutups, (list) => JSON.stringify(list?.[0]?.clipIds) === '["clip-1","clip-4","clip-3"]', "the moved clip in the data file");

    await clickButton(app, "Remove selected", '//section[@aria-label="Playlist editor"]');
    const removed = await workspace(app, `JSON.stringify(read.plays) === '["1","3"]' && read.playlistMessage === "Removed from playlist."`, "Remove selected did not take the clip out");
    // The clip that took the removed one's place is selected.
    assert.equal(removed.selectedPlay, "3");
    await stored(app, cutups, (list) => JSON.stringify(list?.[0]?.clipIds) === '["clip-1","clip-3"]', "the removal in the data file");
  });

  test("stars in both games play through in order from the sidebar's Favorites, the second game opening in the background", async () => {
    await openGame(app, "Week 10 Corran");
    await clickRowButton(app, "Favorite clip 1");
    await clickRowButton(app, "Favorite clip 2");
    await stored(app, () => favoritesOf(corran), (ids) => ids.length === 2, "the second game's stars");
    // Back to the first game, whole: its first row is selected when Favorites open.
    await openGame(app, "Week 2 Ashby");
    await workspace(app, `JSON.stringify(read.plays) === '["1","2","3","4"]' && read.selectedPlay === "1"`, "the first game did not open whole");
    await clickRowButton(app, "Favorite clip 1");
    await clickRowButton(app, "Favorite clip 3");
    await stored(app, () => favoritesOf(ashby), (ids) => ids.length === 2, "the first game's stars");
    assert.deepEqual(favoritesOf(ashby), ["clip-1", "clip-3"]);

    await workspace(app, `read.favoriteCount === "4"`, "the sidebar does not count four favourites");
    await clickElement(app, '//section[contains(@class,"library-favorites")]//button[contains(@class,"library-entry")]');
    const favorites = await workspace(
      app,
      // The element takes its source once the frames that show the list are drawn.
      `read.crossGame?.label === "All Favorites" && read.crossGame.rows.length === 4 && read.counter === "Clip 1 / 4" && read.src !== ""`,
      "Favorites did not open on the first favourite",
    );
    assert.deepEqual(favorites.crossGame.rows.map((row) => row.name), [
      "Week 2 Ashby: Clip 1 · Play 1",
      "Week 2 Ashby: Clip 3 · Play 3",
      "Week 10 Corran: Clip 1 · Play 1",
      "Week 10 Corran: Clip 2 · Play 2",
    ]);
    assert.ok(favorites.crossGame.rows[0].selected);
    assert.match(favorites.src, /Week%202%20Ashby%2FWide%20-%20Clip%20001\.mp4$/);

    const next = '//button[@aria-label="Next matched clip"]';
    await clickElement(app, next);
    const second = await workspace(app, `read.counter === "Clip 2 / 4" && /Clip%20003/.test(read.src)`, "Next did not move to the second favourite");
    assert.equal(second.title, "Week 2 Ashby");
    await clickElement(app, next);
    const third = await workspace(
      app,
      `read.counter === "Clip 3 / 4" && /Week%2010%20Corran%2FWide%20-%20Clip%20001/.test(read.src) && read.crossGame?.rows[2].selected`,
      "Next did not open the second game at its first favourite",
    );
    // The second game opened behind the list, which stays on screen.
    assert.equal(third.title, "Week 10 Corran");
    assert.equal(third.crossGame.label, "All Favorites");
    await clickElement(app, next);
    await workspace(app, `read.counter === "Clip 4 / 4" && /Week%2010%20Corran%2FWide%20-%20Clip%20002/.test(read.src)`, "Next did not move to the last favourite");
  });

  test("a saved playlist built across both games through Add to Playlist is found after a restart and exports as one MP4", async () => {
    const addToPlaylist = async (clipLabel) => {
      await clickRowButton(app, `Actions for ${clipLabel}`);
      await clickElement(app, `//*[@role="menu"]//button[@role="menuitem" and normalize-space()="Add to Playlist"]`);
    };
    await openGame(app, "Week 2 Ashby");
    await addToPlaylist("clip 2");
    await clickButton(app, "New Playlist...", '//*[contains(@class,"global-playlist-dialog")]');
    await typeName(app, ".global-playlist-dialog input", "Scouting");
    await clickButton(app, "Save Playlist", '//*[contains(@class,"global-playlist-dialog")]');
    await workspace(app, `read.status === "Added to playlist." && !document.querySelector(".global-playlist-dialog")`, "the new playlist was not saved");

    await openGame(app, "Week 10 Corran");
    await addToPlaylist("clip 3");
    const choice = '//*[contains(@class,"global-playlist-dialog")]//button[contains(@class,"global-playlist-choice")][.//span[normalize-space()="Scouting"]]';
    assert.equal(await (await app.driver.wait(until.elementLocated(By.xpath(`${choice}/small`)), 10_000)).getText(), "1 clips");
    await clickElement(app, choice);
    await workspace(app, `read.status === "Added to playlist." && !document.querySelector(".global-playlist-dialog")`, "the clip was not added");
    const saved = await stored(app, () => readJson(settingsFile())?.globalPlaylists, (list) => list?.[0]?.items?.length === 2, "the saved playlist in the settings file");
    assert.deepEqual(saved[0].items, [
      { gamePath: ashby, clipId: "clip-2" },
      { gamePath: corran, clipId: "clip-3" },
    ]);

    const output = join(exportFolder, "Scouting.mp4");
    await restart({ dialogAnswers: [output] });
    await sidebarSettled(app);
    await workspace(app, `read.savedPlaylists.length === 1 && read.savedPlaylists[0] === "Scouting 2"`, "the saved playlist is not in the sidebar");
    await clickElement(app, '//section[contains(@class,"library-playlists")]//button[.//span[normalize-space()="Scouting"]]');
    const view = await workspace(
      app,
      `read.crossGame?.label === "User playlist" && !read.crossGame.busy && read.crossGame.rows.length === 2 && read.counter === "Clip 1 / 2"`,
      "the saved playlist did not open on its first clip",
    );
    assert.equal(view.crossGame.title, "Scouting");
    assert.deepEqual(view.crossGame.rows.map((row) => row.name), ["Week 2 Ashby: Clip 2 · Play 2", "Week 10 Corran: Clip 3 · Play 3"]);

    await clickButton(app, "Export Zizi", '//*[contains(@class,"global-playlist-header-actions")]');
    const dialog = '//*[@role="dialog" and .//*[@id="zizi-export-title"]]';
    const single = await app.driver.wait(until.elementLocated(By.xpath(`${dialog}//input[@type="radio" and @value="video"]`)), 20_000);
    assert.equal(await single.isSelected(), true);
    await clickButton(app, "Choose Destination", dialog);
    await app.driver.wait(until.elementLocated(By.xpath(`${dialog}//p[contains(@class,"highlight-output-path") and normalize-space()=${JSON.stringify(output)}]`)), 10_000);
    // Export stays disabled while the dialog checks the video-export setup, which starts FFmpeg
    // several times: slow on a busy machine.
    await waitForPage(
      app,
      `return ![...document.querySelectorAll('[role="dialog"] [role="status"]')].some((line) => line.textContent.includes("Checking video-export setup"));`,
      { timeout: 60_000, message: "the video-export setup check never ended" },
    );
    await clickButton(app, "Export", dialog);
    await app.driver.wait(until.elementLocated(By.xpath(`${dialog}//p[starts-with(normalize-space(), "Saved to")]`)), 120_000, "the export did not finish");
    assert.deepEqual(readdirSync(exportFolder), ["Scouting.mp4"]);
    assert.ok(statSync(output).size > 10_000);
    await clickButton(app, "Close", dialog);
    await app.driver.wait(async () => (await app.driver.findElements(By.xpath(dialog))).length === 0, 10_000);
  });

  test("a favourite of the game that is not open that cannot be written is starred again with the error, and nothing is lost", async () => {
    await clickElement(app, '//section[contains(@class,"library-favorites")]//button[contains(@class,"library-entry")]');
    const favorites = await workspace(
      app,
      `read.crossGame?.label === "All Favorites" && read.crossGame.rows.length === 4 && read.counter !== null && read.title !== null`,
      "Favorites did not open",
    );
    // The game that is not open: its data file becomes a folder, which no one can read or replace.
    const [closedFolder, closedName] = favorites.title === "Week 2 Ashby" ? [corran, "Week 10 Corran"] : [ashby, "Week 2 Ashby"];
    const before = readFileSync(dataFile(closedFolder), "utf8");
    const starredBefore = favoritesOf(closedFolder);
    assert.equal(starredBefore.length, 2);
    renameSync(dataFile(closedFolder), `${dataFile(closedFolder)}.aside`);
    mkdirSync(dataFile(closedFolder));
    try {
      // Clip numbers and places among the playable rows agree in these games.
      const rowName = `${closedName}: Clip ${Number(starredBefore[0].slice("clip-".length))}`;
      await clickElement(app, `//section[contains(@class,"favorites-view")]//tr[starts-with(@aria-label, ${JSON.stringify(rowName + " ")})]//button[contains(@class,"favorite-toggle")]`);
      const failed = await workspace(app, `read.alerts.includes(${JSON.stringify(favoriteFailedText)})`, "the failed favourite change was not reported");
      // The star is back and the list still holds all four favourites.
      await workspace(app, `read.crossGame?.rows.length === 4 && read.crossGame.rows.every((row) => row.starred) && read.favoriteCount === "4"`, "the star was not restored");
      assert.equal(failed.crossGame.label, "All Favorites");
      assert.deepEqual(readdirSync(dataFile(closedFolder)), []);
    } finally {
      rmdirSync(dataFile(closedFolder));
      renameSync(`${dataFile(closedFolder)}.aside`, dataFile(closedFolder));
    }
    assert.equal(readFileSync(dataFile(closedFolder), "utf8"), before);
    assert.deepEqual(favoritesOf(closedFolder), starredBefore);
    assert.equal(existsSync(`${dataFile(closedFolder)}.aside`), false);
  });

  test("deleting the saved playlist being played returns to the review and says Playlist deleted.", async () => {
    await sidebarSettled(app);
    await clickElement(app, '//section[contains(@class,"library-playlists")]//button[.//span[normalize-space()="Scouting"]]');
    await workspace(app, `read.crossGame?.label === "User playlist" && read.crossGame.rows.length === 2`, "the saved playlist did not open");
    await clickLater(app, '//*[contains(@class,"global-playlist-header-actions")]//button[normalize-space()="Delete"]');
    assert.equal(await answerConfirm(app), deleteQuestion);
    const back = await workspace(app, `read.status === "Playlist deleted." && read.crossGame === null && read.plays !== null && read.plays.length > 0`, "deleting did not return to the review");
    assert.deepEqual(back.savedPlaylists, []);
    await stored(app, () => readJson(settingsFile())?.globalPlaylists, (list) => Array.isArray(list) && list.length === 0, "the deletion in the settings file");
  });
});
