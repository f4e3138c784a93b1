// The video player in the real window: a game opened from the library plays its first row with
// the row's breakdown values, the arrow keys tap and hold, camera angles and the pane size are
// remembered across a restart, Space on a focused dialog button presses the button, and the
// frame goes full screen with the keys still acting and Escape leaving it.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder, startApp } from "./harness.mjs";
import { gameIdForFolder, startWithLibrary, waitForPage } from "./pageHelpers.mjs";


// What the player shows: the source it plays, its time and rate, the status and the details bar.
const readPlayer = `
  const panel = document.querySelector("section.player-panel");
  const video = panel?.querySelector("video");
  if (!panel || !video) return null;
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return {
    src: video.querySelector("source")?.getAttribute("src") ?? "",
    time: video.currentTime,
    rate: video.playbackRate,
    paused: video.paused,
    status: text(panel.querySelector(".playback-status")),
    error: text(panel.querySelector(".player-video-error")),
    counter: text(panel.querySelector(".overlay-clip-counter")),
    label: text(panel.querySelector(".overlay-clip-label")),
    details: [...panel.querySelectorAll(".overlay-detail")].map((cell) => [text(cell.children[0]), text(cell.children[1])]),
    angles: text(panel.querySelector(".angle-checklist-summary")),
    paneSize: document.querySelector("main.workspace-main")?.style.getPropertyValue("--player-video-height") ?? "",
  };`;

async function readUntil(app, condition, message) {
  // Generous: starting a video under Xvfb on a busy machine can take seconds. A failure tells what the player showed last.
  let last = null;
  try {
    return await waitForPage(app, `const read = (() => {${readPlayer}})(); window.__lastPlayerRead = read; return read && (${condition}) ? read : null;`, { message, timeout: 45_000 });
  } catch (error) {
    last = await app.driver.executeScript("return window.__lastPlayerRead ?? null").catch(() => null);
    const page = await app.driver.executeScript(readPageAround).catch(() => null);
    error.message = `${error.message}\nlast seen: ${JSON.stringify(last)}\naround it: ${JSON.stringify(page)}`;
    throw error;
  }
}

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

// What else the window shows when the player does not get where a test waits: the review's status
// line, the library's status, the game marked current, messages and open dialogs.
const readPageAround = `
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return {
    review: text(document.querySelector(".review-status-line")),
    library: text(document.querySelector(".library-status")),
    current: text(document.querySelector('.library-game-button[aria-current="true"] .library-game-title')),
    messages: [...document.querySelectorAll('[role="alert"], .import-notice')].map(text),
    dialogs: [...document.querySelectorAll('[role="dialog"]')].map((dialog) => dialog.getAttribute("aria-label") ?? text(dialog).slice(0, 80)),
    clicks: window.__clicks ?? null,
  };`;

async function openGame(app, name) {
  const entry = await app.driver.wait(
    until.elementLocated(By.xpath(`//button[contains(@class,'library-game-button')][.//*[contains(@class,'library-game-title') and normalize-space()=${JSON.stringify(name)}]]`)),
    20_000,
  );
  // The library's entries take no press while a scan runs.
  await app.driver.wait(until.elementIsEnabled(entry), 30_000, `the entry of ${name} stayed disabled`);
  // Pressed from the page: on a busy machine the driver's pointer press on a still, enabled entry
  // was seen to reach nothing.
  await app.driver.executeScript(`${recordClicks}\narguments[0].click();`, entry);
  const read = await readUntil(app, "read.src !== '' && read.time > 0.2", "the first row never played");
  // The keys go to the window, not to the sidebar's button that opened the game.
  await app.driver.executeScript("document.activeElement?.blur()");
  return read;
}

