// The game review in the real window: opening a game from the library, choosing its breakdown,
// editing cells by keyboard, coach notes, shown columns, hiding and restoring clips, failing and
// unreadable game data files, the close handshake and the CSV export. Every value is checked
// again after a restart or in the file on disk.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { gameIdForFolder, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

const saveFailedWarning = "Velic Zizi could not save clip data. Your latest edit may not persist after restart.";
const unreadableWarning = "Velic Zizi could not load saved clip data for this game. Video review can continue.";
const hideQuestion = "Hide this clip from review? The video file will not be deleted.";
const breakdownText = "PLAY #,ODK,OFF PLAY,DEF FRONT\n1,O,Power,\n2,O,Counter,\n3,D,,Bear\n";

// What the review shows: the status line, the table's headers and rows (cell texts), the notices
// and the announced save status. Null while no review table shows.
const readReview = `
  const wrap = document.querySelector('section[aria-label="Import review table"]');
  if (!wrap) return null;
  const text = (element) => element ? element.textContent.replace(/\\s+/g, " ").trim() : null;
  const headers = [...wrap.querySelectorAll("thead th")].map(text);
  const rows = [...wrap.querySelectorAll("tbody tr.review-row")].map((row) => [...row.children].map(text));
  return {
    title: text(document.querySelector(".workspace-header h1")),
    status: text(document.querySelector(".review-status-line")),
    headers,
    rows,
    notices: [...document.querySelectorAll(".import-notice")].map(text),
    saveStatus: text(document.querySelector(".review-row-save-status")),
    hidden: text(document.querySelector(".hidden-clips-count")),
    error: text(document.querySelector('[role="alert"]')),
  };`;

// Records which button each click of the page reaches, so that a wait that fails after a press
// tells a press that went astray from an answer that never came.
const recordClicks = `
  if (!window.__clicks) {
    window.__clicks = [];
    document.addEventListener("click", (event) => {
      const button = event.target.closest?.("button");
      window.__clicks.push(button ? button.textContent.replace(/\\s+/g, " ").trim().slice(0, 60) || button.getAttribute("aria-label") : event.target.tagName);
    }, true);
  }`;

async function review(app, condition = "true", message = undefined) {
  return waitForPage(app, `const review = (() => {${readReview}})(); return review && (${condition}) ? review : null;`, {
    message,
    timeout: 30_000,
  });
}

/** The texts of one column, row by row, from a read of the review. */
function columnOf(read, column) {
  const index = read.headers.indexOf(column);
  assert.ok(index >= 0, `no column ${column} in ${JSON.stringify(read.headers)}`);
  return read.rows.map((cells) => cells[index]);
}

/** A game folder of numbered clips (copies of one small clip) under a fresh library root. */
function buildGame(root, season, name, clipSource, clipCount = 3) {
  const folder = join(root, season, name);
  mkdirSync(folder, { recursive: true });
  for (let number = 1; number <= clipCount; number += 1) {
    copyFileSync(clipSource, join(folder, `Wide - Clip ${String(number).padStart(3, "0")}.mp4`));
  }
  return folder;
}

