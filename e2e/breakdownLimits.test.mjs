// A breakdown far larger than a game uses, in the real window: a 60 MB CSV of about 700,000 rows
// is refused with the breakdown read sentence, the clips stay playable, and the page keeps
// answering while the file is checked.
import assert from "node:assert/strict";
import { copyFileSync, createWriteStream, mkdirSync, mkdtempSync } from "node:fs";
import { homedir } from "node:os";
import { join } from "node:path";
import { once } from "node:events";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { makeClip, makeTempFolder, removeFolder } from "./harness.mjs";
import { pressWhenEnabled, startWithLibrary, waitForPage } from "./pageHelpers.mjs";

/** Writes a breakdown CSV of about `megabytes` MB, a block of rows at a time. */
async function writeLargeCsv(path, megabytes) {
  const rows = [];
  for (let play = 1; play <= 12_000; play += 1) rows.push(`${play},O,${play % 2 ? "Pass" : "Run"},Gain,${play % 23},Trips Right,Power ${play % 17},4-3 Over\n`);
  const block = Buffer.from(rows.join(""));
  const out = createWriteStream(path);
  out.write("PLAY #,ODK,PLAY TYPE,RESULT,GN/LS,OFF FORM,OFF PLAY,DEF FRONT\n");
  for (let written = 0; written < megabytes * 1_000_000; written += block.length) {
    if (!out.write(block)) await once(out, "drain");
  }
  out.end();
  await once(out, "finish");
}

// Records, from now on, the longest wait between two timer ticks of the page: a page that is
// busy in one piece shows it as a long gap.
const watchGaps = `
  window.__gapWatch = { longest: 0, last: performance.now() };
  setInterval(() => {
    const now = performance.now();
    window.__gapWatch.longest = Math.max(window.__gapWatch.longest, now - window.__gapWatch.last);
    window.__gapWatch.last = now;
  }, 20);`;

// Answers, once two animation frames have come, how long they took.
const twoFrames = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));`;

describe("a breakdown beyond the limits", () => {
  let filmRoot;
  let clipFolder;
  let app;

  before(() => {
    filmRoot = mkdtempSync(join(homedir(), "velic-film-"));
    clipFolder = makeTempFolder("velic-e2e-clip-");
  });

  after(async () => {
    await app?.quit();
    if (app) removeFolder(app.home);
    if (filmRoot) removeFolder(filmRoot);
    if (clipFolder) removeFolder(clipFolder);
  });

  test("a 60 MB CSV is refused with the breakdown read sentence while the window keeps answering", async (t) => {
    const clip = makeClip(clipFolder, "clip.mp4", 1);
    const game = join(filmRoot, "2024 Season", "1 Ashmere");
    mkdirSync(game, { recursive: true });
    for (const number of ["001", "002"]) copyFileSync(clip, join(game, `Wide - Clip ${number}.mp4`));
    const breakdown = join(clipFolder, "season plays.csv");
    await writeLargeCsv(breakdown, 60);

    app = await startWithLibrary({ libraryRoots: [filmRoot] }, { dialogAnswers: [breakdown] });
    const { driver } = app;
    const entry = await driver.wait(
      until.elementLocated(By.xpath(`//nav[@aria-label="Library film folders"]//button[.//*[normalize-space()="1 Ashmere"]]`)),
      20_000,
    );
    await pressWhenEnabled(app, entry, "the game's library entry never enabled");
    await waitForPage(app, `const line = document.querySelector(".review-status-line"); return line && line.textContent.trim() === "2 clips";`, { timeout: 60_000 });
    await driver.executeAsyncScript(twoFrames);

    // From the choice of the file until its refusal shows, the page keeps answering.
    await driver.executeScript(watchGaps);
    await (await driver.findElement(By.xpath(`//button[normalize-space()="Select Breakdown File"]`))).click();
    const frames = [];
    let notices = [];
    await driver.wait(
      async () => {
        frames.push(await driver.executeAsyncScript(twoFrames));
        notices = await driver.executeScript(`return [...document.querySelectorAll(".import-notice")].map((notice) => notice.textContent.trim());`);
        return notices.some((notice) => notice.startsWith("Velic Zizi could not read"));
      },
      60_000,
      "the breakdown was never refused",
    );
    assert.ok(
      notices.some((notice) => notice.startsWith("Velic Zizi could not read season plays.csv. Choose another breakdown file, or keep reviewing the video clips without one.")),
      JSON.stringify(notices),
    );
    const longest = await driver.executeScript("return window.__gapWatch.longest;");
    // Frames arrive at the pace of the virtual display's compositor, which a loaded machine slows;
    // the page's own timers show whether its thread was ever held.
    t.diagnostic(`longest busy stretch ${Math.round(longest)} ms; two frames took ${frames.map(Math.round).join(", ")} ms`);
    assert.ok(longest < 1_000, `the page was busy for ${longest} ms at a time`);
    const status = await driver.executeScript(`return document.querySelector(".review-status-line").textContent.trim();`);
    assert.equal(status, "2 clips");
  });
});