describe("video player", () => {
  let root;
  let clipFolder;
  let app;

  before(async () => {
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-player-");
    // Long enough that a held fast forward (three times the speed) does not reach the clip's end
    // while the test looks, even when a loaded machine makes each look take seconds: at its end the
    // player moves on to the next row, which the tests after the hold do not expect.
    const clip = makeClip(clipFolder, "clip.mp4", 120);
    const game = join(root, "2024 Season", "1 Larkfen");
    mkdirSync(game, { recursive: true });
    for (const name of ["Wide - Clip 001.mp4", "Tight - Clip 001.mp4", "Wide - Clip 002.mp4", "Wide - Clip 003.mp4", "Wide - Clip 004.mp4", "Wide - Clip 005.mp4"]) {
      copyFileSync(clip, join(game, name));
    }
    writeFileSync(join(game, "plays.csv"), "PLAY #,ODK,DN,DIST\n1,O,1,10\n2,D,2,7\n3,K,,\n4,O,3,2\n5,D,1,10\n");

    app = await startWithLibrary({ libraryRoots: [root] });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("the first row plays with its breakdown values in the details bar", async () => {
    const read = await openGame(app, "1 Larkfen");
    assert.match(read.src, /Wide%20-%20Clip%20001\.mp4$/);
    assert.equal(read.counter, "Clip 1 / 5");
    assert.equal(read.label, "Wide - Clip 001.mp4");
    assert.deepEqual(read.details.slice(0, 3), [["PLAY #", "1"], ["ODK", "O"], ["DN & DIST", "1 / 10"]]);
    assert.equal(read.status, "Playing");
  });

  test("a Right tap selects the next row, and a held Right fast-forwards until released", async () => {
    const { driver } = app;
    await driver.actions().keyDown(Key.ARROW_RIGHT).pause(60).keyUp(Key.ARROW_RIGHT).perform();
    await readUntil(app, "read.counter === 'Clip 2 / 5' && read.time > 0.1", "Right did not move to the next row");

    await driver.actions().sendKeys(Key.SPACE).perform();
    await readUntil(app, "read.paused && read.status === 'Paused'", "Space did not pause");
    await driver.actions().keyDown(Key.ARROW_RIGHT).perform();
    const held = await readUntil(app, "read.rate === 3 && !read.paused", "holding Right did not fast-forward");
    assert.equal(held.status, "Fast forward");
    await driver.actions().keyUp(Key.ARROW_RIGHT).perform();
    const released = await readUntil(app, "read.rate === 1 && read.paused", "releasing Right did not end the hold");
    assert.equal(released.status, "Paused");
    assert.equal(released.counter, "Clip 2 / 5");
  });

  test("an unchecked angle moves playback and stays unchecked after a restart, as does the pane size", async () => {
    const { driver } = app;
    await driver.actions().keyDown(Key.ARROW_LEFT).pause(60).keyUp(Key.ARROW_LEFT).perform();
    await readUntil(app, "read.counter === 'Clip 1 / 5'", "Left did not move back to the first row");
    await driver.executeScript("document.activeElement?.blur()");
    await (await driver.findElement(By.css(".angle-checklist-trigger"))).click();
    const wide = await driver.wait(until.elementLocated(By.xpath("//*[@role='menu']//label[normalize-space()='Wide']/input")), 10_000);
    await wide.click();
    const moved = await readUntil(app, "read.angles === 'Angles: 1/2' && /Tight/.test(read.src)", "switching off Wide did not move playback to Tight");
    assert.equal(moved.label, "Tight - Clip 001.mp4");

    const before = await readUntil(app, "read.paneSize !== ''", "the workspace has no pane size");
    const handle = await driver.findElement(By.css("button.review-pane-resize-handle:not(:disabled)"));
    await driver.actions().move({ origin: handle }).press().move({ origin: handle, y: -60 }).release().perform();
    const resized = await readUntil(app, `read.paneSize !== ${JSON.stringify(before.paneSize)}`, "dragging the handle did not resize the pane");

    const home = app.home;
    await app.quit();
    app = await startApp({ home });
    // The reopened game plays without a gesture.
    const reopened = await readUntil(app, "read.src !== '' && read.time > 0.2", "the last game was not reopened and played");
    assert.equal(reopened.angles, "Angles: 1/2");
    assert.match(reopened.src, /Tight/);
    assert.equal(reopened.paneSize, resized.paneSize);
  });

  test("a stroke drawn while paused stays on its picture point when the window and the pane resize, and goes on Space", async () => {
    const { driver } = app;
    await driver.executeScript("document.activeElement?.blur()");
    await driver.actions().sendKeys(Key.SPACE).perform();
    await readUntil(app, "read.paused", "Space did not pause");
    await (await driver.findElement(By.css('button[aria-label="Turn drawing mode on"]'))).click();
    const layer = await driver.wait(until.elementLocated(By.css("svg.telestration-layer.active")), 10_000);
    // From the picture's centre to a point a quarter of its width to the right.
    const rect = await driver.executeScript("const r = arguments[0].getBoundingClientRect(); return { width: r.width, height: r.height };", layer);
    await driver.actions().move({ origin: layer }).press().move({ origin: layer, x: Math.round(rect.width / 4), y: 0, duration: 200 }).release().perform();
    // Where the stroke's end lies, as a share of the picture box, and the box's size.
    const strokeEnd = `
      const layer = document.querySelector("svg.telestration-layer");
      const path = layer.querySelector("path.telestration-stroke");
      if (!path) return null;
      const points = path.getAttribute("d").match(/-?[0-9.]+/g).map(Number);
      const box = layer.getBoundingClientRect();
      const video = document.querySelector(".player-panel video").getBoundingClientRect();
      return {
        x: points[points.length - 2] / 1000,
        y: points[points.length - 1] / 1000,
        width: box.width,
        height: box.height,
        // How far the box's centre is from the video element's: 0 for a box over the letterboxed picture.
        offCentre: Math.hypot(box.left + box.width / 2 - (video.left + video.width / 2), box.top + box.height / 2 - (video.top + video.height / 2)),
      };`;
    const drawn = await waitForPage(app, strokeEnd, { message: "no stroke was drawn" });
    assert.ok(Math.abs(drawn.x - 0.75) < 0.05 && Math.abs(drawn.y - 0.5) < 0.05, `the stroke ends at ${drawn.x}, ${drawn.y}`);

    await driver.manage().window().setRect({ width: 1000, height: 760 });
    const handle = await driver.findElement(By.css("button.review-pane-resize-handle:not(:disabled)"));
    await driver.actions().move({ origin: handle }).press().move({ origin: handle, y: 50 }).release().perform();
    // The box follows the picture (4:3, centred in the element), so the stroke keeps its picture point.
    const overPicture = (end) => `${end} && Math.abs(${end}.width / ${end}.height - 4 / 3) < 0.02 && ${end}.offCentre < 2`;
    assert.ok(Math.abs(drawn.width / drawn.height - 4 / 3) < 0.02 && drawn.offCentre < 2, `the box was ${JSON.stringify(drawn)}`);
    const resized = await waitForPage(
      app,
      `const end = (() => {${strokeEnd}})(); return ${overPicture("end")} && Math.abs(end.width - ${drawn.width}) > 2 ? end : null;`,
      { message: "the picture box did not follow the resized picture" },
    );
    assert.ok(Math.abs(resized.x - drawn.x) < 0.001 && Math.abs(resized.y - drawn.y) < 0.001);

    await driver.actions().sendKeys(Key.SPACE).perform();
    await waitForPage(app, 'return document.querySelector("path.telestration-stroke") === null', { message: "Space did not clear the drawing" });
    await readUntil(app, "!read.paused", "Space did not play");
  });

  test("Space on a focused dialog button presses the button and leaves playback alone", async () => {
    const { driver } = app;
    const before = await readUntil(app, "read.src !== ''", "nothing is playing");
    await (await driver.findElement(By.css('button[aria-label="More library tools"]'))).click();
    await (await driver.wait(until.elementLocated(By.xpath("//button[normalize-space()='New Folder']")), 10_000)).click();
    const cancel = await driver.wait(until.elementLocated(By.xpath("//*[@aria-label='Create Game Folder']//footer//button[normalize-space()='Cancel']")), 10_000);
    await driver.executeScript("arguments[0].focus()", cancel);
    await driver.actions().sendKeys(Key.SPACE).perform();
    await driver.wait(async () => (await driver.findElements(By.xpath("//*[@aria-label='Create Game Folder']"))).length === 0, 10_000, "Space did not press Cancel");
    const after = await readUntil(app, "true", "the player went away");
    assert.equal(after.paused, before.paused);
  });

  test("the full-screen control puts the player's frame in full screen, the keys act there, and Escape leaves it", async () => {
    const { driver } = app;
    const fullScreenElement = "(document.fullscreenElement ?? document.webkitFullscreenElement ?? null)";
    const isFrameFullScreen = `${fullScreenElement}?.classList.contains("video-frame") === true`;
    await driver.executeScript("document.activeElement?.blur()");
    let read = await readUntil(app, "read.src !== ''", "nothing is loaded");
    if (read.paused) {
      await driver.actions().sendKeys(Key.SPACE).perform();
      read = await readUntil(app, "!read.paused", "Space did not play");
    }
    const next = (Number(/Clip (\d+) \//.exec(read.counter)[1]) % 5) + 1;

    await (await driver.findElement(By.css('button[aria-label="Fullscreen"]'))).click();
    await waitForPage(app, `return ${isFrameFullScreen}`, { message: "the frame did not go full screen" });
    // The frame fills the view; the focus stays on the control that was pressed.
    const box = await driver.executeScript(
      "const r = document.querySelector('.video-frame').getBoundingClientRect(); return { width: r.width, height: r.height, viewWidth: window.innerWidth, viewHeight: window.innerHeight, focus: document.activeElement?.getAttribute('aria-label') ?? '' };",
    );
    assert.ok(Math.abs(box.width - box.viewWidth) <= 1 && Math.abs(box.height - box.viewHeight) <= 1, `the frame is ${JSON.stringify(box)}`);
    assert.equal(box.focus, "Fullscreen");

    // Space pauses (it does not press the focused control), a Right tap moves to the next row and R restarts it, all in full screen.
    await driver.actions().sendKeys(Key.SPACE).perform();
    await readUntil(app, "read.paused && read.status === 'Paused'", "Space did not pause in full screen");
    assert.equal(await driver.executeScript(`return ${isFrameFullScreen}`), true, "Space left full screen");
    await driver.actions().keyDown(Key.ARROW_RIGHT).pause(60).keyUp(Key.ARROW_RIGHT).perform();
    await readUntil(app, `read.counter === 'Clip ${next} / 5' && !read.paused && read.time > 1.5`, "Right did not move to the next row in full screen");
    await driver.actions().sendKeys("r").perform();
    await readUntil(app, "!read.paused && read.time < 1", "R did not restart in full screen");
    assert.equal(await driver.executeScript(`return ${isFrameFullScreen}`), true, "the keys left full screen");

    // Escape leaves full screen and leaves playback alone.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitForPage(app, `return ${fullScreenElement} === null`, { message: "Escape did not leave full screen" });
    const after = await readUntil(app, "!read.paused", "leaving full screen stopped playback");
    assert.equal(after.counter, `Clip ${next} / 5`);

    // The control leaves full screen too.
    await (await driver.findElement(By.css('button[aria-label="Fullscreen"]'))).click();
    await waitForPage(app, `return ${isFrameFullScreen}`, { message: "the frame did not go full screen again" });
    await (await driver.findElement(By.css('button[aria-label="Fullscreen"]'))).click();
    await waitForPage(app, `return ${fullScreenElement} === null`, { message: "the control did not leave full screen" });
  });
});

describe("video player over long source videos", () => {
  let root;
  let clipFolder;
  let game;
  let app;

  // Sets the paused video's time and waits until it is there.
  async function seekTo(seconds) {
    await app.driver.executeAsyncScript(
      `const [time, done] = arguments;
      const video = document.querySelector(".player-panel video");
      video.pause();
      video.addEventListener("seeked", () => done(), { once: true });
      video.currentTime = time;`,
      seconds,
    );
  }

  async function clickButton(name) {
    await (await app.driver.findElement(By.xpath(`//button[normalize-space()=${JSON.stringify(name)}]`))).click();
  }

  const status = () => app.driver.executeScript("return document.querySelector('.virtual-clip-status')?.textContent ?? ''");
  const storedVirtualClips = () => {
    const record = JSON.parse(readFileSync(join(app.appDataDir, "game-data", `${gameIdForFolder(game)}.json`), "utf8"));
    return Object.values(record.virtualClips ?? {});
  };

  before(async () => {
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-player-");
    const video = makeClip(clipFolder, "video.mp4", 20);
    game = join(root, "2024 Season", "2 Ostwick");
    mkdirSync(game, { recursive: true });
    copyFileSync(video, join(game, "Game Part 1.mp4"));
    copyFileSync(video, join(game, "Game Part 2.mp4"));
    app = await startWithLibrary({ libraryRoots: [root] });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("a game of two source videos opens in Time mode and +30 s runs from the first into the second", async () => {
    const read = await openGame(app, "2 Ostwick");
    assert.match(read.src, /Game%20Part%201\.mp4$/);
    const mode = await app.driver.findElement(By.xpath("//*[@aria-label='Navigation mode']//button[@aria-pressed='true']"));
    assert.equal(await mode.getText(), "Time");
    await seekTo(5);
    await app.driver.actions().keyDown(Key.ARROW_RIGHT).pause(60).keyUp(Key.ARROW_RIGHT).perform();
    const carried = await readUntil(app, "/Game%20Part%202/.test(read.src) && read.time >= 14.5", "+30 s did not run on into the second video");
    assert.ok(carried.time < 19, `the second video started at ${carried.time} s, not 15 s`);
  });

  test("Mark In, Mark Out and Save Clip add a virtual row that plays the marked range and survives a restart", async () => {
    await seekTo(2);
    await clickButton("Mark In");
    await seekTo(6);
    await clickButton("Mark Out");
    await clickButton("Save Clip");
    await app.driver.wait(async () => (await status()).startsWith("Clip saved."), 10_000, "the clip was not saved");
    // The new row is selected and starts at the marked start once its video has loaded (the
    // element stands at 0 until then); the list has three rows now.
    const playing = await readUntil(
      app,
      "read.label === 'Virtual 0:02-0:06' && read.counter === 'Clip 3 / 3' && read.time > 0",
      "the virtual row does not play its range",
    );
    assert.ok(playing.time >= 1.9 && playing.time <= 6.1, `the virtual row plays at ${playing.time} s`);
    const [clip] = storedVirtualClips();
    assert.equal(clip.name, "Virtual 0:02-0:06");
    assert.ok(Math.abs(clip.startSeconds - 2) < 0.1 && Math.abs(clip.endSeconds - 6) < 0.1);

    const home = app.home;
    await app.quit();
    app = await startApp({ home });
    await readUntil(app, "read.src !== '' && / \\/ 3$/.test(read.counter)", "the game was not reopened with its virtual row");
  });

  test("a failing write shows Save failed. and the warning while the new row stays", async () => {
    await app.driver.executeScript("document.activeElement?.blur()");
    const dataFile = join(app.appDataDir, "game-data", `${gameIdForFolder(game)}.json`);
    rmSync(dataFile);
    mkdirSync(dataFile);
    // The reopened game starts on its first row, the first source video.
    await readUntil(app, "read.label === 'Game Part 1.mp4'", "the first source video is not selected");
    await seekTo(8);
    await clickButton("Mark In");
    await seekTo(12);
    await clickButton("Mark Out");
    await clickButton("Save Clip");
    await app.driver.wait(async () => (await status()) === "Save failed.", 10_000, "the failed write was not reported");
    const warning = "Velic Zizi could not save the virtual clip. Your original video file was not changed.";
    await app.driver.wait(until.elementLocated(By.xpath(`//*[normalize-space()=${JSON.stringify(warning)}]`)), 10_000);
    // Two source rows and two virtual rows: the unsaved one stays until the game is opened again.
    await readUntil(app, "/ \\/ 4$/.test(read.counter)", "the new row went away");
  });
});