async function clickButton(driver, name) {
  const button = await driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()=${JSON.stringify(name)}]`)), 10_000);
  await button.click();
  return button;
}

/**
 * Pauses the player and waits until it stays on one clip. Played on, it goes from clip to clip,
 * and each new clip scrolls the table to its row, which closes a row's open menu or coach note.
 * A clip that has just ended is not taken for paused: the next one is about to start.
 */
async function pausePlayback(app) {
  await waitForPage(
    app,
    `const pause = document.querySelector('button[aria-label="Pause"]');
    if (pause) pause.click();
    const video = document.querySelector("video");
    return !pause && video && video.paused && !video.ended && document.querySelector('button[aria-label="Play"]') !== null;`,
    { message: "the player did not pause" },
  );
}

// Clicks from a timer inside the page, so a confirm() the click opens never holds the command.
async function clickLater(driver, element) {
  await driver.executeScript("const target = arguments[0]; setTimeout(() => target.click(), 0);", element);
}

async function answerConfirm(driver, accept) {
  await driver.wait(until.alertIsPresent(), 10_000);
  const alert = await driver.switchTo().alert();
  const text = await alert.getText();
  if (accept) await alert.accept();
  else await alert.dismiss();
  return text;
}

/** The cell of a column in the n-th review row (0-based). */
async function cellOf(driver, rowIndex, column) {
  const headers = await driver.executeScript(
    `return [...document.querySelectorAll('section[aria-label="Import review table"] thead th')].map((th) => th.textContent.trim());`,
  );
  const index = headers.indexOf(column);
  assert.ok(index >= 0, `no column ${column}`);
  const rows = await driver.findElements(By.css('section[aria-label="Import review table"] tbody tr.review-row'));
  return rows[rowIndex].findElement(By.xpath(`./td[${index + 1}]`));
}

async function turnOnEditData(driver) {
  const toggle = await driver.wait(until.elementLocated(By.css('button[aria-label="Turn on Edit Data mode"]')), 10_000);
  await driver.wait(until.elementIsEnabled(toggle), 10_000);
  await toggle.click();
}

/** Types a value into a cell's editor: a click opens it, the typed text replaces what it holds. */
async function typeIntoCell(driver, rowIndex, column, value) {
  // Clicked from the page: with a short table the player's panel can lie over the first rows.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' }); arguments[0].click();", await cellOf(driver, rowIndex, column));
  const editor = await driver.wait(until.elementLocated(By.css(`input.inline-cell-editor[aria-label="Edit ${column}"]`)), 10_000);
  // The editor opens with its text selected, so typing replaces it.
  await editor.sendKeys(value);
  return editor;
}

/** The game's data file as stored; null while it is missing or cannot be read as JSON. */
function storedOverlay(app, folder) {
  try {
    return JSON.parse(readFileSync(join(app.appDataDir, "game-data", `${gameIdForFolder(folder)}.json`), "utf8"));
  } catch {
    return null;
  }
}

/** Waits until the game's data file holds what `holds` (given the clip's entry, or the record) accepts. */
async function storedValue(app, folder, clipId, holds) {
  let last = null;
  await app.driver.wait(async () => {
    last = storedOverlay(app, folder);
    return holds(clipId ? last?.clips?.[clipId] : last);
  }, 15_000).catch(() => assert.fail(`the game data file never held the value: ${JSON.stringify(last)}`));
  return last;
}

describe("game review", () => {
  let filmRoot;
  let clipFolder;
  let clip;
  const apps = [];

  before(() => {
    // Under the home folder: the scan hides folders named like "tmp", so not under the system's.
    filmRoot = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-clip-");
    clip = makeClip(clipFolder, "clip.mp4", 1);
  });

  // Each test's programs end with it, so no window goes on playing film under the tests after it.
  // Every program of the test ends before any folder goes: a restarted program shares its home
  // with the one before it, and goes on writing there until it is quit.
  async function quitStarted() {
    const started = apps.splice(0);
    for (const app of started) await app.quit();
    for (const home of new Set(started.map((app) => app.home))) removeFolder(home);
  }

  afterEach(quitStarted);

  after(async () => {
    await quitStarted();
    if (filmRoot) removeFolder(filmRoot);
    if (clipFolder) removeFolder(clipFolder);
  });

  async function launch(libraryState, options) {
    const app = await startWithLibrary(libraryState, options);
    apps.push(app);
    return app;
  }

  async function restart(app, options = {}) {
    await app.quit();
    const next = await startApp({ ...options, home: app.home });
    apps.push(next);
    return next;
  }

  test("a game opened from the sidebar shows its rows, notices and clip count; the sidebar chooses among two breakdowns", async () => {
    const game = buildGame(filmRoot, "2024 Season", "1 Larkfen", clip);
    writeFileSync(join(game, "early.csv"), "PLAY #,OFF PLAY\n1,Punt\n");
    writeFileSync(join(game, "late.csv"), breakdownText);
    const app = await launch({ libraryRoots: [filmRoot] });
    const { driver } = app;
    const entry = await driver.wait(until.elementLocated(By.xpath(`//nav[@aria-label="Library film folders"]//button[.//*[normalize-space()="1 Larkfen"]]`)), 20_000);
    // The library's entries take no press while a scan runs.
    await driver.wait(until.elementIsEnabled(entry), 30_000, "the game's entry stayed disabled");
    // Pressed from the page: on a busy machine the driver's pointer press on a still, enabled entry
    // was seen to reach nothing.
    await driver.executeScript(`${recordClicks}\narguments[0].click();`, entry);

    const opened = await review(app, `review.status === "3 clips"`, "the game never opened").catch(async (error) => {
      const around = await driver
        .executeScript(
          `return { clicks: window.__clicks, current: document.querySelector('.library-game-button[aria-current="true"]')?.textContent ?? null,
            library: document.querySelector(".library-status")?.textContent ?? null, review: document.querySelector(".review-status-line")?.textContent ?? null,
            messages: [...document.querySelectorAll('[role="alert"], .import-notice')].map((element) => element.textContent) };`,
        )
        .catch(() => null);
      error.message = `${error.message}\naround it: ${JSON.stringify(around)}`;
      throw error;
    });
    assert.equal(opened.title, "1 Larkfen");
    assert.equal(opened.rows.length, 3);
    assert.ok(
      opened.notices.some((notice) => notice.startsWith("This folder has 2 breakdown files.")),
      JSON.stringify(opened.notices),
    );

    const chooser = await driver.findElement(By.css('select[aria-label="Choose breakdown file"]'));
    await chooser.findElement(By.xpath(`./option[@value=${JSON.stringify(join(game, "late.csv"))}]`)).click();
    const loaded = await review(app, `review.headers.includes("OFF PLAY") && review.rows.some((row) => row.includes("Counter"))`);
    assert.deepEqual(columnOf(loaded, "OFF PLAY"), ["Power", "Counter", ""]);
    assert.ok(!loaded.notices.some((notice) => notice.startsWith("This folder has 2")), JSON.stringify(loaded.notices));
  });

  test("cells edited by keyboard, a coach note and a shown column are there after a restart", async () => {
    const game = buildGame(filmRoot, "2024 Season", "2 Tarvel", clip);
    writeFileSync(join(game, "plays.csv"), breakdownText);
    let app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game });
    let { driver } = app;
    await review(app, `review.status === "3 clips" && review.headers.includes("OFF PLAY")`, "the last game did not reopen");

    await turnOnEditData(driver);
    const editor = await typeIntoCell(driver, 0, "OFF PLAY", "Trips Right");
    // Enter stores the value, then moves down to the same column of the next row.
    await editor.sendKeys(Key.ENTER);
    const next = await driver.wait(async () => {
      // The focused element may be drawn again between finding and reading it: ask again then.
      try {
        const focused = await driver.switchTo().activeElement();
        return (await focused.getAttribute("value")) === "Counter" ? focused : null;
      } catch (error) {
        if (error?.name === "StaleElementReferenceError") return null;
        throw error;
      }
    }, 10_000);
    await next.sendKeys("Zoom", Key.ENTER);
    await storedValue(app, game, "clip-2", (entry) => entry?.fields?.["OFF PLAY"] === "Zoom");

    // A coach note on the third clip, once the table shows the stored value (a change of the rows
    // scrolls the table to the selected row) and the player stays on one clip.
    await review(app, `review.rows.some((row) => row.includes("Zoom"))`, "the table never showed the stored value");
    await pausePlayback(app);
    await (await driver.findElement(By.css('button[aria-label="Actions for clip 3"]'))).click();
    await clickButton(driver, "Add coach note");
    const note = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Coach note for clip 3"] textarea')), 10_000);
    await note.sendKeys("Watch the nickel, \"late\" rotation");
    await (await driver.findElement(By.css('button[aria-label="Close coach note"]'))).click();
    await driver.wait(until.elementLocated(By.css('button[aria-label="Actions for clip 3, has coach note"]')), 10_000);

    // Show the DEF FRONT column, which a football game does not show at first.
    assert.ok(!(await review(app)).headers.includes("DEF FRONT"));
    await (await driver.findElement(By.css(".columns-menu summary"))).click();
    await (await driver.findElement(By.xpath(`//label[normalize-space()="DEF FRONT"]//input`))).click();
    await review(app, `review.headers.includes("DEF FRONT")`);

    app = await restart(app);
    driver = app.driver;
    const again = await review(app, `review.status === "3 clips" && review.headers.includes("OFF PLAY")`, "the game did not reopen after the restart");
    assert.deepEqual(columnOf(again, "OFF PLAY"), ["Trips Right", "Zoom", ""]);
    assert.deepEqual(columnOf(again, "DEF FRONT"), ["", "", "Bear"]);
    await driver.wait(until.elementLocated(By.css('button[aria-label="Actions for clip 3, has coach note"]')), 10_000);
    const stored = storedOverlay(app, game);
    assert.equal(stored.clips["clip-3"].notes, "Watch the nickel, \"late\" rotation");
  });

  test("a value typed just before the window closes is stored", async () => {
    const game = buildGame(filmRoot, "2024 Season", "3 Quarry", clip, 2);
    writeFileSync(join(game, "plays.csv"), breakdownText);
    const app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game });
    await review(app, `review.status === "2 clips" && review.headers.includes("OFF PLAY")`);
    await turnOnEditData(app.driver);
    await typeIntoCell(app.driver, 1, "OFF PLAY", "Late Typed");
    // Closing asks the page first: the editor's blur saves, and the window waits for the write.
    await app.quit();
    assert.equal(storedOverlay(app, game)?.clips["clip-2"]?.fields?.["OFF PLAY"], "Late Typed");
  });

  test("hiding a clip asks first; a hidden clip comes back from the Hidden Clips menu", async () => {
    const game = buildGame(filmRoot, "2023 Season", "5 Ostwick", clip);
    const app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game });
    const { driver } = app;
    await review(app, `review.status === "3 clips"`);

    const hide = async (accept) => {
      await pausePlayback(app);
      await (await driver.findElement(By.css('button[aria-label="Actions for clip 2"]'))).click();
      const item = await driver.wait(until.elementLocated(By.xpath(`//button[@role="menuitem"][normalize-space()="Hide Clip"]`)), 10_000);
      await clickLater(driver, item);
      return answerConfirm(driver, accept);
    };
    assert.equal(await hide(false), hideQuestion);
    await review(app, `review.status === "3 clips" && review.hidden === null`);
    assert.equal(await hide(true), hideQuestion);
    const hidden = await review(app, `review.status === "2 clips" && review.hidden === "1"`);
    assert.equal(hidden.rows.length, 2);
    await storedValue(app, game, null, (record) => JSON.stringify(record?.settings.hiddenClipIds) === '["clip-2"]');

    await (await driver.findElement(By.css(".hidden-clips-menu summary"))).click();
    await (await driver.wait(until.elementLocated(By.css(".hidden-clips-restore")), 10_000)).click();
    await review(app, `review.status === "3 clips" && review.hidden === null`);
    await storedValue(app, game, null, (record) => record?.settings.hiddenClipIds === undefined);
  });

  test("a write that fails is shown, rolled back and warned about; the next one succeeds", async () => {
    const game = buildGame(filmRoot, "2023 Season", "6 Fenwick", clip, 2);
    writeFileSync(join(game, "plays.csv"), breakdownText);
    const app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game });
    const { driver } = app;
    await review(app, `review.status === "2 clips" && review.headers.includes("OFF PLAY")`);

    // Tests run as root, so a read-only folder would not stop the write: a plain file stands
    // where the game data folder is.
    const dataFolder = join(app.appDataDir, "game-data");
    const keptFolder = `${dataFolder}.kept`;
    mkdirSync(app.appDataDir, { recursive: true });
    if (existsSync(dataFolder)) renameSync(dataFolder, keptFolder);
    writeFileSync(dataFolder, "not a folder");
    try {
      await turnOnEditData(driver);
      const editor = await typeIntoCell(driver, 0, "OFF PLAY", "Never Stored");
      await editor.sendKeys(Key.ENTER);
      const failed = await review(app, `review.saveStatus === "Save failed"`, "the failed write was not announced");
      assert.ok(failed.notices.includes(saveFailedWarning), JSON.stringify(failed.notices));
      // The editor stays with the typed text; the stored value shows once it is left.
      await editor.sendKeys(Key.ESCAPE);
      const rolledBack = await review(app, `review.rows[0] && review.rows[0].includes("Power")`);
      assert.deepEqual(columnOf(rolledBack, "OFF PLAY"), ["Power", "Counter", ""]);
    } finally {
      rmSync(dataFolder, { force: true });
      if (existsSync(keptFolder)) renameSync(keptFolder, dataFolder);
    }
    const editor = await typeIntoCell(driver, 0, "OFF PLAY", "Stored Now");
    await editor.sendKeys(Key.ENTER);
    await storedValue(app, game, "clip-1", (entry) => entry?.fields?.["OFF PLAY"] === "Stored Now");
  });

  for (const [kind, bytes] of [
    ["broken JSON", Buffer.from('{"version": 1, "clips": {', "utf8")],
    ["invalid UTF-8", Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d])],
  ]) {
    test(`a game data file of ${kind} opens with the warning and is kept byte for byte before the first write`, async () => {
      const game = buildGame(filmRoot, "2022 Season", `Unreadable ${kind}`, clip, 2);
      writeFileSync(join(game, "plays.csv"), breakdownText);
      const home = makeTempFolder();
      const dataFolder = join(home, "data", "com.morvane.app", "game-data");
      mkdirSync(dataFolder, { recursive: true });
      const dataFile = join(dataFolder, `${gameIdForFolder(game)}.json`);
      writeFileSync(dataFile, bytes);
      const app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game }, { home });
      const { driver } = app;
      const opened = await review(app, `review.status === "2 clips" && review.headers.includes("OFF PLAY")`);
      assert.ok(opened.notices.includes(unreadableWarning), JSON.stringify(opened.notices));

      await turnOnEditData(driver);
      const editor = await typeIntoCell(driver, 0, "OFF PLAY", "After Copy");
      await editor.sendKeys(Key.ENTER);
      await storedValue(app, game, "clip-1", (entry) => entry?.fields?.["OFF PLAY"] === "After Copy");
      const copies = readdirSync(dataFolder).filter((name) => name.startsWith(`${gameIdForFolder(game)}.json.unreadable-`));
      assert.equal(copies.length, 1, JSON.stringify(readdirSync(dataFolder)));
      assert.deepEqual(readFileSync(join(dataFolder, copies[0])), bytes);
    });
  }

  test("the toolbar's CSV export writes the chosen file and says so; Cancel writes nothing", async () => {
    const game = buildGame(filmRoot, "2022 Season", "7 Brook", clip, 3);
    writeFileSync(join(game, "plays.csv"), breakdownText);
    const output = makeTempFolder("velic-e2e-csv-");
    try {
      const app = await launch({ libraryRoots: [filmRoot], lastOpenedGamePath: game }, { dialogAnswers: [null, join(output, "brook")] });
      const { driver } = app;
      await review(app, `review.status === "3 clips" && review.headers.includes("OFF PLAY")`);
      const exportCsv = async () => {
        await (await driver.findElement(By.css(".export-csv-menu summary"))).click();
        await (await driver.wait(until.elementLocated(By.xpath(`//button[@role="menuitem"][normalize-space()="Velic Zizi CSV"]`)), 10_000)).click();
      };
      await exportCsv();
      // The first answer is Cancel: no file, no message.
      await driver.sleep(500);
      assert.deepEqual(readdirSync(output), []);
      assert.equal((await review(app)).notices.filter((notice) => notice.startsWith("Exported")).length, 0);

      await exportCsv();
      const done = await review(app, `review.notices.some((notice) => notice.startsWith("Exported"))`);
      assert.ok(done.notices.includes("Exported 3 rows as Velic Zizi CSV to brook.csv."), JSON.stringify(done.notices));
      const lines = readFileSync(join(output, "brook.csv"), "utf8").split("\r\n");
      assert.equal(lines.length, 4);
      assert.match(lines[0], /^Clip #,PLAY #,ODK,DN,DIST,PLAY TYPE,RESULT,GN\/LS,/);
      assert.match(lines[2], /Counter/);
    } finally {
      removeFolder(output);
    }
  });
});
