// Virtual clips in the real window: Mark In, Mark Out and Save Clip in a game of clip files and
// in a game of one long source video; the new row, selected by a click and by a Right tap from
// the row before it, plays on from its range start instead of standing on its first frame.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder } from "./harness.mjs";
import { pressWhenEnabled, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

/** A long source video at a low bitrate with its index at the end (FFmpeg's default). */
function makeSourceVideo(folder, name, seconds) {
  const path = join(folder, name);
  const result = spawnSync(
    "ffmpeg",
    [
      "-hide_banner", "-loglevel", "error", "-y",
      "-f", "lavfi", "-i", `testsrc2=size=320x240:rate=30:duration=${seconds}`,
      "-f", "lavfi", "-t", String(seconds), "-i", "sine=frequency=440:sample_rate=48000",
      "-c:v", "libx264", "-preset", "ultrafast", "-crf", "35", "-pix_fmt", "yuv420p", "-c:a", "aac", path,
    ],
    { encoding: "utf8" },
  );
  if (result.status !== 0) throw new Error(`ffmpeg failed: ${result.stderr}`);
  return path;
}

// What the player shows.
const readPlayer = `
  const panel = document.querySelector("section.player-panel");
  const video = panel?.querySelector("video");
  if (!panel || !video) return null;
  const text = (element) => element?.textContent.replace(/\\s+/g, " ").trim() ?? null;
  return {
    src: video.querySelector("source")?.getAttribute("src") ?? "",
    time: video.currentTime,
    paused: video.paused,
    readyState: video.readyState,
    status: text(panel.querySelector(".playback-status")),
    counter: text(panel.querySelector(".overlay-clip-counter")),
    label: text(panel.querySelector(".overlay-clip-label")),
    virtualStatus: text(panel.querySelector(".virtual-clip-status")),
    marks: [...panel.querySelectorAll(".virtual-clip-mark-time")].map(text),
  };`;

async function readUntil(app, condition, message) {
  try {
    return await waitForPage(app, `const read = (() => {${readPlayer}})(); window.__lastPlayerRead = read; return read && (${condition}) ? read : null;`, { message, timeout: 45_000 });
  } catch (error) {
    const last = await app.driver.executeScript("return window.__lastPlayerRead ?? null").catch(() => null);
    error.message = `${error.message}\nlast seen: ${JSON.stringify(last)}`;
    throw error;
  }
}

// Records, from now on, the furthest time the video reaches while the player shows the named clip.
const watchClip = `
  const [label] = arguments;
  const video = document.querySelector(".player-panel video");
  const shown = () => document.querySelector(".player-panel .overlay-clip-label")?.textContent.trim() === label;
  if (window.__clipWatcher) video.removeEventListener("timeupdate", window.__clipWatcher);
  const watch = { furthest: -1 };
  window.__clipWatch = watch;
  window.__clipWatcher = () => {
    if (shown()) watch.furthest = Math.max(watch.furthest, video.currentTime);
  };
  video.addEventListener("timeupdate", window.__clipWatcher);`;

describe("virtual clips", () => {
  let root;
  let clipFolder;
  let app;

  before(async () => {
    root = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-virtual-");
    const clip = makeClip(clipFolder, "clip.mp4", 6);
    const clipped = join(root, "2024 Season", "1 Harlow");
    mkdirSync(clipped, { recursive: true });
    for (const name of ["Clip 001.mp4", "Clip 002.mp4", "Clip 003.mp4"]) copyFileSync(clip, join(clipped, name));
    const long = join(root, "2024 Season", "2 North");
    mkdirSync(long, { recursive: true });
    makeSourceVideo(long, "Full Game.mp4", 180);
    app = await startWithLibrary({ libraryRoots: [root] });
    // Tall enough that the table shows every row under the player.
    await app.driver.manage().window().setRect({ width: 1280, height: 1000 });
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (root) removeFolder(root);
    if (clipFolder) removeFolder(clipFolder);
  });

  async function openGame(name) {
    const entry = await app.driver.wait(
      until.elementLocated(By.xpath(`//button[contains(@class,'library-game-button')][.//*[contains(@class,'library-game-title') and normalize-space()=${JSON.stringify(name)}]]`)),
      20_000,
    );
    await pressWhenEnabled(app, entry, `the entry of ${name} stayed disabled`);
    await readUntil(app, "read.src !== '' && read.time > 0.2", `${name} never played its first row`);
    // Right taps move between rows in Clips mode.
    const clips = await app.driver.findElement(By.xpath("//*[@aria-label='Navigation mode']//button[normalize-space()='Clips']"));
    await app.driver.executeScript("arguments[0].click();", clips);
    await app.driver.wait(
      async () => (await app.driver.findElement(By.xpath("//*[@aria-label='Navigation mode']//button[@aria-pressed='true']")).getText()) === "Clips",
      10_000,
      "the navigation mode did not change to Clips",
    );
  }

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

  async function markAndSave(start, end, name) {
    await seekTo(start);
    await clickButton("Mark In");
    await seekTo(end);
    await clickButton("Mark Out");
    await clickButton("Save Clip");
    return readUntil(app, `read.virtualStatus === "Clip saved." && read.label === ${JSON.stringify(name)}`, "the clip was not saved and selected");
  }

  /** Clicks the n-th row (from 1) of the review table and waits until the player shows it. */
  async function clickRow(position, total) {
    const cell = await app.driver.findElement(
      By.xpath(`(//section[@aria-label='Import review table']//tbody/tr[contains(@class,'review-row')])[${position}]/td[3]`),
    );
    await app.driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", cell);
    await cell.click();
    await readUntil(app, `read.counter === "Clip ${position} / ${total}"`, `row ${position} was not selected`);
    await app.driver.executeScript("document.activeElement?.blur()");
  }

  /** Selects the virtual row and waits until its video runs at least a second past the range start. */
  async function playsOn(select, name, start) {
    await app.driver.executeScript(watchClip, name);
    await select();
    await readUntil(app, `read.label === ${JSON.stringify(name)}`, `${name} was not selected`);
    try {
      await waitForPage(app, `return window.__clipWatch.furthest >= ${start + 1}`, { timeout: 45_000 });
    } catch (error) {
      const last = await app.driver.executeScript(`return { furthest: window.__clipWatch.furthest, player: (() => {${readPlayer}})() }`);
      error.message = `${name} stood still after it was selected: ${JSON.stringify(last)}`;
      throw error;
    }
  }

  // Each game: the source row to mark, its range, the virtual row's name, the rows after the save.
  const games = [
    { game: "1 Harlow", start: 1, end: 3, name: "Virtual 0:01-0:03", total: 4 },
    { game: "2 North", start: 140, end: 160, name: "Virtual 2:20-2:40", total: 2 },
  ];

  for (const { game, start, end, name, total } of games) {
    test(`in ${game}, a saved virtual clip plays from its start when it is saved, clicked and reached by a Right tap`, async () => {
      await openGame(game);
      await playsOn(() => markAndSave(start, end, name), name, start);

      await clickRow(1, total);
      await playsOn(() => clickRow(total, total), name, start);

      await clickRow(total - 1, total);
      await playsOn(() => app.driver.actions().keyDown(Key.ARROW_RIGHT).pause(60).keyUp(Key.ARROW_RIGHT).perform(), name, start);
    });
  }
});
